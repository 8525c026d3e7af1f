/*
 * Carries a tracking tab from its first showing to its requests on the bus. The first show event
 * fills the conditions and then builds the grid from m_columns, so a subclass has to file its
 * controls and call SetColumns before that. Rows go in through AppendRow, or through MakeDataRows
 * and then SetRow; both keep the ids as cell names behind the shown texts. Clicks and SendRevisit
 * read those names back and send them over the bus, so the order and wording of the texts do not
 * matter to them.
 */
#include "ctracktab.h"

#include "controltext.h"

#include "gridcellcheck.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "gridrowlook.h"
#include "hostnow.h"
#include "messagebox.h"
#include "nettleby.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

CTrackTab::CTrackTab(PFN_BUS_SEND busSend, const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_busSend(busSend)
{
    setWindowTitle(title);
}

// The manager is made at the first showing; for a tab that was never shown the pointer is null and
// delete does nothing.
CTrackTab::~CTrackTab() { delete m_gridMgr; }

void CTrackTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    OnInitialUpdate();
}

void CTrackTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Layout();
}

// Does nothing until the grid exists, since a resize can come before the first showing. From then
// on button 2025 must be filed too, as its place sets the grid's corner.
void CTrackTab::Layout()
{
    QWidget *tree = Control(2122);
    if (!m_grid || !tree)
        return;
    const QRect area = rect();
    // In a tab 600 high a tree at y 100 gets 600 - 5 - 100 = 495; a very low tab still leaves it
    // 50.
    tree->resize(tree->width(), std::max(50, area.height() - 5 - tree->y()));
    const QRect query = Control(2025)->geometry();
    // The corner points of a QRect belong to it, hence the extra -1: in a tab 800 wide the grid
    // ends at 794 and five pixels stay free.
    m_grid->setGeometry(QRect(QPoint(query.left(), query.bottom() + 10), QPoint(area.width() - 5 - 1, area.height() - 5 - 1)));
}

void CTrackTab::OnInitialUpdate()
{
    if (m_initialised)
        return;
    // Set before the work, so a further show event during it finds the tab initialised and
    // returns.
    m_initialised = true;
    // m_grid is still null here; an override must not touch the grid.
    FillConditions();
    m_grid = new CGridCtrl(1, int(m_columns.size()), 1, 0);
    m_gridMgr = new CGridMgr;
    m_grid->Create(QRect(), this, 2121);
    m_grid->SetWidenCutColumns();   // cut texts widen into the room at the right
    m_grid->setObjectName(QStringLiteral("2121"));
    m_controls.insert(2121, m_grid);
    ListGrid::Setup(m_grid, m_gridMgr, m_columns);
    m_grid->SetHeaderSort(true);
    m_grid->SetDefCellHeight(21);
    connect(m_grid, &CGridCtrl::notify, this, &CTrackTab::OnGridNotify);
    m_grid->show();
    // Earlier resize events found no grid, so the first placing has to be done here.
    Layout();
}

void CTrackTab::StartAtToday()
{
    // The host's day comes first; the workstation's own date serves only when the host's is
    // invalid.
    const QDate today = HostNow(m_busSend).date();
    for (int id : {2072, 2073})
        static_cast<QDateEdit *>(Control(id))->setDate(today.isValid() ? today : QDate::currentDate());
}

void CTrackTab::OnGridNotify(const NM_GRIDVIEW &nm)
{
    // Row 0 is the heading; it and rows outside the grid have no patient to send.
    if (nm.iRow <= 0 || nm.iRow >= m_grid->GetRowCount())
        return;
    if (nm.code == NM_CLICK) {
        // The named array keeps the bytes alive until BusSend returns; the message carries only a
        // pointer to them.
        const QByteArray patient = m_grid->GetCellName(nm.iRow, kPatientColumn).toUtf8();
        BusSend<PM_PATIENT_SELECT>(m_busSend, patient.constData(), 0);
    } else if (nm.code == NM_DBLCLK) {
        RequestRevisit(nm.iRow);
    }
}

void CTrackTab::SetRevisitOfFocus(const char *noRow)
{
    const int row = m_grid->FocusRow();
    if (row <= 0 || row >= m_grid->GetRowCount()) {
        ShowMessageBox(QString::fromUtf8(noRow), windowTitle());
        return;
    }
    RequestRevisit(row);
}

void CTrackTab::OnExport()
{
    // A false return brings no message.
    if (m_gridMgr->ExportToExcel())
        ShowMessageBox(QStringLiteral("导出完成！"), windowTitle());
}

void CTrackTab::AddLabel(const char *text, const QRect &rect)
{
    (new QLabel(QString::fromUtf8(text), this))->setGeometry(rect);
}

void CTrackTab::AddDateRange()
{
    for (int id : {2072, 2073}) {
        auto *date = new QDateEdit(this);
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        PlaceControl(m_controls, date, id, QRect(id == 2072 ? 10 : 142, 8, 110, 24));
    }
    AddLabel("到", QRect(124, 8, 16, 24));
}

// The tab is the box's parent and deletes it; the returned pointer is for use only.
Nettleby *CTrackTab::AddStaffPicker(int id, const char *label, const QRect &labelRect, const QRect &rect)
{
    AddLabel(label, labelRect);
    auto *box = new Nettleby(this);
    box->SubclassDlgItem(id, this);
    PlaceControl(m_controls, box, id, rect);
    return box;
}

void CTrackTab::AddButton(int id, const char *caption, int x, const std::function<void()> &action)
{
    auto *button = new QPushButton(QString::fromUtf8(caption), this);
    PlaceControl(m_controls, button, id, QRect(x, 38, 84, 28));
    // With the tab as context the connection ends with it, so the action can hold the bare tab
    // pointer.
    connect(button, &QPushButton::clicked, this, action);
}

void CTrackTab::AppendRow(const QString &id, const QStringList &texts,
                          std::initializer_list<std::pair<int, QString>> names)
{
    SetRow(m_grid->InsertRow(QString()), id, texts, names);
}

void CTrackTab::MakeDataRows(int count)
{
    // Sets the total and does not add: 200 receipts under one heading row make 201 rows, with data
    // in 1 to 200; a count of 0 leaves the heading alone.
    m_grid->SetRowCount(m_grid->GetFixedRowCount() + count);
}

void CTrackTab::SetRow(int row, const QString &id, const QStringList &texts,
                       std::initializer_list<std::pair<int, QString>> names)
{
    // Made at the first row and then shared by all rows.
    if (!m_rowLook) {
        auto look = std::make_shared<CGridRowLook>();
        look->SetType<CGridCellCheck>(0);
        m_rowLook = look;
    }
    QStringList cells(m_grid->GetColumnCount());
    QStringList cellNames(m_grid->GetColumnCount());
    cellNames[0] = id;
    // texts[0] goes to column 1, since column 0 holds the tick box. Surplus texts are dropped and
    // missing ones leave empty cells.
    for (int col = 1; col <= texts.size() && col < cells.size(); ++col)
        cells[col] = texts[col - 1];
    // Runs after the id is set, so a pair for column 0 would replace the row's id.
    for (const auto &[column, name] : names)
        if (column >= 0 && column < cellNames.size())
            cellNames[column] = name;
    m_grid->SetPackedRow(row, cells, cellNames, m_rowLook);
}

void CTrackTab::SendRevisit(int row, int doctorColumn, int sourceKind, const QString &date)
{
    // The request lives on this stack and is valid only during the send. The row is not checked
    // here; OnGridNotify and SetRevisitOfFocus check it before RequestRevisit.
    REVIEW_REQUEST request;
    request.patient = m_grid->GetCellName(row, kPatientColumn);
    request.doctor = m_grid->GetCellName(row, doctorColumn);
    request.source = m_grid->GetCellName(row, 0);
    request.sourceKind = sourceKind;
    request.date = date;
    BusSend<PM_REVIEW_NEW>(m_busSend, &request, 0);
}
