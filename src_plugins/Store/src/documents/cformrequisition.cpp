// Layout, list and commands of the requisition list.
#include "cformrequisition.h"

#include "cdlgrequisition.h"
#include "cdlgrequisitionview.h"
#include "checkright.h"
#include "gridctrl.h"
#include "messagebox.h"
#include "documentwindows.h"
#include "storeasks.h"
#include "storeformat.h"
#include "storelistgrid.h"
#include "storemodule.h"
#include "storenetrecords.h"
#include "storenotice.h"
#include "workername.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

namespace {

// The staff right OnIssue checks before it opens the stock dialog.
constexpr int kRequisitionRightIssue = 431;
constexpr int kRowHeight = 23;
// The order has to match Column in the header, because cells are written and read by those
// numbers.
const QList<StoreListGrid::Column> kRequisitionColumns = {{"编号", 70},     {"创建日期", 130}, {"创建人", 70}, {"审批人", 70},
                                               {"审批日期", 130}, {"状态", 80},     {"备注", 140}};
// At the head office a last column names the branch a row came from.
const StoreListGrid::Column kBranchColumn = {"所属诊所", 100};
// Entry k > 0 stands for state k - 1.
const char *const kStateEntries[] = {"全部", "新申领", "申领通过", "申领驳回", "已领用"};

StoreContext RequisitionModuleContext() { return CStoreModule::Instance()->Context(); }

} // namespace

// Delegates, so the host's way and an explicit context share one set-up; the module instance has
// to exist by then.
CFormRequisition::CFormRequisition(QWidget *parent)
    : CFormRequisition(RequisitionModuleContext(), parent)
{
}

CFormRequisition::CFormRequisition(const StoreContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setWindowTitle(QStringLiteral("申领管理"));
    StoreListGrid::PaintForm(this);
    const struct {
        int id;
        const char *text;
        void (CFormRequisition::*handler)();
    } buttons[] = {
        {1182, "新 增", &CFormRequisition::OnNew},
        {1184, "修 改", &CFormRequisition::OnChange},
        {1183, "删 除", &CFormRequisition::OnDelete},
        {1197, "出 库", &CFormRequisition::OnIssue},
    };
    // Each button takes 90 pixels, 80 for itself and 10 of gap. After four of them x is 20 + 4 *
    // 90 = 380, where the period and state controls begin.
    int x = 20;
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.text), this);
        button->setObjectName(QStringLiteral("button%1").arg(b.id));
        button->setGeometry(x, 12, 80, 26);
        x += 90;
        connect(button, &QPushButton::clicked, this, b.handler);
    }
    const StoreListGrid::DocumentBar bar = StoreListGrid::AddDocumentBar(this, x, QStringLiteral("申领状态"), 56);
    m_from = bar.from;
    m_to = bar.to;
    m_stateBox = bar.states;
    for (const char *entry : kStateEntries)
        m_stateBox->addItem(QString::fromUtf8(entry));
    connect(bar.query, &QPushButton::clicked, this, &CFormRequisition::OnQuery);
    m_listCaption = new QLabel(QStringLiteral("申领单列表"), this);
    m_listCaption->setObjectName(QStringLiteral("static2082"));
    m_listCaption->setGeometry(20, 46, 200, 18);
    // Starts at 0, so a bus that gives no answer leaves the form with the plain columns.
    int32_t headOffice = 0;
    BusSend<PM_HOST_IS_HEAD_OFFICE>(m_context.busSend, 0, &headOffice);
    m_headOffice = headOffice == 1;
    // m_headOffice must be settled before the grid is created: the branch column exists only when
    // it is set, and WriteRow relies on the same flag before writing to kBranch.
    m_list = StoreListGrid::Create(this, 3000, m_headOffice ? kRequisitionColumns + QList{kBranchColumn} : kRequisitionColumns, false);
    m_list->setGeometry(QRect(QPoint(20, m_listCaption->geometry().bottom() + 1), QPoint(700, 500)));
    // A double click on the header arrives here as well; OnOpen refuses row 0.
    connect(m_list, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        if (nm.code == NM_DBLCLK)
            OnOpen(nm.iRow);
    });
    // resizeEvent works on m_list, so the form is sized only after the list exists.
    resize(720, 520);
    m_stateBox->setCurrentIndex(0);
    // Comes last because the query reads the date pickers and the state box and fills the list.
    OnQuery();
}

void CFormRequisition::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QRect r = m_list->geometry();
    // Keeps the top left corner and lets the other corner follow the form, 10 pixels from its
    // edges: a form of 720 by 520 puts it at (710, 510). The lower bounds stop a very small form
    // from giving the list a negative size.
    m_list->setGeometry(QRect(r.topLeft(), QPoint(std::max(r.left() + 100, width() - 10), std::max(r.top() + 60, height() - 10))));
}

// Both OnQuery and OnNetRecord take the period from here, so a row that arrives later is held to
// the same days as a query.
bool CFormRequisition::ReadPeriod(QString *from, QString *to)
{
    return StoreListGrid::ReadDocumentPeriod(m_context.busSend, m_from, m_to, from, to);
}

void CFormRequisition::OnQuery()
{
    QString from, to;
    // An invalid date returns before the list is cleared, so the former rows stay.
    if (!ReadPeriod(&from, &to))
        return;
    m_list->DeleteNonFixedRows();
    QString scope;
    // The condition limits the claimants; it stays empty when nothing fills it in.
    BusSend<PM_STAFF_GET_SCOPE_CONDITION>(m_context.busSend, "claimant", &scope);
    QList<RequisitionData::Requisition> requisitions;
    // The box index less one is the state: the first entry, index 0, gives -1 for all states, and
    // "申领驳回" at index 3 gives state 2.
    RequisitionData::List(m_context.busSend, from, to, m_stateBox->currentIndex() - 1, scope, &requisitions);
    for (const RequisitionData::Requisition &requisition : requisitions)
        WriteRow(-1, requisition);
    m_list->Refresh();
}

// A negative row appends a new one, any other is rewritten in place, so queries and arriving
// records share this code. Returns the row that was written.
int CFormRequisition::WriteRow(int row, const RequisitionData::Requisition &r)
{
    if (row < 0)
        row = StoreListGrid::AppendRow(m_list, {}, kRowHeight);
    // In the order of Column. The state's text is left empty here because SetState fills it below,
    // together with the colour.
    const QString texts[] = {r.number,
                             r.date,
                             GetWorkerName(m_context.busSend, r.claimant),
                             GetWorkerName(m_context.busSend, r.checker),
                             r.lastdate,
                             QString(),
                             r.note};
    for (int col = 0; col < int(std::size(texts)); ++col)
        m_list->SetItemText(row, col, texts[col]);
    if (m_headOffice)
        m_list->SetItemText(row, kBranch, r.section.isEmpty() ? QString() : StoreAsks::OrgName(m_context.busSend, r.section));
    // The id is kept as the name of the number cell. FindRow searches for it there, and the
    // commands read it from there to know which requisition a row stands for.
    m_list->SetCellName(row, kNumber, r.id);
    SetState(row, r.state, r.type);
    return row;
}

// Stores the state on the number cell and the type on the date cell as item data, then colours the
// whole row. It is separate from WriteRow so that an issued requisition can change state without
// its other cells being rewritten.
void CFormRequisition::SetState(int row, int state, int type)
{
    m_list->SetItemText(row, kState, StoreFormat::GetRequisitionStateName(state));
    // OnChange and OnIssue decide by this value, not by the text shown, so the two must be set
    // together.
    m_list->SetItemData(row, kNumber, state);
    m_list->SetItemData(row, kDate, type);
    const QColor colour = StoreDocument::StateColour(state);
    for (int col = 0; col < m_list->GetColumnCount(); ++col)
        m_list->SetItemBkColour(row, col, colour);
}

// The result is negative when the id is not listed; OnNetRecord and WriteRow depend on that.
int CFormRequisition::FindRow(const QString &id) const
{
    return StoreListGrid::FindNamedRow(m_list, kNumber, id);
}

void CFormRequisition::OnNew()
{
    // No id means a new requisition. The list is not touched here; the row is added when the
    // record of it reaches OnNetRecord.
    CDlgRequisition dialog(m_context, nullptr, this);
    DocumentWindows::Run(dialog);
}

void CFormRequisition::OnChange()
{
    const int row = m_list->FocusRow();
    // Row 0 is the header, and the focus may be on no row at all.
    if (row <= 0 || row >= m_list->GetRowCount())
        return;
    if (m_list->GetItemData(row, kNumber) != RequisitionData::kNew) {
        ShowMessageBox(QStringLiteral("该单据已审批，不能修改！"), windowTitle());
        return;
    }
    // The dialog gets a bare pointer into this array, so the array is declared first and outlives
    // it.
    const QByteArray id = m_list->GetCellName(row, kNumber).toUtf8();
    CDlgRequisition dialog(m_context, id.constData(), this);
    DocumentWindows::Run(dialog);
}

// Does not look at the listed state, which may be behind the database. The deletion itself answers
// that a requisition was already reviewed, and DocumentWindows::Delete tells the user.
void CFormRequisition::OnDelete()
{
    const int row = m_list->FocusRow();
    if (row <= 0 || row >= m_list->GetRowCount())
        return;
    // Id and number are copied out now, since the record sent at the end needs the id after the
    // row is gone.
    const QString id = m_list->GetCellName(row, kNumber);
    const QString number = m_list->GetItemText(row, kNumber);
    if (!AskYesNo(QStringLiteral("确实要删除编号： ") + number + QStringLiteral("的申领单吗 ?"), QStringLiteral("申领单删除提示")))
        return;
    const QString note = QStringLiteral("删除申领单单号：%1").arg(number);
    if (!DocumentWindows::Delete(
            m_context, [&] { return RequisitionData::Delete(m_context.busSend, id, note); }, "申领单", this))
        return;
    m_list->DeleteRow(row);
    m_list->Refresh();
    // Sent only after a successful deletion, so that other lists can drop their row as well.
    SendStoreRecord(m_context.busSend, NET_STOCK_REQUISITION_DELETED, id);
}

// The header row holds state 0 and is refused as an unapproved one.
void CFormRequisition::OnIssue()
{
    const int row = m_list->FocusRow();
    if (row < 0 || row >= m_list->GetRowCount())
        return;
    // The state is examined before the right, so a requisition that cannot be issued gets its own
    // message whatever rights the user has.
    const int state = int(m_list->GetItemData(row, kNumber));
    if (row == 0 || state == RequisitionData::kNew || state == RequisitionData::kRejected) {
        ShowMessageBox(QStringLiteral("审核未通过，不能出库！"), windowTitle());
        return;
    }
    if (state == RequisitionData::kIssued) {
        ShowMessageBox(QStringLiteral("该申领单已出库！"), windowTitle());
        return;
    }
    if (!CheckRight(m_context.busSend, kRequisitionRightIssue, true))
        return;
    DocumentWindows::Issue(m_context, m_list->GetCellName(row, kNumber), this);
}

void CFormRequisition::OnOpen(int row)
{
    // Refuses the header and rows outside the list, since the number comes straight from a mouse
    // event.
    if (row <= 0 || row >= m_list->GetRowCount())
        return;
    CDlgRequisitionView dialog(m_context, m_list->GetCellName(row, kNumber), this);
    DocumentWindows::Run(dialog);
}

// Neither the state box nor the scope applies to a row that arrives.
void CFormRequisition::OnNetRecord(const NET_RECORD &record, bool echo)
{
    const QString id = StoreNetRecords::PayloadText(record);
    if (id.isEmpty())
        return;
    // Looked up once for all cases: a requisition already listed is rewritten, never added twice,
    // while a changed one that is not listed gets a new row.
    const int row = FindRow(id);
    RequisitionData::Requisition requisition;
    switch (NetEventCode(record.flags)) {
    case NET_STOCK_REQUISITION_DELETED:
        // An echoed deletion needs nothing, because OnDelete has already removed the row.
        if (echo || row < 0)
            return;
        m_list->DeleteRow(row);
        break;
    case NET_STOCK_REQUISITION_ADDED:
    case NET_STOCK_REQUISITION_CHANGED: {
        QString from, to;
        // The period is part of the search, so a requisition dated outside it is not found and the
        // list stays as it is.
        if (!ReadPeriod(&from, &to) || RequisitionData::Find(m_context.busSend, id, &requisition, from, to) != RequisitionData::Read::Found)
            return;
        WriteRow(row, requisition);
        break;
    }
    case NET_STOCK_REQUISITION_ISSUED:
        // Only a listed row matters here, so no period is given. The state is read again from the
        // database instead of being assumed from the event.
        if (row < 0 || RequisitionData::Find(m_context.busSend, id, &requisition) != RequisitionData::Read::Found)
            return;
        SetState(row, requisition.state, requisition.type);
        break;
    default:
        return;
    }
    // Reached only when a row was changed; the other paths have returned.
    m_list->Refresh();
}
