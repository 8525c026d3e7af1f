// Layout, checks and the run of the batch opening.
#include "cdlgbatchstart.h"

#include "amountvalidator.h"
#include "batchnumbers.h"
#include "cardopening.h"
#include "hostnow.h"
#include "messagebox.h"
#include "plancache.h"
#include "systemtexts.h"
#include "workername.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>

namespace {

// BuildControls names each edit "edit" plus its id and Field looks it up by that name, so an id
// without a built edit makes Field return null.
enum BatchField { kBatchFirst = 2166, kBatchLast = 2167, kBatchPrefix = 2168, kBatchSuffix = 2169, kBatchAmount = 1016,
                  kBatchBonus = 1015, kBatchOpenedAt = 2003, kBatchOperator = 2006, kBatchNote = 1019 };
constexpr int kBatchCardType = 10;
constexpr int kBatchSalesmenMask = 0x20;

void BatchTell(const char *text)
{
    ShowMessageBox(QString::fromUtf8(text), QStringLiteral("提示"));
}

} // namespace

// Hands out a reference to one static function shared by the whole process. Once set, Run calls it
// instead of exec() for each dialog; while it is empty the dialog opens modally.
std::function<int(CDlgBatchStart &)> &CDlgBatchStart::Runner()
{
    static std::function<int(CDlgBatchStart &)> runner;
    return runner;
}

CDlgBatchStart::CDlgBatchStart(PFN_BUS_SEND busSend, CPlanCache &cache, QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
    , m_cache(cache)
{
    setWindowTitle(QStringLiteral("批量开卡"));
    // The controls must exist first, as the loops below fill m_types and m_salesman.
    BuildControls();
    for (const PlanEntry &plan : m_cache.Plans().List(true)) {
        // The plan's id travels as item data and is what OpenRange writes to the card; the name
        // shown serves the log text.
        if (plan->GetType() == kBatchCardType && plan->GetBActive() != 0)
            m_types->addItem(plan->GetCatName(), plan->GetId());
    }
    // Without a card type Run refuses to open, so the salesmen are not even asked for.
    if (m_types->count() > 0) {
        m_types->setCurrentIndex(0);
        WORKER_LIST salesmen;
        BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, kBatchSalesmenMask, &salesmen);
        // The blank entry carries no data: left selected, it gives an empty salesman and the
        // opening row's salesman stays unset.
        m_salesman->addItem(QString());
        for (const WORKER_ITEM &worker : salesmen)
            m_salesman->addItem(worker.name, worker.id);
    }
}

int CDlgBatchStart::Run()
{
    if (m_types->count() == 0) {
        BatchTell("请添加会员类型！");
        return QDialog::Rejected;
    }
    return Runner() ? Runner()(*this) : exec();
}

QLineEdit *CDlgBatchStart::Field(int id) const
{
    // The search is recursive, so it also reaches the number edits, whose parent is the group box
    // and not the dialog.
    return findChild<QLineEdit *>(QStringLiteral("edit%1").arg(id));
}

void CDlgBatchStart::BuildControls()
{
    auto *grid = new QGridLayout(this);
    // Puts the caption in col and the edit in col + 1, and returns the edit so that the caller can
    // preset it.
    const auto edit = [this, grid](int id, const char *caption, int row, int col) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, col);
        auto *field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("edit%1").arg(id));
        grid->addWidget(field, row, col + 1);
        return field;
    };
    auto *numbers = new QGroupBox(QStringLiteral(" 会员卡编号 "), this);
    auto *numberGrid = new QGridLayout(numbers);
    const auto numberEdit = [this, numbers, numberGrid](int id, const char *caption, int row, int col) {
        numberGrid->addWidget(new QLabel(QString::fromUtf8(caption), numbers), row, col);
        auto *field = new QLineEdit(numbers);
        field->setObjectName(QStringLiteral("edit%1").arg(id));
        numberGrid->addWidget(field, row, col + 1);
    };
    numberEdit(kBatchFirst, "编号起始序号", 0, 0);
    numberEdit(kBatchLast, "编号结束序号", 0, 2);
    numberEdit(kBatchPrefix, "编号前缀", 1, 0);
    numberEdit(kBatchSuffix, "编号后缀", 1, 2);
    numberGrid->addWidget(new QLabel(QStringLiteral("编号生成方式：前缀+序号+后缀"), numbers), 2, 0, 1, 4);
    numberGrid->addWidget(new QLabel(QStringLiteral("前缀、后缀若没有可以不填写。"), numbers), 3, 0, 1, 4);
    grid->addWidget(numbers, 0, 0, 1, 4);

    grid->addWidget(new QLabel(QStringLiteral("会员卡类型"), this), 1, 0);
    m_types = new QComboBox(this);
    m_types->setObjectName(QStringLiteral("combo2008"));
    grid->addWidget(m_types, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("业务员"), this), 1, 2);
    m_salesman = new QComboBox(this);
    m_salesman->setObjectName(QStringLiteral("combo2039"));
    grid->addWidget(m_salesman, 1, 3);
    edit(kBatchAmount, "卡内本金", 2, 0)->setText(QStringLiteral("0.00"));
    edit(kBatchBonus, "卡内赠金", 2, 2)->setText(QStringLiteral("0.00"));
    // Attached only now because Field can find the two edits only after they are built and named.
    for (int id : {kBatchAmount, kBatchBonus})
        CAmountValidator::Attach(Field(id), AmountRule::Payment());
    QLineEdit *openedAt = edit(kBatchOpenedAt, "开卡时间", 3, 0);
    openedAt->setReadOnly(true);
    // Read once when the dialog is built. OpenRange takes the time back from this field, so the
    // cards of a run share one opening time however long the run lasts.
    openedAt->setText(HostNow(m_busSend).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    QLineEdit *user = edit(kBatchOperator, "操作员", 3, 2);
    user->setReadOnly(true);
    QString userId;
    BusSend<PM_USER_GET_ID>(m_busSend, 0, &userId);
    user->setText(GetWorkerName(m_busSend, userId));
    m_hasEnd = new QCheckBox(QStringLiteral("有效期限"), this);
    m_hasEnd->setObjectName(QStringLiteral("check2173"));
    grid->addWidget(m_hasEnd, 4, 0);
    // The date starts a year ahead and stays disabled until the box is ticked; OpenRange reads it
    // only then, otherwise the card's end date is empty.
    m_end = new QDateEdit(HostNow(m_busSend).date().addYears(1), this);
    m_end->setObjectName(QStringLiteral("date2174"));
    m_end->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_end->setEnabled(false);
    grid->addWidget(m_end, 4, 1);
    connect(m_hasEnd, &QCheckBox::toggled, m_end, &QDateEdit::setEnabled);
    edit(kBatchNote, "备注", 5, 0);
    auto *run = new QPushButton(QStringLiteral("批量开卡"), this);
    run->setObjectName(QStringLiteral("button1004"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("button2"));
    grid->addWidget(run, 6, 2);
    grid->addWidget(cancel, 6, 3);
    connect(run, &QPushButton::clicked, this, &CDlgBatchStart::OnRun);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Checks from the cheapest to the last question: both numbers present, their order, the amounts,
// then the user's consent. Only a Yes returns true, and nothing has been written by then.
bool CDlgBatchStart::Validate()
{
    const QString first = Field(kBatchFirst)->text().trimmed();
    const QString last = Field(kBatchLast)->text().trimmed();
    if (first.isEmpty()) {
        BatchTell("请填写批量开卡的起始序号！");
        return false;
    }
    if (last.isEmpty()) {
        BatchTell("请填写批量开卡的结束序号！");
        return false;
    }
    // Compared as numbers, not as text, so 0099 to 100 is a valid range. Equal numbers are refused
    // too, so a run covers at least two cards.
    if (BatchNumbers::LeadingNumber(first) >= BatchNumbers::LeadingNumber(last)) {
        BatchTell("结束序号必须大于开始序号！");
        return false;
    }
    for (int id : {kBatchAmount, kBatchBonus}) {
        // This asks whether a value could be read, so 0.00 passes. It must precede the tests below
        // zero: an empty optional compares less than any number and would be reported as a
        // negative amount.
        if (!ParseAmount(Field(id)->text(), AmountRule::Signed())) {
            ShowMessageBox(QString::fromUtf8(SystemText::kWrongAmount), QStringLiteral("提示"));
            Field(id)->setFocus();
            return false;
        }
    }
    if (ParseAmount(Field(kBatchAmount)->text(), AmountRule::Signed()) < 0) {
        BatchTell("卡内本金不能为负数!");
        return false;
    }
    if (ParseAmount(Field(kBatchBonus)->text(), AmountRule::Signed()) < 0) {
        BatchTell("赠送金额不能为负数!");
        return false;
    }
    return ShowMessageBox(QStringLiteral("确定要开始批量开卡吗?\n\n注意：整个过程将根据您开卡数量耗费一定时间，请耐心等待！"),
                          QStringLiteral("提示"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
           == QMessageBox::Yes;
}

void CDlgBatchStart::OnRun()
{
    if (!Validate())
        return;
    // The dialog stays open after a run; without the reset a second run would add to the first
    // one's counts and list.
    m_result = Result();
    OpenRange(BatchNumbers::LeadingNumber(Field(kBatchFirst)->text()), BatchNumbers::LeadingNumber(Field(kBatchLast)->text()));
    // The range holds at least two cards, so no count and no stop means that the first card
    // already found no connection. If the connection goes later, the summary below gives the
    // counts reached.
    if (m_result.opened == 0 && m_result.failed == 0 && !m_result.stopped) {
        BatchTell("数据连接未得到，批量开卡失败！");
        return;
    }
    // The failed numbers go in last because chained arg() calls scan the text again: a "%1" typed
    // into a prefix would otherwise be taken for a placeholder.
    QString text = QStringLiteral("批量开卡执行完成！成功 %1 张，失败 %2 张。\n\n失败的卡号为：%3")
                       .arg(m_result.opened)
                       .arg(m_result.failed)
                       .arg(m_result.failedNumbers);
    if (m_result.stopped)
        text += QStringLiteral("\n\n批量开卡已被中止。");
    ShowMessageBox(text, QStringLiteral("提示"));
}

// Fills the fields common to all cards once and changes only the number in the loop. Each card is
// stored in a transaction of its own, so those already opened remain when the run stops or a later
// card fails.
void CDlgBatchStart::OpenRange(qint64 first, qint64 last)
{
    CardOpening::Card card;
    card.planId = m_types->currentData().toString();
    card.planName = m_types->currentText();
    card.amount = ParseAmount(Field(kBatchAmount)->text(), AmountRule::Signed()).value_or(0);
    card.bonus = ParseAmount(Field(kBatchBonus)->text(), AmountRule::Signed()).value_or(0);
    card.note = Field(kBatchNote)->text();
    card.saleman = m_salesman->currentData().toString();
    if (m_hasEnd->isChecked())
        card.endDate = m_end->date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString now = Field(kBatchOpenedAt)->text();
    const QString firstTyped = Field(kBatchFirst)->text();
    // A range has no bound: the run shows how far it came and stops on request after the current card.
    const qint64 total = last - first + 1;
    // The bar counts in int, so the total and the progress value are both capped at INT_MAX.
    QProgressDialog progress(QStringLiteral("正在批量开卡……"), QStringLiteral("中止"), 0, int(std::min<qint64>(total, INT_MAX)), this);
    progress.setObjectName(QStringLiteral("batchProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    for (qint64 running = first; running <= last; ++running) {
        // Asked before a card is begun, so a stop never interrupts a write. The click arrives
        // while setValue below processes events, which a modal progress dialog does.
        if (progress.wasCanceled()) {
            m_result.stopped = true;
            break;
        }
        // With prefix A, first number 0001 and suffix -X, the second card is A0002-X.
        card.code = BatchNumbers::Number(Field(kBatchPrefix)->text(), firstTyped, running, Field(kBatchSuffix)->text());
        const CardOpening::Outcome outcome = CardOpening::OpenInBatch(m_busSend, card, now);
        // Without a connection the next cards would fare the same, so the loop ends and this card
        // is not counted as failed. Other refusals, such as a number already taken, are counted
        // and listed, and the run goes on.
        if (outcome.result == CardOpening::Result::NoConnection)
            break;
        if (outcome.result == CardOpening::Result::Done) {
            ++m_result.opened;
        } else {
            ++m_result.failed;
            m_result.failedNumbers += card.code + QLatin1Char(';');
        }
        // Counts finished cards: for 1 to 10 the value is 1 after the first card and 10 after the
        // last, which equals the maximum and lets the dialog close itself.
        progress.setValue(int(std::min<qint64>(running - first + 1, INT_MAX)));
    }
}
