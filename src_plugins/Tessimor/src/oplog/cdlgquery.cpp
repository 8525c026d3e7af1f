// Layout, query and commands of the card operation log.
#include "cdlgquery.h"

#include "cardlog.h"
#include "cardonlinerefresh.h"
#include "cardoperation.h"
#include "cardvoucher.h"
#include "chainbranches.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "hostnow.h"
#include "listgrid.h"
#include "messagebox.h"
#include "savewait.h"
#include "systemtexts.h"
#include "workername.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>

namespace {

// The order must match kLogColumns, whose 16 entries end with kLogBank. kLogFirstMethod is
// therefore the first column after them, where the enabled payment methods begin; the branch
// column follows the last method.
enum LogColumn {
    kLogCode, kLogHolder, kLogDate, kLogPatient, kLogRecordNo, kLogReceiptId, kLogReceiptNo, kLogType,
    kLogFee, kLogBonus, kLogPoints, kLogReceiver, kLogSaleman, kLogNote, kLogCash, kLogBank, kLogFirstMethod
};

const ListGridColumn kLogColumns[] = {{"卡号", 100},      {"持卡人", 65},     {"操作时间", 130},  {"使用患者", 65},
                                      {"病历号", 65},      {"收费票据id", 65}, {"收费票据号", 65}, {"操作类型", 70},
                                      {"操作金额", 70},    {"操作赠金", 70},   {"操作积分", 65},   {"操作人", 65},
                                      {"业务员", 65},      {"备注", 130},      {"现金支付", 65},   {"银行卡支付", 72}};

// The numbers go into Filter::opType unchanged, so they have to be the stored operation types,
// apart from 0 for all and the combined opening or recharge.
const struct {
    const char *text;
    int type;
} kLogTypes[] = {{"全部", 0},     {"开卡", 1},     {"充值", 2},     {"开卡或充值", CardLogRules::kOpenOrRecharge},
                 {"消费", 3},     {"积分兑换", 7}, {"添加积分", 8}, {"注销", 4},
                 {"作废补款", 9}, {"退款", 10},    {"其它", 11}};

constexpr unsigned kLogAmountFormat = GridFormat::Right | GridFormat::VCenter | GridFormat::SingleLine;
const QColor kAbnormalColour(255, 210, 255);
// Kept as item data in the card number cell of a coloured row; OnDeleteAbnormal goes by this mark
// and not by the colour.
constexpr intptr_t kAbnormalMark = 1;
const char kLogHintText[] = "输入卡号表示只查询该卡号的操作记录！";
const char kLogNoRow[] = "请选择一行记录！";

QString LogMoney(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

// The static sits inside the function so that it exists at the first call, however early that
// comes. When a runner is set, Run hands it the dialog in place of exec.
std::function<int(CDlgQuery &)> &CDlgQuery::Runner()
{
    static std::function<int(CDlgQuery &)> runner;
    return runner;
}

// Open comes last because it may query at once and start a refresh: by then the controls, the grid
// and m_refresh must exist.
CDlgQuery::CDlgQuery(PFN_BUS_SEND busSend, CPlanCache &cache, const QString &cardId, QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
    , m_cache(cache)
    , m_cardId(cardId)
    , m_mgr(std::make_unique<CGridMgr>())
{
    setWindowTitle(QStringLiteral("查看操作记录"));
    BuildControls();
    BuildGrid();
    CCardOnlineRefresh::Hooks hooks;
    // The forced refresh stays locked while one is under way.
    hooks.busy = [this](bool busy) { m_forceSync->setEnabled(!busy); };
    hooks.status = [this](const QString &text) { m_hint->setText(text); };
    // Hooks this dialog has no use for get an empty body, since calling an unset std::function
    // throws.
    hooks.reloaded = [](CardRow) {};
    hooks.timedOut = [] {};
    // Rows that came in from the head office show up through a full new query.
    hooks.finished = [this] { Query(); };
    hooks.passwordCleared = [] {};
    // A forced refresh drops the other branches' rows only once the head
    // office has answered: a time-out leaves them all.
    hooks.beforeOperations = [this] {
        if (m_forced)
            CardLog::DropOtherBranchRows(m_busSend, m_cardId);
        // The flag serves one refresh: the next one drops nothing unless it is forced again.
        m_forced = false;
    };
    m_refresh = new CCardOnlineRefresh(busSend, cache, std::move(hooks), this);
    resize(1200, 560);
    Open();
}

// The grid goes before the manager it works with.
CDlgQuery::~CDlgQuery()
{
    delete m_grid;
}

int CDlgQuery::Run()
{
    return Runner() ? Runner()(*this) : exec();
}

// Places the controls at fixed positions. The branch choice, the deletion and the forced refresh
// start hidden and the card update starts disabled; Open and Query release them where they apply.
void CDlgQuery::BuildControls()
{
    const auto button = [this](int id, const char *text, int x, int y, int width) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QStringLiteral("button%1").arg(id));
        b->setGeometry(x, y, width, 24);
        return b;
    };
    const auto label = [this](const char *text, int x, int y, int width) {
        auto *l = new QLabel(QString::fromUtf8(text), this);
        l->setGeometry(x, y, width, 22);
        return l;
    };
    m_byDate = new QRadioButton(QStringLiteral("操作日期从"), this);
    m_byDate->setObjectName(QStringLiteral("radio2073"));
    m_byDate->setGeometry(10, 6, 95, 22);
    m_from = new QDateEdit(this);
    m_from->setObjectName(QStringLiteral("date2047"));
    m_from->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_from->setGeometry(105, 6, 100, 22);
    label("到", 210, 6, 20);
    m_to = new QDateEdit(this);
    m_to->setObjectName(QStringLiteral("date2056"));
    m_to->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_to->setGeometry(230, 6, 100, 22);
    m_anyDate = new QRadioButton(QStringLiteral("不限操作日期"), this);
    m_anyDate->setObjectName(QStringLiteral("radio2074"));
    m_anyDate->setGeometry(340, 6, 110, 22);
    label("操作类型", 460, 6, 60);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("combo2039"));
    m_type->setGeometry(520, 6, 110, 22);
    label("卡号", 640, 6, 30);
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("edit2042"));
    m_code->setGeometry(672, 6, 120, 22);
    // Enter in the card number field first emits returnPressed, which cleans the text, and then
    // reaches the dialog and presses this default button. The query therefore reads the cleaned
    // number.
    QPushButton *query = button(1004, "查 询", 800, 5, 70);
    query->setDefault(true);
    m_hint = label(kLogHintText, 10, 32, 330);
    m_hint->setObjectName(QStringLiteral("static2146"));
    m_branchLabel = label("门店", 340, 32, 30);
    m_branchLabel->setObjectName(QStringLiteral("static2177"));
    m_branch = new QComboBox(this);
    m_branch->setObjectName(QStringLiteral("combo2041"));
    m_branch->setGeometry(372, 32, 120, 22);
    QPushButton *print = button(3074, "打 印", 500, 31, 60);
    QPushButton *exportButton = button(2075, "导出报表", 565, 31, 75);
    QPushButton *printReport = button(2076, "打印报表", 645, 31, 75);
    m_update = button(2077, "更新会员卡数据", 725, 31, 110);
    m_deleteAbnormal = button(2164, "删除异常消费", 840, 31, 100);
    m_forceSync = button(2178, "强力同步", 945, 31, 75);
    m_branchLabel->hide();
    m_branch->hide();
    m_deleteAbnormal->hide();
    m_forceSync->hide();
    // AddCardRow enables it when the stored figures differ from the sums.
    m_update->setEnabled(false);

    connect(m_byDate, &QRadioButton::clicked, this, &CDlgQuery::DateModeChanged);
    connect(m_anyDate, &QRadioButton::clicked, this, &CDlgQuery::DateModeChanged);
    connect(m_code, &QLineEdit::returnPressed, this, &CDlgQuery::CleanCardNumber);
    connect(query, &QPushButton::clicked, this, &CDlgQuery::Query);
    connect(print, &QPushButton::clicked, this, &CDlgQuery::OnPrintVoucher);
    connect(exportButton, &QPushButton::clicked, this, &CDlgQuery::ExportReport);
    connect(printReport, &QPushButton::clicked, this, &CDlgQuery::PrintReport);
    connect(m_update, &QPushButton::clicked, this, &CDlgQuery::OnUpdateCard);
    connect(m_deleteAbnormal, &QPushButton::clicked, this, &CDlgQuery::OnDeleteAbnormal);
    connect(m_forceSync, &QPushButton::clicked, this, &CDlgQuery::OnForceSync);
}

// The number of columns depends on the payment methods, so they are fetched before the header is
// sized. It is done once: a method enabled later gets its column when the dialog is opened again.
void CDlgQuery::BuildGrid()
{
    m_grid = new CGridCtrl;
    m_grid->Create(QRect(10, 60, 1000, 400), this, 3100);
    m_grid->setObjectName(QStringLiteral("grid3100"));
    ListGrid::SetLook(m_grid, m_mgr.get());
    m_grid->SetHeaderSort(true);
    m_grid->SetDefCellHeight(22);
    PAY_METHOD_LIST methods;
    BusSend<PM_CHARGE_LIST_PAYMENT_METHODS>(m_busSend, 0, &methods);
    for (const PAY_METHOD *method : methods) {
        // A method whose column the log does not hold gets index -1 and still has a column, filled
        // with 0.00.
        if (method && method->enabled)
            m_payColumns.push_back({method->column, method->name, CardLog::PaymentIndex(method->column)});
    }
    // With three enabled methods the branch column is 16 + 3 = 19 and the header has 20 columns.
    m_sectionColumn = kLogFirstMethod + int(m_payColumns.size());
    ListGrid::SetHeaderSize(m_grid, m_sectionColumn + 1);
    int col = 0;
    for (const ListGridColumn &column : kLogColumns)
        ListGrid::SetHeaderCell(m_grid, col++, column.header, column.width);
    for (const PayColumn &method : m_payColumns) {
        // The header cell keeps the method's column name beside the shown caption.
        m_grid->SetCellName(0, col, method.column);
        ListGrid::SetHeaderCell(m_grid, col++, method.name, 70);
    }
    ListGrid::SetHeaderCell(m_grid, m_sectionColumn, "操作门店", 80);
    m_grid->SetRowHeight(0, 25);
}

void CDlgQuery::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // QRect takes the two corners inclusively: at a width of 1200 the grid runs from 10 to 1189,
    // which leaves 10 pixels on both sides.
    m_grid->setGeometry(QRect(QPoint(10, 60), QPoint(width() - 11, height() - 11)));
}

// Sets the starting filter and runs the first query when the log belongs to one card. Without a
// card the list stays empty until the user asks, since the filter may cover many cards.
void CDlgQuery::Open()
{
    // The day comes from the host, not from this computer's clock. On 17 May the range becomes 1
    // to 17 May.
    const QDate today = HostNow(m_busSend).date();
    m_to->setDate(today);
    m_from->setDate(QDate(today.year(), today.month(), 1));
    (m_cardId.isEmpty() ? m_byDate : m_anyDate)->setChecked(true);
    // Checking a radio button by code does not emit clicked, so the date fields have to be brought
    // in line here.
    DateModeChanged();
    for (const auto &type : kLogTypes)
        m_type->addItem(QString::fromUtf8(type.text), type.type);
    m_type->setCurrentIndex(0);
    int32_t head = 0;
    BusSend<PM_SETTING_IS_HEAD_OFFICE>(m_busSend, 0, &head);
    m_headOffice = head == 1;
    if (!m_cardId.isEmpty()) {
        // Query ignores the number field while it is disabled, so the card id decides.
        m_code->setEnabled(false);
        // The rows at hand are shown first; the refresh below ends in a second query through the
        // finished hook.
        Query();
        if (CCardOnlineRefresh::HasHeadOffice(m_busSend)) {
            m_forceSync->show();
            m_refresh->RefreshLog(m_cardId);
        }
    } else if (m_headOffice) {
        m_branchLabel->show();
        m_branch->show();
        // The branch list is filled at the head office alone. Elsewhere it stays empty and Query
        // passes an empty branch, which BranchCondition does not look at there.
        ChainBranches::FillList(m_busSend, m_branch);
    }
}

void CDlgQuery::DateModeChanged()
{
    const bool byDate = m_byDate->isChecked();
    m_from->setEnabled(byDate);
    m_to->setEnabled(byDate);
}

// A card reader that types like a keyboard wraps the number in sentinels.
void CDlgQuery::CleanCardNumber()
{
    QString text = m_code->text();
    // Full-width semicolon and question mark are removed and a full-width equals sign becomes a
    // plain one; the next line removes the plain sentinels. ";12345?" becomes "12345".
    text.remove(QChar(0xFF1B)).remove(QChar(0xFF1F)).replace(QChar(0xFF1D), QLatin1Char('='));
    text.remove(QLatin1Char('?')).remove(QLatin1Char(';'));
    m_code->setText(text);
}

// Gives the name or the record number of a patient, asking the host once per id and query. The
// results share m_names with workers and branches, so the prefixes "p:", "n:", "w:" and "s:" keep
// equal ids of different kinds apart.
QString CDlgQuery::PatientText(const QString &patientId, bool number)
{
    if (patientId.isEmpty())
        return QString();
    const QString key = (number ? QStringLiteral("n:") : QStringLiteral("p:")) + patientId;
    auto found = m_names.constFind(key);
    if (found != m_names.constEnd())
        return *found;
    // Held in a variable because the bus call gets a pointer into it.
    const QByteArray id = patientId.toUtf8();
    QString text;
    if (number)
        BusSend<PM_PATIENT_GET_NUMBER>(m_busSend, id.constData(), &text);
    else
        BusSend<PM_PATIENT_GET_NAME>(m_busSend, id.constData(), &text);
    // An empty answer is kept too, so an id without a name is not asked for again with each row.
    m_names.insert(key, text);
    return text;
}

QString CDlgQuery::WorkerText(const QString &workerId)
{
    if (workerId.isEmpty())
        return QString();
    const QString key = QStringLiteral("w:") + workerId;
    auto found = m_names.constFind(key);
    if (found != m_names.constEnd())
        return *found;
    const QString name = GetWorkerName(m_busSend, workerId);
    m_names.insert(key, name);
    return name;
}

// Writes one operation into a grid row, all but the holder's name, which Query fetches for all
// cards together. Ids that later steps need are stored as cell names: the operation under the card
// number, the card under the holder, the receipt under the date.
void CDlgQuery::FillRow(int row, const CardLog::Row &op)
{
    const auto put = [this, row](int col, const QString &text) { m_grid->SetItemText(row, col, text); };
    const auto amount = [&](int col, double value) {
        // The sign follows the operation type for payments as well: a refund of 50 in cash shows
        // -50.00 in the cash column, and the sum row adds it like that.
        put(col, CardLogRules::SignedAmount(op.opType, value));
        m_grid->SetItemFormat(row, col, kLogAmountFormat);
    };
    put(kLogCode, op.code);
    m_grid->SetCellName(row, kLogCode, op.id);
    m_grid->SetCellName(row, kLogHolder, op.cardId);
    put(kLogDate, op.operDate);
    m_grid->SetCellName(row, kLogDate, op.receipt);
    put(kLogPatient, PatientText(op.patientId, false));
    put(kLogRecordNo, PatientText(op.patientId, true));
    put(kLogReceiptId, op.receipt);
    put(kLogReceiptNo, op.receiptNumber);
    put(kLogType, CardLogRules::TypeName(op.opType));
    amount(kLogFee, op.fee);
    amount(kLogBonus, op.bonus);
    put(kLogPoints, CardLogRules::SignedPoints(op.opType, op.points));
    m_grid->SetItemFormat(row, kLogPoints, kLogAmountFormat);
    put(kLogReceiver, WorkerText(op.receiver));
    put(kLogSaleman, WorkerText(op.saleman));
    put(kLogNote, op.note);
    // The place of a column does not change while the program runs, so it is looked up for the
    // first row and kept.
    static const int cash = CardLog::PaymentIndex(QStringLiteral("cash"));
    static const int bank = CardLog::PaymentIndex(QStringLiteral("bank"));
    // Index -1 marks a column the log does not hold; it must not reach the array.
    const auto payment = [&op](int index) { return index < 0 ? 0.0 : op.payments[std::size_t(index)]; };
    amount(kLogCash, payment(cash));
    amount(kLogBank, payment(bank));
    for (std::size_t i = 0; i < m_payColumns.size(); ++i)
        amount(kLogFirstMethod + int(i), payment(m_payColumns[i].payment));
    // The branch cell stays blank for rows without a section.
    if (!op.section.isEmpty()) {
        const QString key = QStringLiteral("s:") + op.section;
        if (!m_names.contains(key)) {
            const QByteArray id = op.section.toUtf8();
            QString name;
            BusSend<PM_ORG_GET_NAME>(m_busSend, id.constData(), &name);
            m_names.insert(key, name);
        }
        put(m_sectionColumn, m_names.value(key));
    }
}

// Clears the earlier result before reading, so that without a connection neither old rows nor an
// enabled update remain. The order after that matters: operation rows, sum row, card row, then the
// marks, as the later steps count on the rows before them.
void CDlgQuery::Query()
{
    m_update->setEnabled(false);
    m_deleteAbnormal->hide();
    m_grid->DeleteNonFixedRows();
    // Names are looked up afresh with each query, so a changed name shows after querying again.
    m_names.clear();
    m_sums = {};
    m_shownCardId.clear();

    CardLog::Filter filter;
    filter.code = m_code->isEnabled() ? m_code->text().trimmed() : QString();
    filter.cardId = m_cardId;
    filter.opType = m_type->currentData().toInt();
    filter.anyDate = m_anyDate->isChecked();
    filter.from = m_from->date();
    filter.to = m_to->date();
    filter.headOffice = m_headOffice;
    filter.branch = m_branch->currentData().toString();
    std::vector<CardLog::Row> rows;
    if (!CardLog::Query(m_busSend, filter, &rows))
        return;
    const int count = int(rows.size());
    // Each cell asks for a repaint: one at the end is enough.
    m_grid->setUpdatesEnabled(false);
    // Header, operations and sum row: with 3 operations the rows are 0, 1 to 3 and 4. AddCardRow
    // adds row 5 when it is called.
    m_grid->SetRowCount(count + 2);
    QSet<QString> cardIds;
    for (int i = 0; i < count; ++i) {
        const CardLog::Row &op = rows[std::size_t(i)];
        FillRow(i + 1, op);
        // These sums go to Reconcile as the confirmed figures, so they are made by the same Add
        // from the same fields.
        m_sums.Add(op.opType, op.fee, op.bonus, op.points);
        cardIds.insert(op.cardId);
    }
    if (count > 0) {
        // One statement for all cards. A card that was not found leaves its holder cell empty.
        const QHash<QString, QString> holders = CardLog::Holders(m_busSend, QStringList(cardIds.begin(), cardIds.end()));
        for (int row = 1; row <= count; ++row)
            m_grid->SetItemText(row, kLogHolder, holders.value(m_grid->GetCellName(row, kLogHolder)));
    }
    // The stored figures cover everything a card ever did. They can be compared with the sums just
    // when neither type nor date leaves out a row.
    const bool wholeLogOfCard = filter.opType == 0 && filter.anyDate && filter.HasCard();
    // All types over a limited period get a sum row without figures, because part of a card's log
    // does not give its balance. Consumptions alone over the same period are added up.
    AddSumRow(count + 1, filter.opType != 0 || wholeLogOfCard);
    if (wholeLogOfCard)
        AddCardRow(filter.code);
    if (filter.HasCard() && (filter.opType == 0 || filter.opType == CARD_OP_CONSUME))
        MarkAbnormal(count);
    // No return may come between this and the call that stopped the updates, or the grid would
    // stay unpainted.
    m_grid->setUpdatesEnabled(true);
    m_grid->Refresh();
}

void CDlgQuery::AddSumRow(int row, bool withSums)
{
    m_grid->SetItemText(row, kLogCode, QStringLiteral("合计"));
    if (!withSums)
        return;
    // Runs over the amount and payment columns and skips the three text columns among them. The
    // branch column lies past the end.
    for (int col = kLogFee; col < m_sectionColumn; ++col) {
        if (col == kLogReceiver || col == kLogSaleman || col == kLogNote)
            continue;
        double sum = 0;
        // Adds the shown texts, so the row agrees with what can be read above it: "100.00" and
        // "-30.00" give "70.00". An empty points cell counts as 0.
        for (int r = 1; r < row; ++r)
            sum += m_grid->GetItemText(r, col).toDouble();
        m_grid->SetItemText(row, col, QString::number(sum, 'f', col == kLogPoints ? 0 : 2));
        m_grid->SetItemFormat(row, col, kLogAmountFormat);
    }
    // Consumption has no column of its own; it travels as the name of this cell, and OnUpdateCard
    // reads it there for its question.
    m_grid->SetCellName(row, kLogPatient, LogMoney(m_sums.consumption));
}

// Puts the card's stored figures below the sums. When the card cannot be read the row keeps just
// its caption, m_shownCardId stays empty and the update stays disabled.
void CDlgQuery::AddCardRow(const QString &code)
{
    const int sumRow = m_grid->GetRowCount() - 1;
    const int row = sumRow + 1;
    m_grid->SetRowCount(row + 1);
    m_grid->SetItemText(row, kLogCode, QStringLiteral("当前会员卡数据"));
    const std::optional<CardLog::CardFigures> card = CardLog::Card(m_busSend, code, m_cardId);
    if (!card)
        return;
    m_grid->SetItemText(row, kLogFee, LogMoney(card->stored.money));
    m_grid->SetItemText(row, kLogBonus, LogMoney(card->stored.bonus));
    m_grid->SetItemText(row, kLogPoints, QString::number(card->stored.points));
    for (int col : {kLogFee, kLogBonus, kLogPoints})
        m_grid->SetItemFormat(row, col, kLogAmountFormat);
    m_grid->SetCellName(row, kLogCode, card->id);
    m_grid->SetCellName(row, kLogPatient, LogMoney(card->stored.consumption));
    // The id of the card that was read, which matters when the user typed a number: m_cardId is
    // empty then.
    m_shownCardId = card->id;
    // Compared to the cent, so noise from adding does not offer an update.
    if (!m_sums.SameAs(card->stored))
        m_update->setEnabled(true);
}

// Collects the receipts of all rows first and asks for them in one statement, then marks the rows
// whose receipt was not found. The last operation row is passed in so that the sum and card rows
// stay out.
void CDlgQuery::MarkAbnormal(int lastOperationRow)
{
    QSet<QString> receipts;
    for (int row = 1; row <= lastOperationRow; ++row) {
        const QString receipt = m_grid->GetCellName(row, kLogDate);
        if (!receipt.isEmpty())
            receipts.insert(receipt);
    }
    if (receipts.isEmpty())
        return;
    const QSet<QString> existing = CardLog::ExistingReceipts(m_busSend, QStringList(receipts.begin(), receipts.end()));
    for (int row = 1; row <= lastOperationRow; ++row) {
        const QString receipt = m_grid->GetCellName(row, kLogDate);
        // A row that names no receipt has nothing to miss and is not marked.
        if (receipt.isEmpty() || existing.contains(receipt))
            continue;
        m_grid->SetItemData(row, kLogCode, kAbnormalMark);
        for (int col = 0; col < m_grid->GetColumnCount(); ++col)
            m_grid->SetItemBkColour(row, col, kAbnormalColour);
        m_deleteAbnormal->show();
    }
}

// Keeps the commands off the header, which is row 0, and off the sum and card rows, which are
// known by their captions. Those texts must stay the same as in AddSumRow and AddCardRow.
bool CDlgQuery::IsOperationRow(int row) const
{
    const QString first = m_grid->GetItemText(row, kLogCode);
    return row >= 1 && row < m_grid->GetRowCount() && first != QLatin1String("合计")
           && first != QLatin1String("当前会员卡数据");
}

void CDlgQuery::OnUpdateCard()
{
    // The card row is the last one and the sum row stands above it.
    const int cardRow = m_grid->GetRowCount() - 1;
    const int sumRow = cardRow - 1;
    // Goes on only if the last row still carries the id of the card that was read, since the
    // question and the write below take their figures from these two rows.
    if (m_shownCardId.isEmpty() || m_grid->GetCellName(cardRow, kLogCode) != m_shownCardId)
        return;
    const auto sum = [this, sumRow](int col) { return m_grid->GetItemText(sumRow, col); };
    const QString question = QStringLiteral("确实要将当前会员卡的数据更新为合计行数据，即当前余额：%1，当前赠金：%2，积分：%3 ,消费总额：%4吗？")
                                 .arg(sum(kLogFee), sum(kLogBonus), sum(kLogPoints), m_grid->GetCellName(sumRow, kLogPatient));
    if (ShowMessageBox(question, QStringLiteral("提示"), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question)
        == QMessageBox::Cancel)
        return;
    // The number for the log line comes from the first operation; with no operations the sum row
    // is row 1 and the number stays empty.
    const QString code = sumRow > 1 ? m_grid->GetItemText(1, kLogCode) : QString();
    // The log stays painted while the card row waits for the server.
    CardLog::Reconciliation outcome;
    CSaveWait wait(this, m_busSend);
    wait.RunFor<CardLog::Reconciled>(
        [&] {
            // The sums go along as what the user confirmed. Reconcile makes them again under lock
            // and calls the lambda with the figures the card held before.
            outcome = CardLog::Reconcile(m_busSend, m_shownCardId, m_sums, [&](IDbRecordset *rs, const CardLogRules::Sums &before) {
                return CardOperation::Log(
                    m_busSend, "更新", "会员", m_shownCardId,
                    QStringLiteral("会员卡号：%1, 更新前余额：%2,更新前赠金：%3， 更新前积分：%4, 更新后余额：%5, 更新后赠金：%6， 更新后积分：%7")
                        .arg(code, LogMoney(before.money), LogMoney(before.bonus), QString::number(before.points),
                             LogMoney(m_sums.money), LogMoney(m_sums.bonus), QString::number(m_sums.points)),
                    0, rs);
            });
            return outcome.result;
        },
        {CardLog::Reconciled::Failed, CardLog::Reconciled::NoConnection});
    if (outcome.result == CardLog::Reconciled::Moved) {
        ShowMessageBox(QStringLiteral("会员卡已有新的操作，请重新查询！"), QString());
        // Shows the log with the new operation, so that the user can confirm the new sums.
        Query();
        return;
    }
    if (outcome.result != CardLog::Reconciled::Done) {
        ShowMessageBox(wait.FailureText(), QString());
        return;
    }
    m_cardDataChanged = true;
    // Reconcile wrote figures equal to the sums to the cent, so the sum row's texts can be copied
    // without reading the card again. The hidden consumption follows below.
    for (int col : {kLogFee, kLogBonus, kLogPoints})
        m_grid->SetItemText(cardRow, col, sum(col));
    m_grid->SetCellName(cardRow, kLogPatient, m_grid->GetCellName(sumRow, kLogPatient));
    m_update->setEnabled(false);
    m_grid->Refresh();
}

void CDlgQuery::OnDeleteAbnormal()
{
    // Works on the focused row: it has to be an operation and carry the mark from MarkAbnormal.
    // The mark dates from the last query, so DeleteAbnormal has the final say.
    const int row = m_grid->FocusRow();
    if (!IsOperationRow(row)) {
        ShowMessageBox(QString::fromUtf8(kLogNoRow), QString());
        return;
    }
    if (m_grid->GetItemData(row, kLogCode) != kAbnormalMark) {
        ShowMessageBox(QStringLiteral("该操作记录没有异常，无法删除！"), QString());
        return;
    }
    if (ShowMessageBox(QStringLiteral("确定要删除该条异常操作记录吗？"), QStringLiteral("异常操作记录删除提示"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
        != QMessageBox::Yes)
        return;
    // Taken from the cell name that FillRow set, not from the row's position.
    const QString id = m_grid->GetCellName(row, kLogCode);
    // The log stays painted while the deletion waits for the server.
    CSaveWait wait(this, m_busSend);
    const CardLog::Deleted deleted = wait.RunFor<CardLog::Deleted>(
        [&] {
            return CardLog::DeleteAbnormal(m_busSend, id, [&](IDbRecordset *rs) {
                return CardOperation::Log(m_busSend, "删除", "会员", id,
                                          QStringLiteral("删除异常会员卡操作，操作id：%1").arg(id),
                                          NET_CARD_OPERATION_DELETED, rs);
            });
        },
        {CardLog::Deleted::Failed, CardLog::Deleted::NoConnection});
    if (deleted == CardLog::Deleted::NotAbnormal) {
        // Its receipt came meanwhile, or another desk changed the row.
        ShowMessageBox(QStringLiteral("该操作记录没有异常，无法删除！"), QString());
    } else if (deleted == CardLog::Deleted::Failed || deleted == CardLog::Deleted::NoConnection) {
        // After a failure the grid stays as it is, so the same row can be tried again.
        ShowMessageBox(wait.FailureText(), QString());
        return;
    } else {
        // The record holds a pointer into this buffer, so it must live until the send is done.
        const QByteArray data = id.toUtf8();
        NET_RECORD record{NET_CARD_OPERATION_DELETED, data.constData(), uint32_t(data.size())};
        // Sent after the deletion succeeded; the other outcomes have nothing to pass on.
        BusSend<PM_NET_SEND>(m_busSend, &record, 0);
    }
    Query();
}

void CDlgQuery::OnForceSync()
{
    if (m_cardId.isEmpty() || m_refresh->Waiting())
        return;
    // Set before the refresh starts, because the beforeOperations hook reads it once the answer is
    // there. Waiting is tested first, so that a refresh already under way does not turn into a
    // forced one.
    m_forced = true;
    m_refresh->RefreshLog(m_cardId);
}

void CDlgQuery::OnPrintVoucher()
{
    const int row = m_grid->FocusRow();
    if (!IsOperationRow(row)) {
        ShowMessageBox(QString::fromUtf8(kLogNoRow), QString());
        return;
    }
    // Passes the operation's id, so the voucher does not depend on the texts shown in the grid.
    CardVoucher::PrintCardOperation(m_busSend, m_cache, m_grid->GetCellName(row, kLogCode));
}

void CDlgQuery::ExportReport()
{
    m_mgr->ExportToExcel();
}

void CDlgQuery::PrintReport()
{
    m_grid->Print();
}
