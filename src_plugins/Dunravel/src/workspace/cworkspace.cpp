// See cworkspace.h.
#include "cworkspace.h"

#include "labcatalogue.h"
#include "labsettings.h"
#include "ordernotice.h"
#include "showorder.h"
#include "workspacestore.h"

#include "gridctrl.h"
#include "gridmgr.h"
#include "hostnow.h"
#include "listdate.h"
#include "listgrid.h"
#include "messagebox.h"
#include "savewait.h"
#include "workername.h"

#include <QDateTime>

namespace {

// The values index kWorkSpaceColumns, so both must keep the same order. Two columns also carry a
// hidden cell name: kWsNumber the order id, kWsPatient the patient id.
enum WorkSpaceColumn { kWsNumber, kWsPatient, kWsStage, kWsOrderType, kWsProduct, kWsSendDate, kWsSalesman };

const ListGridColumn kWorkSpaceColumns[] = {{"单号", 60},   {"患者", 60},   {"当前流程", 70}, {"订单类型", 70},
                                            {"修复体", 70}, {"送件日", 65}, {"业务员", 60}};

} // namespace

CWorkSpace::CWorkSpace(PFN_BUS_SEND busSend, QWidget *parent)
    : QWidget(parent)
    , m_busSend(busSend)
{
    setObjectName(QStringLiteral("CWorkSpace"));
    // The column count comes from the table above; a column added there needs its enum value too.
    m_grid = new CGridCtrl(1, int(std::size(kWorkSpaceColumns)), 1, 0);
    m_mgr = new CGridMgr;
    m_grid->Create(QRect(), this, 1194);
    m_grid->setObjectName(QStringLiteral("1194"));
    ListGrid::Setup(m_grid, m_mgr, kWorkSpaceColumns);
    m_grid->SetFixedColumnSelection(false);
    m_grid->SetHeaderSort(true);
    m_grid->SetRowHeight(0, 22);
    m_grid->SetDefCellHeight(20);
    connect(m_grid, &CGridCtrl::notify, this, &CWorkSpace::OnGridNotify);
}

CWorkSpace::~CWorkSpace()
{
    // The manager is created without a parent, so nothing else in this class frees it.
    delete m_mgr;
}

void CWorkSpace::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Load sets m_loaded only on success; from then on hiding and showing the page reads nothing
    // again.
    if (!m_loaded)
        Load();
}

void CWorkSpace::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The grid is created with an empty rectangle and gets its size here, always filling the whole
    // page.
    m_grid->setGeometry(rect());
    m_grid->Refresh();
}

// Without a connection the flag stays clear: the next show tries again.
void CWorkSpace::Load()
{
    QList<WorkSpaceOrder> orders;
    // The day comes from HostNow, and LimitRecent is the number of days to look back. On failure
    // the return comes before the grid is touched.
    if (!WorkSpaceStore::LoadRecent(m_busSend, HostNow(m_busSend).date(), TaskSettings().LimitRecent, orders))
        return;
    // Back to the heading row alone. An order announced before the first load has already been
    // appended by OnOrderAdded; without this it would be listed twice once the table's rows
    // follow.
    m_grid->SetRowCount(1);
    for (const WorkSpaceOrder &order : orders)
        AppendRow(order);
    m_grid->Refresh();
    m_loaded = true;
}

// Fills a new last row. The ids go into the hidden cell names, where RowOf and OnGridNotify read
// them back; the texts are for display only.
void CWorkSpace::AppendRow(const WorkSpaceOrder &order)
{
    const int row = m_grid->InsertRow(QString());
    m_grid->SetItemText(row, kWsNumber, order.jgsid);
    m_grid->SetCellName(row, kWsNumber, order.id);
    m_grid->SetCellName(row, kWsPatient, order.patient);
    QString name = order.patName;
    // The name stored with the order wins; only when it is empty is the patient's name asked for
    // over the bus. The UTF-8 bytes are held in a local so that the pointer stays valid during the
    // call.
    if (name.isEmpty()) {
        const QByteArray patient = order.patient.toUtf8();
        BusSend<PM_PATIENT_GET_NAME>(m_busSend, patient.constData(), &name);
    }
    m_grid->SetItemText(row, kWsPatient, name);
    m_grid->SetItemText(row, kWsStage, order.stage);
    SetProductCells(row, order.type);
    m_grid->SetItemText(row, kWsSendDate, ListDate(order.dateSend));
    m_grid->SetItemText(row, kWsSalesman, GetWorkerName(m_busSend, order.salesman));
}

// Left as they were for a product the catalogue does not hold.
void CWorkSpace::SetProductCells(int row, const QString &productId)
{
    if (const LabCatalogue::ProductNames *names = LabCatalogue::GetProductNames(productId)) {
        m_grid->SetItemText(row, kWsOrderType, names->orderType);
        m_grid->SetItemText(row, kWsProduct, names->product);
    }
}

// Searches by the hidden order id, not the number shown. Rows move when one is deleted or the user
// sorts by a heading, so a row index is looked up for each announcement and not kept. Gives -1 for
// an order not listed.
int CWorkSpace::RowOf(const QString &orderId) const
{
    for (int row = m_grid->GetFixedRowCount(); row < m_grid->GetRowCount(); ++row) {
        if (m_grid->GetCellName(row, kWsNumber) == orderId)
            return row;
    }
    return -1;
}

void CWorkSpace::OnNetRecord(const NET_RECORD &record, bool localEcho)
{
    switch (NetEventCode(record.flags)) {
    case NET_LABORDER_DELETED:
        // An order that is not in this list gives -1 and is passed over.
        if (const int row = RowOf(OrderNotice::Field(record, 0, 0)); row >= 0) {
            m_grid->DeleteRow(row);
            m_grid->Refresh();
        }
        break;
    case NET_LABORDER_ADDED:
        OnOrderAdded(OrderNotice::Field(record, 0, 3), localEcho);
        break;
    case NET_LABORDER_CHANGED:
        OnOrderChanged(record);
        break;
    case NET_LABORDER_STAGE_CHANGED:
        OnStageChanged(OrderNotice::Field(record, 0, 1), OrderNotice::Field(record, 1, 1), localEcho);
        break;
    default:
        break;
    }
}

// The announcement is used for the order id only; the row's content is read from the table, and an
// order that can no longer be read adds no row.
void CWorkSpace::OnOrderAdded(const QString &orderId, bool localEcho)
{
    WorkSpaceOrder order;
    if (!WorkSpaceStore::ReadOrder(m_busSend, orderId, order))
        return;
    AppendRow(order);
    // AppendRow has put the order last, so the last row is the one to focus, and only at the desk
    // that announced it.
    if (localEcho)
        m_grid->SetFocusCell(m_grid->GetRowCount() - 1, kWsNumber);
    m_grid->Refresh();
}

// The announcement carries order, product, send date and salesman.
void CWorkSpace::OnOrderChanged(const NET_RECORD &record)
{
    const int row = RowOf(OrderNotice::Field(record, 0, 4));
    if (row < 0)
        return;
    // Only the cells the announcement covers are renewed; number, patient and stage keep what they
    // show.
    SetProductCells(row, OrderNotice::Field(record, 1, 4));
    m_grid->SetItemText(row, kWsSendDate, ListDate(OrderNotice::Field(record, 2, 4)));
    m_grid->SetItemText(row, kWsSalesman, GetWorkerName(m_busSend, OrderNotice::Field(record, 3, 4)));
    m_grid->Refresh();
}

// Only the announcing desk writes the stage; every desk shows it.
void CWorkSpace::OnStageChanged(const QString &orderId, const QString &stage, bool localEcho)
{
    // The write comes before the grid and does not depend on the order being listed here. If it
    // fails, the return leaves the old stage in the cell, so this list does not show a stage that
    // was not stored.
    if (localEcho) {
        CSaveWait wait(this, m_busSend);
        if (!wait.Run([&] { return WorkSpaceStore::WriteStage(m_busSend, orderId, stage); })) {
            ShowMessageBox(wait.FailureText(), QStringLiteral("提示"));
            return;
        }
    }
    if (const int row = RowOf(orderId); row >= 0) {
        m_grid->SetItemText(row, kWsStage, stage);
        m_grid->Refresh();
    }
}

void CWorkSpace::OnGridNotify(const NM_GRIDVIEW &nm)
{
    // Other notifications, the heading row and indexes outside the grid are ignored, so the cell
    // names below are read from a data row.
    if (nm.code != GVN_SELCHANGED || nm.iRow < m_grid->GetFixedRowCount() || nm.iRow >= m_grid->GetRowCount())
        return;
    ShowOrderOfPatient(m_busSend, m_grid->GetCellName(nm.iRow, kWsPatient), m_grid->GetCellName(nm.iRow, kWsNumber));
}
