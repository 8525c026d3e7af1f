// Layout, list and commands of the member-card window.
#include "cview1.h"

#include "amountvalidator.h"
#include "cardoperation.h"
#include "cdlgbatchstart.h"
#include "cdlgoper.h"
#include "cdlgquery.h"
#include "cdlgdiscount.h"
#include "cdlgdiscountinfo.h"
#include "cdlgquerycondition.h"
#include "cdlgstart.h"
#include "checkright.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "hostnow.h"
#include "listgrid.h"
#include "messagebox.h"
#include "savewait.h"
#include "selectedpatient.h"
#include "systemtexts.h"
#include "tessimormenu.h"
#include "tessimormodule.h"
#include "viewlook.h"
#include "waitedread.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>

namespace {

// Builds the member-card window, fills its grid from the database and starts the dialogs for the
// card commands. LoadRecent, the advanced search, the current patient's cards and network records
// all have their rows written by FillRow. Besides its text a cell can hold a hidden name: the card
// id in kCardViewCode, the patient id in kPlan, the plan id in kHolder. Lookups, selection and
// dialogs work from these names. OnSelectRow and ShowPatientCards share one flag, so that picking
// a patient here does not add cards. OnDelete leaves its row in place until OnNetRecord gets the
// matching record.
enum Column { kCardViewCode, kPlan, kHolder, kCardViewPhone, kConsumed, kPoints, kBalance, kCardViewBonus, kCardViewStart, kLastUsed, kEnd, kState };

// The order must match Column, whose values are used as indexes into the grid's columns.
const ListGridColumn kColumns[] = {{"卡号", 80},     {"会员类型", 70}, {"持卡人", 70},     {"联系电话", 80},
                                   {"累积消费", 70}, {"积分", 50},     {"当前余额", 70},   {"当前赠金", 70},
                                   {"开卡时间", 100}, {"最近用卡时间", 100}, {"有效期限", 80}, {"状态", 50}};

// The current patient's cards are added only while the view does not pick the patient itself.
bool &FollowPatient()
{
    // One flag for the whole process, not one per window. It is false only while OnSelectRow sends
    // its patient selection.
    static bool follow = true;
    return follow;
}

// Two decimals in each case, so 12.5 shows as 12.50.
QString Money(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

CView1::CView1(QWidget *parent)
    : CView1(CTessimorModule::Instance()->Bus(), CTessimorModule::Instance()->Cache(), parent)
{
}

// The cache is kept as a reference and must outlive the window. The grid manager is made here,
// before the grid that is set up with it in the body.
CView1::CView1(PFN_BUS_SEND busSend, CPlanCache &cache, QWidget *parent)
    : QWidget(parent)
    , m_busSend(busSend)
    , m_cache(cache)
    , m_mgr(std::make_unique<CGridMgr>())
{
    setWindowTitle(QStringLiteral("会员管理"));
    ViewLook::PaintPage(this);

    const struct {
        int id;
        const char *text;
        std::function<void()> action;
    } buttons[] = {
        {1004, "开卡", [this] { OnOpenCard(); }},
        {2028, "修改卡", [this] { OnEditCard(); }},
        {1005, "充值", [this] { OnOperation(CARD_OP_RECHARGE); }},
        {2059, "退款", [this] { OnOperation(CARD_OP_REFUND); }},
        {1007, "积分兑换", [this] { OnOperation(CARD_OP_POINTS_EXCHANGE); }},
        {2058, "注销", [this] { OnOperation(CARD_OP_CANCEL); }},
        {2029, "删除卡", [this] { OnDelete(); }},
        {1010, "查看卡折扣", [this] { OnShowDiscounts(); }},
        {2157, "高级查找", [this] { OnAdvancedSearch(); }},
        {1009, "会员设置", [this] { OnPlans(); }},
        {1008, "查看操作记录", [this] { OnOperationLog(QString()); }},
        {2165, "批量开卡", [this] { OnBatchOpen(); }},
    };
    // Seven buttons on the first row, the rest on the second.
    constexpr int kFirstRowButtons = 7;
    // x moves 88 for each first-row button, from 10 up to 626 after the seventh. The query
    // controls further down are placed from that last value, so another first-row button pushes
    // them to the right.
    int x = 10;
    int index = 0;
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.text), this);
        // The id becomes part of the object name, by which the batch button is found again below.
        button->setObjectName(QStringLiteral("button%1").arg(b.id));
        const bool firstRow = index < kFirstRowButtons;
        // The second row counts from its own start: index 7 gives 10 + 0 * 88 = 10, index 8 gives
        // 98, both at height 40.
        button->setGeometry(firstRow ? x : 10 + (index - kFirstRowButtons) * 88, firstRow ? 10 : 40, 80, 26);
        if (firstRow)
            x += 88;
        ++index;
        // The connection keeps its own copy of the action, so the local array may end with the
        // constructor. With this as context it is cut when the window goes.
        connect(button, &QPushButton::clicked, this, b.action);
    }
    // Offered only to who may use it; the click asks again.
    if (!CheckRight(m_busSend, TessimorMenu::kRightBatchOpen, false))
        findChild<QPushButton *>(QStringLiteral("button2165"))->hide();
    (new QLabel(QStringLiteral("查询"), this))->setGeometry(x + 10, 14, 30, 20);
    m_days = new QLineEdit(QStringLiteral("30"), this);
    m_days->setObjectName(QStringLiteral("edit1003"));
    // Whole days, never below zero.
    CAmountValidator::Attach(m_days, AmountRule{.decimals = 0, .required = true, .wholeDigits = 5});
    m_days->setGeometry(x + 42, 12, 40, 22);
    (new QLabel(QStringLiteral("内操作过的会员卡"), this))->setGeometry(x + 86, 14, 110, 20);
    auto *query = new QPushButton(QStringLiteral("查询"), this);
    query->setObjectName(QStringLiteral("button2072"));
    query->setGeometry(x + 200, 10, 60, 26);
    connect(query, &QPushButton::clicked, this, &CView1::LoadRecent);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("static2071"));
    m_status->setGeometry(10, 74, 500, 20);

    m_grid = new CGridCtrl;
    m_grid->setParent(this);
    m_grid->setObjectName(QStringLiteral("grid3100"));
    m_grid->SetWidenCutColumns();   // cut texts widen into the room at the right
    ListGrid::Setup(m_grid, m_mgr.get(), kColumns);
    m_grid->SetDefCellHeight(21);
    m_grid->SetHeaderSort(true);
    // A selection change passes its row on as it is, since OnSelectRow checks the range itself. A
    // double click counts only below the fixed header rows and opens the log of that row's card by
    // its hidden id.
    connect(m_grid, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        if (nm.code == GVN_SELCHANGED)
            OnSelectRow(nm.iRow);
        else if (nm.code == NM_DBLCLK && nm.iRow >= m_grid->GetFixedRowCount())
            OnOperationLog(m_grid->GetCellName(nm.iRow, kCardViewCode));
    });
    // Comes after the label and the grid are made, because resizeEvent uses both.
    resize(1000, 600);
    LoadRecent();
}

// The grid goes before the manager it works with.
CView1::~CView1()
{
    // As a mere child the grid would be deleted by the QWidget destructor, which runs after the
    // members, m_mgr among them, are already destroyed.
    delete m_grid;
}

void CView1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QRect status = m_status->geometry();
    // The grid fills the window below the status line. At 1000 by 600 the label ends at 74 + 20 -
    // 1 = 93, so the grid runs from (10, 100) to (990, 590).
    m_grid->setGeometry(QRect(QPoint(status.left(), status.bottom() + 7), QPoint(width() - 10, height() - 10)));
}

int CView1::FindRow(const QString &cardId) const
{
    // Row 0 is the header, so the search starts at 1. The hidden card id is compared, not the
    // visible card number.
    for (int row = 1; row < m_grid->GetRowCount(); ++row) {
        if (m_grid->GetCellName(row, kCardViewCode) == cardId)
            return row;
    }
    // A value below 1 is what FillRow takes as a request to append, so callers can pass this
    // result straight on.
    return -1;
}

int CView1::FillRow(int row, CTessimorbaseRecord &card)
{
    // A new row takes the old row count as its index: with only the header the count is 1 and the
    // card lands in row 1. The card id is set only here, because a row that already exists was
    // found by that id.
    if (row < 1) {
        row = m_grid->GetRowCount();
        m_grid->SetRowCount(row + 1);
        m_grid->SetCellName(row, kCardViewCode, card.GetId());
    }
    m_grid->SetItemText(row, kCardViewCode, card.GetCode());
    // OnSelectRow reads the patient id from here to select the card's holder.
    m_grid->SetCellName(row, kPlan, card.GetPatientId());
    // A plan the cache does not know leaves both the type text and the hidden plan id of the row
    // untouched.
    if (PlanEntry plan = m_cache.FindPlan(card.GetMembercat())) {
        m_grid->SetItemText(row, kPlan, plan->GetCatName());
        // The plan id sits in the holder column because the name of the type column is taken by
        // the patient id. OnShowDiscounts reads it from here.
        m_grid->SetCellName(row, kHolder, plan->GetId());
    }
    m_grid->SetItemText(row, kHolder, card.GetName());
    m_grid->SetItemText(row, kCardViewPhone, card.GetPhone());
    m_grid->SetItemText(row, kConsumed, Money(card.GetConsumeall()));
    m_grid->SetItemText(row, kPoints, QString::number(card.GetNpoints()));
    m_grid->SetItemText(row, kBalance, Money(card.GetCurcurrency()));
    m_grid->SetItemText(row, kCardViewBonus, Money(card.GetBonus()));
    m_grid->SetItemText(row, kCardViewStart, card.GetStartDate());
    m_grid->SetItemText(row, kLastUsed, card.GetLastDate());
    m_grid->SetItemText(row, kEnd, card.GetEndDate());
    QString state;
    QColor colour;
    const QString today = HostNow(m_busSend).toString(QStringLiteral("yyyy-MM-dd"));
    // The dates compare as text, which is correct for yyyy-MM-dd. The end date itself still counts
    // as valid: on 2026-03-15 a card ending 2026-03-14 is expired, one ending 2026-03-15 is
    // normal. An empty end date never expires.
    if (card.GetState() == 1 && !card.GetEndDate().isEmpty() && card.GetEndDate() < today) {
        state = QStringLiteral("过期");
        colour = QColor(255, 255, 200);
    } else if (card.GetState() == 1) {
        state = QStringLiteral("正常");
        colour = QColor(255, 255, 255);
    } else if (card.GetState() == 2) {
        state = QStringLiteral("已注销");
        colour = QColor(250, 207, 130);
    }
    if (!state.isEmpty()) {
        m_grid->SetItemText(row, kState, state);
        // The state colours the whole row, so a card that changes from normal to cancelled loses
        // its white in every column.
        for (int col = 0; col < int(std::size(kColumns)); ++col)
            m_grid->SetItemBkColour(row, col, colour);
    }
    return row;
}

// Replaces the whole list. The -1 appends each card without searching for an existing row, which
// is enough after the rows were cleared.
void CView1::ShowList(std::vector<CardRow> cards)
{
    m_grid->DeleteNonFixedRows();
    for (CardRow &card : cards)
        FillRow(-1, *card);
    m_grid->Refresh();
}

void CView1::LoadRecent()
{
    const std::optional<double> typed = ParseAmount(m_days->text(), CAmountValidator::RuleOf(m_days));
    // Input that gives no number leaves the present list and status line as they are and puts the
    // cursor back into the field.
    if (!typed) {
        ShowMessageBox(QString::fromUtf8(SystemText::kWrongAmount), QString());
        m_days->setFocus();
        return;
    }
    const int days = int(*typed);
    // The day count goes back from the host's time, not the workstation's own clock call: 30 days
    // on 2026-03-15 give 2026-02-13, and 0 gives today.
    const QString from = HostNow(m_busSend).addDays(-days).toString(QStringLiteral("yyyy-MM-dd"));
    ShowList(CardData::UsedSince(m_busSend, from));
    m_status->setText(QStringLiteral("最近%1天内操作过的会员卡！").arg(days));
}

// Adds to the list instead of replacing it. A card already shown is rewritten in its row, another
// one is appended, and the focus ends on the last card read.
void CView1::ShowPatientCards()
{
    PATIENT_ID_NAME patient;
    // The flag is false while OnSelectRow announces a patient, so a click in the list does not
    // pull in that patient's other cards.
    if (!FollowPatient() || !GetSelectedPatient(m_busSend, &patient, false))
        return;
    // A patient switch waits for cards another client holds off the interface thread.
    for (CardRow &card : ReadWaiting(this, m_busSend, [&] { return CardData::OfPatient(m_busSend, patient.id); })) {
        const int row = FillRow(FindRow(card->GetId()), *card);
        m_grid->SetFocusCell(row, kCardViewCode);
    }
    m_grid->Refresh();
}

void CView1::OnSelectRow(int row)
{
    // Selection notices can name the header or a row outside the grid, and neither has a card.
    if (row < 1 || row >= m_grid->GetRowCount())
        return;
    // The byte array must live until the message is sent, because only a pointer to its data is
    // passed.
    const QByteArray patient = m_grid->GetCellName(row, kPlan).toUtf8();
    if (patient.isEmpty())
        return;
    // Works for a patient notice that comes back while BusSend is still running; the flag is
    // raised again right after the call.
    FollowPatient() = false;
    BusSend<PM_PATIENT_SELECT>(m_busSend, patient.constData(), 0);
    FollowPatient() = true;
}

QString CView1::SelectedCard() const
{
    // An empty result means that no card row has the focus. Callers that need a card test for it,
    // while OnOperation hands it to the dialog as it is.
    const int row = m_grid->FocusRow();
    return row >= 1 && row < m_grid->GetRowCount() ? m_grid->GetCellName(row, kCardViewCode) : QString();
}

void CView1::OnOperation(int opType)
{
    // An operation type not named here is checked against the right to consume.
    const int right = opType == CARD_OP_RECHARGE        ? TessimorMenu::kRightRecharge
                      : opType == CARD_OP_REFUND        ? TessimorMenu::kRightRefund
                      : opType == CARD_OP_CANCEL        ? TessimorMenu::kRightCancel
                      : opType == CARD_OP_POINTS_EXCHANGE ? TessimorMenu::kRightPointsExchange
                                                          : TessimorMenu::kRightConsume;
    if (!CheckRight(m_busSend, right, true))
        return;
    CDlgOper dialog(m_busSend, m_cache, opType, SelectedCard(), this);
    dialog.Run();
}

void CView1::OnOpenCard()
{
    if (!CheckRight(m_busSend, TessimorMenu::kRightOpen, true))
        return;
    CDlgStart dialog(m_busSend, m_cache, this);
    dialog.Run();
}

void CView1::OnEditCard()
{
    if (!CheckRight(m_busSend, TessimorMenu::kRightEdit, true))
        return;
    const QString card = SelectedCard();
    if (card.isEmpty()) {
        ShowMessageBox(QStringLiteral("请选中要修改的会员卡！"), QString());
        return;
    }
    CDlgStart dialog(m_busSend, m_cache, card, this);
    dialog.Run();
}

void CView1::OnShowDiscounts()
{
    const int row = m_grid->FocusRow();
    if (row < 1 || row >= m_grid->GetRowCount())
        return;
    // Everything the dialog gets about the card comes from the focused row, without another
    // database read. The plan id is the hidden name of the holder cell, the plan name the text of
    // the type cell.
    CARD_CONTEXT context;
    context.plan = m_grid->GetCellName(row, kHolder);
    context.planName = m_grid->GetItemText(row, kPlan);
    context.card = m_grid->GetCellName(row, kCardViewCode);
    context.cardCode = m_grid->GetItemText(row, kCardViewCode);
    CDlgDiscountInfo dialog(m_busSend, m_cache, context, this);
    dialog.Run();
}

void CView1::OnPlans()
{
    if (!CheckRight(m_busSend, TessimorMenu::kRightPlans, true))
        return;
    CDlgDiscount dialog(m_busSend, m_cache, this);
    dialog.Run();
}

void CView1::OnOperationLog(const QString &cardId)
{
    if (!CheckRight(m_busSend, TessimorMenu::kRightOperationLog, true))
        return;
    CDlgQuery dialog(m_busSend, m_cache, cardId, this);
    dialog.Run();
    // The reload replaces whatever the list held, search results and added patient cards included,
    // by the recently used cards.
    if (dialog.CardDataChanged())
        LoadRecent();
}

void CView1::OnBatchOpen()
{
    if (!CheckRight(m_busSend, TessimorMenu::kRightBatchOpen, true))
        return;
    CDlgBatchStart dialog(m_busSend, m_cache, this);
    dialog.Run();
}

void CView1::OnAdvancedSearch()
{
    CDlgQueryCondition dialog(m_busSend, m_cache, this);
    // A cancelled search keeps the present list and its status text.
    if (dialog.Run() != QDialog::Accepted)
        return;
    m_grid->DeleteNonFixedRows();
    m_status->setText(QStringLiteral("根据【高级查询】所得结果："));
    ShowList(CardData::Search(m_busSend, dialog.Search()));
}

void CView1::OnDelete()
{
    if (!CheckRight(m_busSend, TessimorMenu::kRightCancel, true))
        return;
    const int row = m_grid->FocusRow();
    const QString cardId = SelectedCard();
    if (cardId.isEmpty()) {
        ShowMessageBox(QStringLiteral("请选中要删除的会员卡！"), QString());
        return;
    }
    // The state is read again from the database, since the row may be older than a change made
    // elsewhere. A card that is gone is refused like one that is not cancelled.
    CardRow card = CardData::ById(m_busSend, cardId);
    if (!card || card->GetState() != 2) {
        ShowMessageBox(QStringLiteral("不能删除未注销的会员卡！"), QString());
        return;
    }
    if (ShowMessageBox(QStringLiteral("确定要删除的会员卡: %1 吗？").arg(m_grid->GetItemText(row, kCardViewCode)),
                       QStringLiteral("提示"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
        != QMessageBox::Yes)
        return;
    // Takes the texts from the row as shown, so the note can be built before the card is deleted.
    auto text = [this, row](int col) { return m_grid->GetItemText(row, col); };
    const QString note =
        QStringLiteral("删除会员：卡号：%1, 会员类型：%2, 持卡人：%3,累积消费：%4,积分：%5,当前余额：%6,当前赠金：%7,开卡时间：%8")
            .arg(text(kCardViewCode), text(kPlan), text(kHolder), text(kConsumed), text(kPoints), text(kBalance),
                 text(kCardViewBonus), text(kCardViewStart));
    QString section;
    // Passed into DeleteCancelled, which calls it with its own recordset, so the log entry goes
    // through that recordset. It holds references to locals of this method.
    const auto logLine = [&](IDbRecordset *rs) {
        return CardOperation::Log(m_busSend, "删除", "会员", cardId, note, NET_CARD_DELETED, rs);
    };
    // The list stays painted while the deletion waits for the card row.
    CSaveWait wait(this, m_busSend);
    const CardData::DeleteResult deleted = wait.RunFor<CardData::DeleteResult>(
        [&] { return CardData::DeleteCancelled(m_busSend, cardId, &section, logLine); },
        {CardData::DeleteResult::Failed, CardData::DeleteResult::NoConnection});
    // Any other result stops here, so no workstation is told of a deletion that did not happen.
    // Trouble with the server has its own text.
    if (deleted != CardData::DeleteResult::Deleted) {
        ShowMessageBox(wait.ServerTrouble() ? wait.FailureText() : QStringLiteral("删除会员卡失败！"), QString());
        return;
    }
    // The record only points into this array, which therefore has to stay alive until the send
    // returns. The section was filled in during the deletion.
    const QByteArray data = CardOperation::TwoIdData(cardId, section);
    NET_RECORD record{NET_CARD_DELETED, data.constData(), uint32_t(data.size())};
    BusSend<PM_NET_SEND>(m_busSend, &record, 0);
}

// The flags give three ways: append without looking for a row, update or append, and update only.
// A card that cannot be read changes nothing.
void CView1::RefreshCard(const QString &cardId, bool appendWhenMissing, bool appendAlways)
{
    CardRow card = CardData::ById(m_busSend, cardId);
    if (!card)
        return;
    const int row = appendAlways ? -1 : FindRow(cardId);
    if (row < 1 && !appendWhenMissing && !appendAlways)
        return;
    FillRow(row, *card);
    m_grid->Refresh();
}

void CView1::OnNetRecord(const NET_RECORD &record, bool)
{
    const char *data = static_cast<const char *>(record.data);
    const uint32_t len = data ? record.len : 0;
    // The payload need not end in a zero byte, so the length is bounded by both the record and the
    // id field. Null data counts as length 0 and gives an empty id.
    const QString first = QString::fromUtf8(data, int(qstrnlen(data, std::min(len, NET_ID_FIELD_SIZE))));
    switch (record.flags & NET_EVENT_MASK) {
    case NET_CARD_ADDED:
        RefreshCard(QString::fromUtf8(data, int(qstrnlen(data, len))), true, true);
        break;
    case NET_CARD_CHANGED:
        RefreshCard(QString::fromUtf8(data, int(qstrnlen(data, len))), true, false);
        break;
    case NET_CARD_DELETED:
        // The payload starts with the card id in a fixed field, as OnDelete sends it. A card not
        // listed here is ignored.
        if (const int row = FindRow(first); row >= 1) {
            m_grid->DeleteRow(row);
            m_grid->Refresh();
        }
        break;
    case NET_CARD_OPERATION_ADDED:
        // The card id is the second part, after a fixed field, so a payload no longer than that
        // field names no card.
        if (len > NET_ID_FIELD_SIZE) {
            const QString card = QString::fromUtf8(data + NET_ID_FIELD_SIZE, int(len - NET_ID_FIELD_SIZE));
            // RefreshCard reads the database before it looks for the row. Checking first saves
            // that read for operations on cards not shown here.
            if (!card.isEmpty() && FindRow(card) >= 1)
                RefreshCard(card, false, false);
        }
        break;
    default:
        break;
    }
}
