/*
 * Fills a grid with the receipts that match the filter controls and keeps its heading, rows and
 * sums in step. Query turns the controls into a filter, reads the receipts with their texts, has
 * the lookup fetch missing patient names, and passes both to FillRows, which writes the rows and
 * ends with WriteSums. The payment methods gathered in the constructor decide the number of
 * columns, so heading, query and amounts must all use that one list. Subtotal rows carry a mark in
 * their item data that the summing and the row click both test. The export builds its own filter
 * from the same controls and does not use the grid's rows.
 */
#include "cdlg_charge_log.h"

#include "chargelogexport.h"
#include "chargeloglookup.h"
#include "chargemodule.h"

#include "checkright.h"
#include "formatamount.h"
#include "gridctrl.h"
#include "hostnow.h"
#include "listdate.h"
#include "listgrid.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "statisticscope.h"
#include "workername.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

using namespace ChargeLogQueries;

namespace {

constexpr int kChargeLogItemsWidth = 260;
const QColor kChargeLogDueColour(255, 255, 200);
// Background of a paid receipt whose payment differs from what was due.
const QColor kChargeLogOffColour(255, 210, 255);
const QColor kChargeLogUnpaidColour(172, 214, 255);
const QColor kChargeLogSubtotalColour(156, 225, 245);
// A text colour, so a refund row can keep the unpaid or differing background beneath it.
const QColor kChargeLogRefundText(255, 0, 0);
constexpr unsigned kChargeLogAmountFormat = GridFormat::Right | GridFormat::VCenter | GridFormat::SingleLine;

struct ChargeLogHeaderColumn {
    const char *header;
    int width;
};
// These twelve columns take 0 to 11, the due group 12 to 14 and the fixed paid headings 15 to 19,
// with the payment methods after them. LastAmountColumn and the literal columns 9, 12 and 15 used
// further down depend on these counts, so a column added here shifts them all.
const ChargeLogHeaderColumn kChargeLogLeadColumns[] = {
    {"No.", 45},      {"门店", 80},      {"医生", 60},     {"病历号", 60},   {"患者", 60},     {"手机电话", 100},
    {"票据号", 90},   {"划价日期", 85},  {"收费日期", 85}, {"本单总额", 70}, {"本单优惠", 70}, {"本单欠费", 70}};
const char *const kChargeLogDueHeaders[] = {"合计", "本单应收", "补缴欠费"};
const char *const kChargeLogPaidHeaders[] = {"合计", "现 金", "银行卡", "会员卡本金", "会员卡赠金"};
const ChargeLogHeaderColumn kChargeLogTailColumns[] = {
    {"治疗项目", kChargeLogItemsWidth}, {"备注", 90}, {"折扣原因", 90}, {"会员卡卡号", 90}};

} // namespace

// Each entry joins the label shown in the heading, the staff bit and the receipt column the query
// compares. StaffIdOf must map the same bit to the same receipt field, or the name shown would not
// match the staff filtered on.
const CStaffKindChoice::Kind CDlg_Charge_Log::kStaffKinds[4] = {{"医生", WORKER_SORT_DOCTOR, "Server"},
                                                                    {"收款员", WORKER_SORT_CASHIER, "Receiver"},
                                                                    {"助理医生", WORKER_SORT_ASSISTANT_DOCTOR, "assist_server"},
                                                                    {"护士", WORKER_SORT_NURSE, "Business"}};

CDlg_Charge_Log::CDlg_Charge_Log(CChargeModule &module)
    : CChargeStatWindow(module, QStringLiteral("收费日志"))
{
    int32_t headOffice = 0;
    BusSend<PM_HOST_IS_HEAD_OFFICE>(m_busSend, 0, &headOffice);
    m_headOffice = headOffice != 0;
    // Disabled methods are left out once, here. The list then stays fixed for the window's life,
    // which keeps the heading, the selected columns and the amounts of a receipt in the same
    // order.
    for (const PAY_METHOD &method : m_module.Cache().GetPaymentMethods(false))
        if (method.enabled)
            m_methods.append(method);

    auto *dateKind = AddControl(2215, new QComboBox(this));
    dateKind->addItems({QStringLiteral("收费日期"), QStringLiteral("划价日期")});
    const QDate today = HostNow(m_busSend).date();
    // When the user is held to today, both date boxes show today and cannot be changed.
    const bool todayOnly = StatisticScope::TodayOnly(m_busSend);
    for (QDateEdit *date : {AddDate(1185, QString()), AddDate(1186, QStringLiteral("到"))}) {
        date->setDate(today);
        date->setEnabled(!todayOnly);
    }
    auto *kinds = AddControl(1062, new QComboBox(this));
    auto *staff = AddControl(2023, new QComboBox(this));
    staff->setMinimumContentsLength(8);
    auto *pick = AddButton(3057, QStringLiteral("选"));
    m_staff = std::make_unique<CStaffKindChoice>(m_busSend, m_module.Parameters(), kStaffKinds, kinds, staff, pick);
    connect(pick, &QPushButton::clicked, this, [this] { m_staff->Pick(); });
    if (m_staff->OwnOnly())
        staff->setCurrentIndex(-1);
    // The branch box is made only at the head office, which is why Filter passes m_headOffice
    // along with the control.
    if (m_headOffice)
        StatisticScope::FillBranchList(m_busSend, AddControl(2041, new QComboBox(this), QStringLiteral("门店")));
    connect(AddButton(2025, QStringLiteral("查 询")), &QPushButton::clicked, this, &CDlg_Charge_Log::Query);
    connect(AddButton(1004, QStringLiteral("导出Excel")), &QPushButton::clicked, this, [this] { ExportExcel(); });
    connect(AddButton(1143, QStringLiteral("打印")), &QPushButton::clicked, this, [this] { PrintGrid(); });
    EndFilterRow();
    // The heading needs m_methods, and OnStaffKindChanged needs both the heading and m_staff, so
    // those come first.
    BuildHeader();
    connect(m_grid, &CGridCtrl::notify, this, &CDlg_Charge_Log::OnGridNotify);
    connect(kinds, &QComboBox::currentIndexChanged, this, &CDlg_Charge_Log::OnStaffKindChanged);
    // Called once by hand, as the choice already in the box sends no signal to a slot connected
    // only now. It puts the kind's label in column 2 and fills the staff box.
    OnStaffKindChanged();
    resize(1200, 600);
}

void CDlg_Charge_Log::BuildHeader()
{
    // With two payment methods the last amount column is 21 and the four tail columns end at 25,
    // which makes 26 columns.
    const int last = LastAmountColumn() + int(std::size(kChargeLogTailColumns));
    m_grid->SetColumnCount(last + 1);
    m_grid->SetRowCount(2);
    m_grid->SetFixedRowCount(2);
    const auto headerCell = [this](int row, int col, const QString &text) {
        m_grid->SetItemText(row, col, text);
        m_grid->SetItemFormat(row, col, ListGrid::kHeaderFormat);
    };
    int col = 0;
    for (const ChargeLogHeaderColumn &column : kChargeLogLeadColumns) {
        headerCell(0, col, QString::fromUtf8(column.header));
        // Away from the head office the branch column is kept at width 0 instead of being left
        // out, so column numbers are the same in both cases.
        m_grid->SetColumnWidth(col, col == 1 && !m_headOffice ? 0 : column.width);
        // The last two arguments count the extra rows and columns merged: 1, 0 joins the cell with
        // the one below it, while the group headings use 0, n to reach n columns to the right.
        m_grid->SetCellCombine(0, col++, 1, 0);
    }
    headerCell(0, col, QStringLiteral("本单费用"));
    m_grid->SetCellCombine(0, col, 0, int(std::size(kChargeLogDueHeaders)) - 1);
    for (const char *header : kChargeLogDueHeaders) {
        headerCell(1, col, QString::fromUtf8(header));
        m_grid->SetColumnWidth(col++, 70);
    }
    headerCell(0, col, QStringLiteral("本单实收"));
    // The column is 15 at this point, so the group spans the five fixed paid headings and one more
    // column for each payment method.
    m_grid->SetCellCombine(0, col, 0, LastAmountColumn() - col);
    QStringList paid;
    for (const char *header : kChargeLogPaidHeaders)
        paid << QString::fromUtf8(header);
    for (const PAY_METHOD &method : m_methods)
        paid << method.name;
    for (const QString &header : paid) {
        headerCell(1, col, header);
        m_grid->SetColumnWidth(col++, 70);
    }
    for (const ChargeLogHeaderColumn &column : kChargeLogTailColumns) {
        headerCell(0, col, QString::fromUtf8(column.header));
        m_grid->SetColumnWidth(col, column.width);
        m_grid->SetCellCombine(0, col++, 1, 0);
    }
    m_grid->Refresh();
}

void CDlg_Charge_Log::OnStaffKindChanged()
{
    const CStaffKindChoice::Kind *kind = m_staff->ChosenKind();
    if (!kind)
        return;
    // Column 2 shows the staff member of the chosen kind, so its heading follows the kind. The
    // rows go because their names belong to the kind chosen before.
    m_grid->SetItemText(0, 2, QString::fromUtf8(kind->label));
    m_grid->DeleteNonFixedRows();
    m_grid->Refresh();
    m_staff->RefillStaff();
}

std::optional<ChargeLogFilter> CDlg_Charge_Log::Filter()
{
    ChargeLogFilter filter;
    ReadDates(1185, 1186, filter.begin, filter.end);
    // The shared date rule is applied to the range after it is read. Query and ExportExcel both
    // come through here, so both work under the same rule.
    StatisticScope::ApplyDateRule(m_busSend, filter.begin, filter.end);
    filter.byPricingDate = static_cast<QComboBox *>(Control(2215))->currentIndex() == 1;
    const CStaffKindChoice::Kind *kind = m_staff->ChosenKind();
    const WORKER_ITEM *worker = nullptr;
    // A true result with worker still null means that no single person was picked. oneStaff then
    // stays false and the query covers the whole staff.
    if (!kind || !m_staff->ChosenWorker(worker)) {
        ShowMessageBox(QStringLiteral("请选择员工"), windowTitle());
        return std::nullopt;
    }
    filter.staffColumn = QString::fromLatin1(kind->column);
    if (worker) {
        filter.oneStaff = true;
        filter.staffId = worker->id;
    }
    // The condition is built on the section column and is appended to the statement as it stands.
    filter.branchCondition = StatisticScope::BranchCondition(
        StatisticScope::Chosen(m_busSend, m_headOffice, static_cast<QComboBox *>(Control(2041))),
        QStringLiteral("section"));
    return filter;
}

void CDlg_Charge_Log::ColourRow(int row, const QColor &colour, bool background)
{
    for (int c = 0; c < m_grid->GetColumnCount(); ++c)
        background ? m_grid->SetItemBkColour(row, c, colour) : m_grid->SetItemFgColour(row, c, colour);
}

void CDlg_Charge_Log::WriteSubtotalRow(int row, const QString &branchName)
{
    // The branch name takes the place of the running number, and the item data is what tells this
    // row from a receipt.
    m_grid->SetItemText(row, 0, branchName);
    m_grid->SetItemText(row, 1, QStringLiteral("小计"));
    m_grid->SetItemData(row, 0, kSubtotalRow);
    ColourRow(row, kChargeLogSubtotalColour, true);
}

QString CDlg_Charge_Log::StaffIdOf(const ChargeLogReceipt &receipt, const CStaffKindChoice::Kind *kind)
{
    // The last branch stands for the assistant doctor, so a fifth kind would show the assistant's
    // name until it gets a case of its own. Without a kind the id is empty.
    return !kind                              ? QString()
           : kind->bit == WORKER_SORT_DOCTOR  ? receipt.server
           : kind->bit == WORKER_SORT_CASHIER ? receipt.receiver
           : kind->bit == WORKER_SORT_NURSE   ? receipt.business
                                              : receipt.assistServer;
}

void CDlg_Charge_Log::WriteReceiptRow(int row, const ChargeLogReceipt &receipt, const ChargeLogTexts &texts,
                                      CChargeLogLookup &lookup, const QString &staffName)
{
    const CChargeLogLookup::Patient &patient = lookup.PatientOf(receipt.client);
    if (m_headOffice)
        m_grid->SetItemText(row, 1, lookup.BranchName(receipt.section));
    m_grid->SetItemText(row, 2, staffName);
    // The patient id travels in the cell name of column 2, where OnGridNotify picks it up when the
    // row is selected.
    m_grid->SetCellName(row, 2, receipt.client);
    m_grid->SetItemText(row, 3, patient.number);
    m_grid->SetItemText(row, 4, patient.name);
    m_grid->SetItemText(row, 5, patient.phones);
    m_grid->SetItemText(row, 6, receipt.fid);
    m_grid->SetItemText(row, 7, ListDate(receipt.date));
    // The first ten characters are the day, as the time of day follows a yyyy-MM-dd date.
    m_grid->SetItemText(row, 8, receipt.operTime.left(10));
    int col = 9;
    // Amounts delivers its values in heading order: the total lands in 9, the due sum in 12, the
    // paid sum in 15 and the first payment method in 20. After the loop col stands on the items
    // column, so the tail needs no offset of its own.
    for (double amount : Amounts(receipt)) {
        m_grid->SetItemText(row, col, FormatAmount(amount));
        m_grid->SetItemFormat(row, col++, kChargeLogAmountFormat);
    }
    m_grid->SetItemText(row, col++, texts.items.value(receipt.id));
    m_grid->SetItemText(row, col++, receipt.note);
    m_grid->SetItemText(row, col++, receipt.plan);
    m_grid->SetItemText(row, col, texts.cards.value(receipt.id));
    // Unpaid is tested first and takes the whole row. Only a paid receipt that matches its due
    // amount gets the two highlighted sum cells.
    if (!receipt.paid) {
        ColourRow(row, kChargeLogUnpaidColour, true);
    } else if (PaidOtherThanDue(receipt)) {
        ColourRow(row, kChargeLogOffColour, true);
    } else {
        m_grid->SetItemBkColour(row, 12, kChargeLogDueColour);
        m_grid->SetItemBkColour(row, 15, kChargeLogDueColour);
    }
    // Set last and on the text alone, so it adds to whichever background was chosen above.
    if (receipt.refund)
        ColourRow(row, kChargeLogRefundText, false);
}

// Branch sums into their "小计" rows, then "合计" over the receipt rows into
// the last row.
void CDlg_Charge_Log::WriteSums()
{
    const int last = LastAmountColumn();
    const int totalRow = m_grid->GetRowCount() - 1;
    // Indexed by grid column to avoid an offset; the entries before column 9 stay unused.
    std::vector<double> branch(size_t(last + 1), 0.0), total(size_t(last + 1), 0.0);
    for (int row = 2; row < totalRow; ++row) {
        const bool subtotal = m_grid->GetItemData(row, 0) == kSubtotalRow;
        for (int col = 9; col <= last; ++col) {
            // A subtotal row prints what has gathered since the previous one and clears it.
            // Receipts of 100 and 50 give 150 here, the next branch starts from 0, and the grand
            // total, fed by receipt rows alone, does not count the 150 twice.
            if (subtotal) {
                m_grid->SetItemText(row, col, FormatAmount(branch[size_t(col)]));
                m_grid->SetItemFormat(row, col, kChargeLogAmountFormat);
                branch[size_t(col)] = 0;
                continue;
            }
            // The value is read back from the cell, so the sums add the figures as displayed. Text
            // that is no number counts as 0.
            const double value = m_grid->GetItemText(row, col).toDouble();
            branch[size_t(col)] += value;
            total[size_t(col)] += value;
        }
    }
    m_grid->SetItemText(totalRow, 0, QStringLiteral("合计"));
    for (int col = 9; col <= last; ++col) {
        m_grid->SetItemText(totalRow, col, FormatAmount(total[size_t(col)]));
        m_grid->SetItemFormat(totalRow, col, kChargeLogAmountFormat);
    }
    m_grid->SetItemBkColour(totalRow, 12, kChargeLogDueColour);
    m_grid->SetItemBkColour(totalRow, 15, kChargeLogDueColour);
}

void CDlg_Charge_Log::Query()
{
    // The old rows go before anything can fail, so rows of an earlier query are not left standing
    // beside new filter settings.
    m_grid->DeleteNonFixedRows();
    CRecordsetLease rs(m_busSend);
    if (!rs) {
        m_grid->Refresh();
        return;
    }
    const std::optional<ChargeLogFilter> filter = Filter();
    if (!filter)
        return;
    ChargeLogRun run;
    ReadChargeLog(rs.Get(), *filter, m_methods, run);
    CChargeLogLookup lookup(m_busSend);
    // This has to come before FillRows, because it empties the patient cache and loads the names
    // that the rows then draw on.
    lookup.ReadUncachedNames(rs.Get(), run.receipts);
    // The rows need only the data in memory and the bus, so the connection is given back before
    // the grid is filled.
    rs = CRecordsetLease();
    FillRows(run, lookup);
}

// Every row is counted first and made at once: a row inserted at a time
// costs the views a relayout each, which grew with the rows.
void CDlg_Charge_Log::FillRows(const ChargeLogRun &run, CChargeLogLookup &lookup)
{
    const QList<ChargeLogReceipt> &receipts = run.receipts;
    const auto branchEnds = [this, &receipts](qsizetype i) {
        // A branch ends at the last receipt or where the next one has another section. This relies
        // on the query's order by section; in another order one branch would get several
        // subtotals.
        return m_headOffice && (i + 1 == receipts.size() || receipts[i + 1].section != receipts[i].section);
    };
    int subtotals = 0;
    for (qsizetype i = 0; i < receipts.size(); ++i)
        subtotals += branchEnds(i) ? 1 : 0;
    // Two heading rows, the receipts, the subtotals and the total: five receipts of two branches
    // make 2 + 5 + 2 + 1 = 10 rows at the head office, and 8 elsewhere.
    m_grid->SetRowCount(2 + int(receipts.size()) + subtotals + 1);

    const WORKER_ITEM *chosen = nullptr;
    m_staff->ChosenWorker(chosen);
    const CStaffKindChoice::Kind *kind = m_staff->ChosenKind();
    int row = 2, number = 0;
    for (qsizetype i = 0; i < receipts.size(); ++i) {
        const ChargeLogReceipt &receipt = receipts[i];
        // The number counts receipts, not grid rows, so it runs on across subtotals.
        m_grid->SetItemText(row, 0, QString::number(++number));
        // With one person chosen, that name serves every row; otherwise the name is looked up from
        // the receipt's id for the chosen kind.
        WriteReceiptRow(row++, receipt, run.texts, lookup,
                        chosen ? chosen->name : lookup.WorkerName(StaffIdOf(receipt, kind)));
        if (branchEnds(i))
            WriteSubtotalRow(row++, lookup.BranchName(receipt.section));
    }
    WriteSums();
    m_grid->Refresh();
}

void CDlg_Charge_Log::OnGridNotify(const NM_GRIDVIEW &nm)
{
    // Heading rows and the total row in the last place name no patient, so selecting them changes
    // nothing.
    if (nm.code != GVN_SELCHANGED || nm.iRow < 2 || nm.iRow >= m_grid->GetRowCount() - 1)
        return;
    if (m_grid->GetItemData(nm.iRow, 0) == kSubtotalRow)
        return;
    const QByteArray patient = m_grid->GetCellName(nm.iRow, 2).toUtf8();
    BusSend<PM_PATIENT_SELECT>(m_busSend, patient.constData(), 0);
}

bool CDlg_Charge_Log::ExportExcel()
{
    // The filter is taken from the controls as they are now, so the workbook can differ from the
    // grid if they were changed after the last query.
    const std::optional<ChargeLogFilter> filter = Filter();
    if (!filter)
        return false;
    return ChargeLogExport::Export(m_busSend, this, *filter, m_methods, m_headOffice);
}
