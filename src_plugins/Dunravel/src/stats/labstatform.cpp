// See labstatform.h.
#include "labstatform.h"

#include "labviewbus.h"

#include "gridctrl.h"
#include "gridmgr.h"
#include "hostnow.h"
#include "listgrid.h"
#include "viewlook.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// Builds a view from controls given with drawn positions and turns these into layouts when the
// view first shows. A derived constructor adds its controls, which are kept by id for Control, and
// creates the grid; the first showEvent then runs Arrange and after it OnInitialUpdate. The bus is
// taken once at construction, so SetLabViewBus has to come before any view is made.
CLabStatForm::CLabStatForm(const char *title, const char *objectName, QWidget *parent)
    : QWidget(parent)
    , m_busSend(LabViewBus())
{
    setWindowTitle(QString::fromUtf8(title));
    setObjectName(QString::fromLatin1(objectName));
    ViewLook::PaintPage(this);
    // Made here so that SetTitle and Arrange find a title even if the view lists no place for
    // 2025.
    auto *result = new QLabel(this);
    result->setGeometry(10, 0, 600, 20);
    m_controls.insert(2025, result);
}

CLabStatForm::~CLabStatForm()
{
    // The manager gets no parent, so the view frees it. It is still null if CreateGrid was never
    // called, and the delete then does nothing.
    delete m_mgr;
}

void CLabStatForm::AddLabels(std::span<const Place> places)
{
    for (const Place &place : places) {
        auto *label = place.id == 2025 ? static_cast<QLabel *>(Control(2025)) : new QLabel(QString::fromUtf8(place.caption), this);
        label->setGeometry(place.rect);
        // Labels with id 0 stay out of the map, where they would all share one key.
        if (place.id)
            m_controls.insert(place.id, label);
    }
}

void CLabStatForm::AddLists(std::span<const Place> places)
{
    for (const Place &place : places) {
        auto *box = new QComboBox(this);
        box->setGeometry(place.rect);
        box->setObjectName(QString::number(place.id));
        m_controls.insert(place.id, box);
    }
}

void CLabStatForm::AddDates(std::span<const Place> places)
{
    // One reading of the host's time serves all the dates, so a begin and an end date start on the
    // same day.
    const QDate today = HostNow(m_busSend).date();
    for (const Place &place : places) {
        auto *date = new QDateEdit(today, this);
        date->setGeometry(place.rect);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setCalendarPopup(true);
        date->setObjectName(QString::number(place.id));
        m_controls.insert(place.id, date);
    }
}

void CLabStatForm::AddButton(const Place &place, const std::function<void()> &action)
{
    auto *button = new QPushButton(QString::fromUtf8(place.caption), this);
    button->setGeometry(place.rect);
    button->setObjectName(QString::number(place.id));
    m_controls.insert(place.id, button);
    connect(button, &QPushButton::clicked, this, action);
}

void CLabStatForm::CreateGrid(int columns, int fixedColumns)
{
    m_grid = new CGridCtrl(2, columns, 1, fixedColumns);
    m_mgr = new CGridMgr;
    m_grid->Create(QRect(), this, 1194);
    m_grid->setObjectName(QStringLiteral("1194"));
    ListGrid::SetLook(m_grid, m_mgr);
    ListGrid::SetHeaderSize(m_grid, columns);
    m_grid->SetDefCellHeight(27);
    m_grid->SetHeaderSort(true);
    m_grid->SetWidenCutColumns();   // cut texts widen into the room at the right
    m_grid->SetRowCount(1);
}

// The cast is unchecked, so the id must be one that was passed to AddLists.
QComboBox *CLabStatForm::Combo(int id) const
{
    return static_cast<QComboBox *>(Control(id));
}

void CLabStatForm::SetTitle(const QString &title)
{
    static_cast<QLabel *>(Control(2025))->setText(title);
}

int CLabStatForm::TotalRow() const
{
    // Counts on the last row being the total row: five rows give 4. With the header alone it gives
    // 0, so callers must not take the result for a data row.
    return m_grid->GetRowCount() - 1;
}

void CLabStatForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_initialised)
        return;
    // Set before the calls, so a show event arising within them does not start them again. Later
    // shows keep the user's filters, and the page gets its one layout only once.
    m_initialised = true;
    Arrange();
    OnInitialUpdate();
}

// The filters in rows of the controls whose drawn tops lie close together,
// each row left to right; then the title and the grid, which takes the rest.
void CLabStatForm::Arrange()
{
    constexpr int kRowSpread = 14;
    QList<QWidget *> filters;
    // Direct children only, or the inner widgets of the lists and date fields would be laid out as
    // filters too.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child != m_grid && child != Control(2025))
            filters.append(child);
    std::stable_sort(filters.begin(), filters.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(10, 6, 10, 10);
    QHBoxLayout *row = nullptr;
    QList<QWidget *> inRow;
    const auto closeRow = [&] {
        std::stable_sort(inRow.begin(), inRow.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
        for (QWidget *widget : inRow) {
            // Labels keep the width their text needs; the other controls may grow but not fall
            // below the drawn width.
            if (!qobject_cast<QLabel *>(widget))
                widget->setMinimumWidth(widget->width());
            row->addWidget(widget);
        }
        row->addStretch(1);
        inRow.clear();
    };
    int rowTop = 0;
    for (QWidget *widget : filters) {
        // Measured from the topmost control of the row, not from the previous one. With a row top
        // of 6, a control at 20 still joins the row and one at 21 opens the next.
        if (!row || widget->y() - rowTop > kRowSpread) {
            if (row)
                closeRow();
            row = new QHBoxLayout;
            page->addLayout(row);
            rowTop = widget->y();
        }
        inRow.append(widget);
    }
    if (row)
        closeRow();
    page->addWidget(Control(2025));
    if (m_grid)
        page->addWidget(m_grid, 1);
}
