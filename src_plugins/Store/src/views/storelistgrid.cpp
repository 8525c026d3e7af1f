// Set-up of the stock query windows' list grids.
#include "storelistgrid.h"

#include "gridctrl.h"
#include "checkright.h"
#include "gridmgr.h"
#include "hostnow.h"
#include "viewlook.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QPalette>
#include <QWidget>

namespace StoreListGrid {

namespace {

// The manager lives as long as its grid.
class ManagedGrid : public CGridCtrl {
public:
    // Builds and fills list grids, and makes the date and query controls that stand above document
    // lists. Create pairs a grid with the manager it holds as a member and hands both to
    // ListGrid::Setup; SetColumns, AppendRow and FindNamedRow then work on the grid as a plain
    // CGridCtrl. PeriodPickers makes two date edits, AddDocumentBar places them in a line, and
    // ReadDocumentPeriod later turns their dates into texts for a query.
    CGridMgr *Mgr() { return &m_mgr; }

private:
    CGridMgr m_mgr;
};

} // namespace

CGridCtrl *Create(QWidget *parent, int id, const QList<Column> &columns, bool headerSort)
{
    auto *grid = new ManagedGrid;
    grid->setParent(parent);
    grid->setObjectName(QStringLiteral("grid%1").arg(id));
    grid->SetWidenCutColumns();   // cut texts widen into the room at the right
    ListGrid::Setup(grid, grid->Mgr(), columns);
    grid->SetHeaderSort(headerSort);
    return grid;
}

void SetColumns(CGridCtrl *grid, const QList<Column> &columns)
{
    grid->DeleteAllItems();
    ListGrid::SetHeader(grid, columns);
}

int AppendRow(CGridCtrl *grid, const QStringList &texts, int height)
{
    // The header counts as row 0, so the old count is the index of the new last row: with a header
    // and two rows, the new one is 3.
    const int row = grid->GetRowCount();
    grid->SetRowCount(row + 1);
    if (height > 0)
        grid->SetRowHeight(row, height);
    for (int col = 0; col < texts.size(); ++col)
        grid->SetItemText(row, col, texts[col]);
    return row;
}

void PeriodPickers(QWidget *parent, QDateEdit **from, QDateEdit **to)
{
    // Read once for both pickers, so they agree even at midnight. On 2014-06-17 they get
    // 2014-06-01 and 2014-06-17.
    const QDate today = QDate::currentDate();
    *from = new QDateEdit(today.isValid() ? QDate(today.year(), today.month(), 1) : QDate(2000, 1, 1), parent);
    *to = new QDateEdit(today, parent);
    for (QDateEdit *edit : {*from, *to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
}

DocumentBar AddDocumentBar(QWidget *form, int x, const QString &stateCaption, int captionWidth)
{
    DocumentBar bar;
    PeriodPickers(form, &bar.from, &bar.to);
    bar.from->setObjectName(QStringLiteral("date2083"));
    bar.to->setObjectName(QStringLiteral("date2084"));
    bar.from->setGeometry(x + 10, 12, 110, 26);
    (new QLabel(QStringLiteral("到"), form))->setGeometry(x + 124, 12, 16, 26);
    bar.to->setGeometry(x + 142, 12, 110, 26);
    x += 262;
    (new QLabel(stateCaption, form))->setGeometry(x + 10, 12, captionWidth, 26);
    x += 12 + captionWidth;
    bar.states = new QComboBox(form);
    bar.states->setObjectName(QStringLiteral("combo1062"));
    bar.states->setGeometry(x, 12, 100, 26);
    bar.query = new QPushButton(QStringLiteral("查 询"), form);
    bar.query->setObjectName(QStringLiteral("button2006"));
    bar.query->setGeometry(x + 110, 12, 70, 26);
    // From x 0 with a caption 60 wide, the state box starts at 334, the button at 444, and right
    // is 514.
    bar.right = x + 180;
    return bar;
}

int FindNamedRow(const CGridCtrl *grid, int col, const QString &name)
{
    for (int row = 1; row < grid->GetRowCount(); ++row) {
        if (grid->GetCellName(row, col) == name)
            return row;
    }
    return -1;
}

bool ReadDocumentPeriod(PFN_BUS_SEND busSend, const QDateEdit *fromEdit, const QDateEdit *toEdit, QString *from, QString *to)
{
    constexpr int kRightTodayOnly = 1880;
    QDate first = fromEdit->date(), last = toEdit->date();
    if (!first.isValid() || !last.isValid())
        return false;
    // The day comes from HostNow, not from the local clock. Invalid pickers have already failed
    // above, even for a user with this right.
    if (CheckRight(busSend, kRightTodayOnly, false))
        first = last = HostNow(busSend).date();
    *from = first.toString(QStringLiteral("yyyy-MM-dd"));
    *to = last.toString(QStringLiteral("yyyy-MM-dd"));
    return true;
}

void PaintForm(QWidget *form)
{
    ViewLook::PaintPage(form);
}

} // namespace StoreListGrid
