// Layout, contents and review commands of the requisition review dialog.
#include "cdlgrequisitionview.h"

#include "checkright.h"
#include "documentwindows.h"
#include "gridctrl.h"
#include "hostnow.h"
#include "listgrid.h"
#include "messagebox.h"
#include "patientlock.h"
#include "requisitiondata.h"
#include "requisitionlines.h"
#include "savepass.h"
#include "savewait.h"
#include "storeformat.h"
#include "storenotice.h"
#include "systemtexts.h"
#include "workername.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Users with this right see the review buttons on a new requisition; kRightIssue is asked after it
// and adds the button that also issues.
constexpr int kRightReview = 472;
constexpr int kRightIssue = 431;
// The ids are the keys by which Field() finds the edits, so SetupOnce must use the same numbers.
// The number of entries also decides where BuildLayout puts the state.
const DocumentWindows::Field kFields[] = {{1100, "单  号"}, {1101, "创建人"}, {1204, "日  期"}, {1103, "审核人"},
               {1104, "审核日期"}, {2010, "总  数"}, {1003, "备  注"}};

} // namespace

// Keeps just the id in the record; SetupOnce loads the rest.
CDlgRequisitionView::CDlgRequisitionView(const StoreContext &context, const QString &requisitionId, QWidget *parent)
    : CSetupDialog(parent)
    , m_context(context)
{
    m_record.SetId(requisitionId);
    setWindowTitle(QStringLiteral("查看申领单"));
    BuildLayout();
}

void CDlgRequisitionView::BuildLayout()
{
    QGridLayout *fields = DocumentWindows::FieldGrid(this, kFields);
    // The state follows the last field in a grid of three label and value pairs per row. With 7
    // fields, 7 / 3 is row 2 and 7 % 3 is pair 1, so the label goes to column 2 and the value to
    // column 3.
    const int at = int(std::size(kFields));
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("static2091"));
    fields->addWidget(new QLabel(QStringLiteral("状态："), this), at / 3, (at % 3) * 2);
    fields->addWidget(m_state, at / 3, (at % 3) * 2 + 1);
    m_lineGrid = RequisitionLines::Create(this, false);
    auto makeButton = [this](int id, const char *text) {
        auto *button = new QPushButton(QString::fromUtf8(text), this);
        button->setObjectName(QStringLiteral("button%1").arg(id));
        // The buttons start hidden and SetupOnce shows those that apply, so a dialog without data
        // or rights offers no review.
        button->hide();
        return button;
    };
    m_approve = makeButton(1196, "审核通过");
    m_approveAndIssue = makeButton(1197, "审核通过并出库");
    m_reject = makeButton(1198, "审核不通过");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *button : {m_approve, m_approveAndIssue, m_reject})
        buttons->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(new QLabel(QStringLiteral("物品明细"), this));
    layout->addWidget(m_lineGrid, 1);
    layout->addLayout(buttons);
    resize(640, 480);
    connect(m_approve, &QPushButton::clicked, this, &CDlgRequisitionView::OnApprove);
    connect(m_reject, &QPushButton::clicked, this, &CDlgRequisitionView::OnReject);
    connect(m_approveAndIssue, &QPushButton::clicked, this, &CDlgRequisitionView::OnApproveAndIssue);
}

// Looks the edit up by id on each call instead of keeping a member for it.
QLineEdit *CDlgRequisitionView::Field(int id) const
{
    return DocumentWindows::FieldEdit(this, id);
}

// Without a connection the dialog stays empty.
bool CDlgRequisitionView::SetupOnce()
{
    QList<RequisitionData::Line> lines;
    switch (RequisitionData::Load(m_context.busSend, m_record.GetId(), m_record, &lines)) {
    case RequisitionData::Read::NoConnection:
        // Returning true keeps the dialog open; the review buttons are still hidden at this point.
        return true;
    case RequisitionData::Read::Missing:
        ShowMessageBox(QStringLiteral("意外: 无法找到该申领单对象!"), windowTitle());
        done(0);
        return false;
    case RequisitionData::Read::Found:
        break;
    }
    Field(1100)->setText(m_record.GetNumber());
    Field(1101)->setText(GetWorkerName(m_context.busSend, m_record.GetClaimant()));
    Field(1103)->setText(GetWorkerName(m_context.busSend, m_record.GetChecker()));
    Field(1204)->setText(m_record.GetDate());
    Field(1104)->setText(m_record.GetLastdate());
    Field(1003)->setText(m_record.GetNote());
    m_state->setText(StoreFormat::GetRequisitionStateName(m_record.GetState()));
    // Both the state and the right must fit. The issue right is asked inside this branch, so
    // without the review right it does not bring up a button.
    if (m_record.GetState() == RequisitionData::kNew && CheckRight(m_context.busSend, kRightReview, false)) {
        m_approve->show();
        m_reject->show();
        if (CheckRight(m_context.busSend, kRightIssue, false))
            m_approveAndIssue->show();
    }
    RequisitionLines::AppendStored(m_lineGrid, lines);
    float total = 0;
    for (const RequisitionData::Line &line : lines)
        total += float(line.quantity);
    // Without lines the total stays blank instead of showing "0.00"; lines of 2 and 1.5 give
    // "3.50".
    if (!lines.isEmpty()) {
        m_lineGrid->Refresh();
        Field(2010)->setText(QString::asprintf("%.2f", double(total)));
    }
    return true;
}

// NoConnection also when the user declined: the dialog stays open.
RequisitionData::Saved CDlgRequisitionView::Review(int state, const char *question, const char *caption, const char *description)
{
    // Covers the question as well as the wait, since it is held until the method returns.
    const CSavePass pass(this);
    if (!pass)
        return RequisitionData::Saved::NoConnection;
    // The number fills %1 in the question and again in the log text, where the claimant's name is
    // %2 and the requisition date %3.
    const QString number = m_record.GetNumber();
    if (!AskYesNo(QString::fromUtf8(question).arg(number), QString::fromUtf8(caption)))
        return RequisitionData::Saved::NoConnection;
    QString user;
    // User and time are taken after the user has agreed, so the stored review time does not
    // include the time spent on the question.
    BusSend<PM_USER_GET_ID>(m_context.busSend, 0, &user);
    const QString now = HostNow(m_context.busSend).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The dialog stays painted while the review waits for the server.
    using Saved = RequisitionData::Saved;
    const QString id = m_record.GetId();
    const QString note =
        QString::fromUtf8(description).arg(number, GetWorkerName(m_context.busSend, m_record.GetClaimant()), m_record.GetDate());
    CSaveWait wait(this, m_context.busSend);
    const Saved result = wait.RunFor<Saved>(
        [&] { return RequisitionData::Review(m_context.busSend, id, state, user, now, note); }, {Saved::Failed});
    // Other windows are told only about a review that was stored. The other results handled here
    // just show a message; closing the dialog is left to Finish.
    if (result == RequisitionData::Saved::Saved) {
        SendStoreRecord(m_context.busSend, NET_STOCK_REQUISITION_CHANGED, m_record.GetId());
    } else if (result == RequisitionData::Saved::Reviewed) {
        ShowMessageBox(QStringLiteral("该单据已审批，不能修改！"), windowTitle());
    } else if (result == RequisitionData::Saved::WorkerGone) {
        ShowMessageBox(QString::fromUtf8(kWorkerGoneText), windowTitle());
    } else if (result == RequisitionData::Saved::Failed) {
        ShowMessageBox(wait.FailureText(), windowTitle());
    }
    return result;
}

// Once the statement ran the dialog closes, whatever it found.
bool CDlgRequisitionView::Finish(RequisitionData::Saved result)
{
    if (result != RequisitionData::Saved::NoConnection)
        done(QDialog::Accepted);
    // Closing and success are separate: an already reviewed requisition closes the dialog with
    // Accepted but still returns false.
    return result == RequisitionData::Saved::Saved;
}

bool CDlgRequisitionView::OnApprove()
{
    return Finish(Approve());
}

// Reviews without closing the dialog. OnApprove closes it at once through Finish, while
// OnApproveAndIssue first needs the result and the open dialog.
RequisitionData::Saved CDlgRequisitionView::Approve()
{
    return Review(RequisitionData::kApproved, "确实审核通过编号：%1的申领单吗 ?", "申领单审核通过提示",
                  "审核通过，编号：%1，申领人：%2，申领日期：%3");
}

// Shares Review with the approval and differs in the state and the texts, whose placeholders must
// keep the same order.
bool CDlgRequisitionView::OnReject()
{
    return Finish(Review(RequisitionData::kRejected, "确实审核驳回编号：%1的申领单吗 ?", "申领单审核驳回提示",
                         "审核驳回，编号：%1，申领人：%2，申领日期：%3"));
}

// Only a requisition this approval made approved is issued, before the
// review closes.
void CDlgRequisitionView::OnApproveAndIssue()
{
    // The result decides about issuing: if someone else reviewed the requisition first, the result
    // is Reviewed and nothing is issued.
    const RequisitionData::Saved result = Approve();
    if (result == RequisitionData::Saved::Saved)
        DocumentWindows::Issue(m_context, m_record.GetId(), this);
    // Finish comes last because Issue uses this dialog as its parent. It closes by the review's
    // result, regardless of how the issuing went.
    Finish(result);
}
