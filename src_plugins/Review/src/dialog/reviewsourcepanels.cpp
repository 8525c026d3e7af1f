// See reviewsourcepanels.h. Label cells are pale yellow, section captions
// pale blue and span the grid's width.
#include "reviewsourcepanels.h"

#include "formatamount.h"
#include "gridcellteech.h"
#include "gridctrl.h"
#include "listdate.h"
#include "listgrid.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "tarrow.h"
#include "workername.h"

#include <initializer_list>

namespace ReviewSourcePanels {

namespace {

// Fills the right side of the revisit dialog with the registration, receipt, plan or treatment the
// revisit follows. Each Fill function leases a recordset and reads the head record by id; if there
// is none it returns before touching the control. The grid versions then set the columns, append
// rows from top to bottom through the Panel helpers and refresh at the end. Detail queries run on
// the same lease and replace its rows, so the head's fields must all be read before them.
const QColor kPanelLabelColour(255, 255, 200);
const QColor kPanelSectionColour(200, 204, 255);

// Has to run before any row is added: it empties the grid, and PanelSection takes its width from
// the column count set here.
void PanelColumns(CGridCtrl *grid, std::initializer_list<int> widths)
{
    grid->DeleteAllItems();
    grid->SetColumnCount(int(widths.size()));
    // No fixed header row: captions are ordinary coloured cells, and the first inserted row is row
    // 0.
    grid->SetFixedRowCount(0);
    grid->SetRowCount(0);
    int col = 0;
    for (int width : widths)
        grid->SetColumnWidth(col++, width);
}

void PanelLabel(CGridCtrl *grid, int row, int col, const QString &text, const QColor &colour = kPanelLabelColour)
{
    grid->SetItemText(row, col, text);
    grid->SetItemBkColour(row, col, colour);
    grid->SetItemFormat(row, col, ListGrid::kHeaderFormat);
}

// A new row of label/value pairs; an empty label leaves its pair out.
int PanelRow(CGridCtrl *grid, std::initializer_list<std::pair<const char *, QString>> pairs)
{
    const int row = grid->InsertRow(QString());
    int col = 0;
    for (const auto &[label, value] : pairs) {
        PanelLabel(grid, row, col, QString::fromUtf8(label));
        // Pair n takes columns 2n and 2n+1, so a grid of four columns holds two pairs and one of
        // two columns a single pair.
        grid->SetItemText(row, col + 1, value);
        col += 2;
    }
    // Callers keep the index to merge cells or to fill in values later.
    return row;
}

int PanelSection(CGridCtrl *grid, const char *caption)
{
    const int row = grid->InsertRow(QString());
    PanelLabel(grid, row, 0, QString::fromUtf8(caption), kPanelSectionColour);
    // The last argument counts the columns added to the first: in the receipt's five columns, 4
    // merges columns 0 to 4.
    grid->SetCellCombine(row, 0, 0, grid->GetColumnCount() - 1);
    return row;
}

void PanelLabels(CGridCtrl *grid, std::initializer_list<const char *> labels)
{
    const int row = grid->InsertRow(QString());
    int col = 0;
    for (const char *label : labels)
        PanelLabel(grid, row, col++, QString::fromUtf8(label));
}

QString Amount(CRecordsetLease &rs, const char *column)
{
    // A field that is empty or not a number turns into 0 and is shown as that amount.
    return FormatAmount(rs.Field(column).toDouble());
}

QString Worker(PFN_BUS_SEND busSend, CRecordsetLease &rs, const char *column)
{
    return GetWorkerName(busSend, rs.Field(column));
}

// Queries on the caller's lease, so the receipt's own fields can no longer be read afterwards.
void ReceiptLines(CRecordsetLease &rs, CGridCtrl *grid, const QString &receiptId)
{
    PanelSection(grid, "收费明细");
    PanelLabels(grid, {"名称", "单位", "数量", "总金额", "折后金额"});
    const int found = rs.Query(QStringLiteral("select * from detail where receipt=%1").arg(SqlQuote(receiptId)));
    // A result of zero or below skips the loop and leaves the caption and column labels standing
    // alone.
    for (int i = 0; i < found; ++i) {
        const int row = grid->InsertRow(QString());
        grid->SetItemText(row, 0, rs.Field("name"));
        grid->SetItemText(row, 1, rs.Field("unit"));
        grid->SetItemText(row, 2, rs.Field("quantity"));
        grid->SetItemText(row, 3, Amount(rs, "fee"));
        grid->SetItemText(row, 4, Amount(rs, "discount_fee"));
        // Moves on only after the last field of this row has been read.
        rs->MoveNext();
    }
}

// The charge module owns the plans and names their states.
QString PlanState(PFN_BUS_SEND busSend, int state)
{
    QString name;
    // The bus gets an address, so the number needs a variable of exactly this type that lasts
    // through the call.
    const int32_t asked = state;
    BusSend<PM_CHARGE_GET_PLAN_STATE_NAME>(busSend, &asked, &name);
    return name;
}

// Adds to total and done without resetting them; the caller starts both at 0. Like ReceiptLines it
// takes over the caller's lease.
void PlanItems(CRecordsetLease &rs, CGridCtrl *grid, const QString &planId, double &total, double &done)
{
    PanelSection(grid, "治疗计划明细");
    PanelLabels(grid, {"名称", "牙位", "金额", "完成日期"});
    const int found = rs.Query(QStringLiteral("select * from tp_detail where tplan=%1").arg(SqlQuote(planId)));
    for (int i = 0; i < found; ++i) {
        const int row = grid->InsertRow(QString());
        grid->SetRowHeight(row, 27);
        grid->SetItemText(row, 0, rs.Field("standard"));
        grid->SetCellType<CGridCellTeech>(row, 1);
        grid->SetCellName(row, 1, rs.Field("tooth"));
        grid->SetItemText(row, 1, rs.Field("tooth"));
        const double sum = rs.Field("sum").toDouble();
        grid->SetItemText(row, 2, FormatAmount(sum));
        // The state of an item serves as its completion date: it is shown under "完成日期", and an
        // empty one means not done yet.
        grid->SetItemText(row, 3, rs.Field("state"));
        total += sum;
        // Items of 100 with no state and 200 with one give a total of 300 and 200 done.
        if (!rs.Field("state").isEmpty())
            done += sum;
        rs->MoveNext();
    }
}

} // namespace

void FillReceipt(PFN_BUS_SEND busSend, CGridCtrl *grid, const QString &receiptId)
{
    CRecordsetLease rs(busSend);
    // The lease is tested first, so no query runs without one; a result of zero or below covers
    // both no such receipt and a failed query.
    if (!rs || rs.Query(QStringLiteral("select * from receipt where id=%1").arg(SqlQuote(receiptId))) <= 0)
        return;
    PanelColumns(grid, {140, 50, 50, 100, 100});
    // Lays out a row over the five columns: label in 0, value in 1 and 2 merged, second label in 3
    // and its value in 4.
    auto valueRow = [&](const char *left, const QString &leftValue, const char *right, const QString &rightValue) {
        const int row = grid->InsertRow(QString());
        PanelLabel(grid, row, 0, QString::fromUtf8(left));
        grid->SetItemText(row, 1, leftValue);
        grid->SetCellCombine(row, 1, 0, 1);
        if (right) {
            PanelLabel(grid, row, 3, QString::fromUtf8(right));
            grid->SetItemText(row, 4, rightValue);
        } else {
            // Without a second pair the first value is widened over columns 1 to 4.
            grid->SetCellCombine(row, 1, 0, 3);
        }
    };
    valueRow("票据号", rs.Field("fid"), "收费日期", ListDate(rs.Field("date")));
    valueRow("治疗医生", Worker(busSend, rs, "Server"), "助理医生", Worker(busSend, rs, "assist_server"));
    valueRow("收款员", Worker(busSend, rs, "Receiver"), "护士", Worker(busSend, rs, "Business"));
    valueRow("应收金额", Amount(rs, "fee_need"), "补交欠费", Amount(rs, "payBefore"));
    valueRow("实收金额", Amount(rs, "fee_fact"), nullptr, QString());
    // Last, because its query replaces the receipt row that the lines above read from.
    ReceiptLines(rs, grid, receiptId);
    grid->Refresh();
}

void FillRegistration(PFN_BUS_SEND busSend, CGridCtrl *grid, const QString &patlogId, const QString &patientId,
                      const QString &treatmentDate)
{
    CRecordsetLease rs(busSend);
    if (!rs || rs.Query(QStringLiteral("select * from patlog where id=%1").arg(SqlQuote(patlogId))) <= 0)
        return;
    PanelColumns(grid, {100, 340});
    PanelRow(grid, {{"挂号时间", rs.Field("start_patient")}});
    PanelRow(grid, {{"接诊医生", Worker(busSend, rs, "doctor")}});
    PanelRow(grid, {{"希望服务医生", Worker(busSend, rs, "favorit")}});
    // Anything that does not read as a nonzero number, an empty field included, shows as "复诊".
    PanelRow(grid, {{"初/复诊", rs.Field("bOrigin").toInt() ? QStringLiteral("初诊") : QStringLiteral("复诊")}});
    PanelRow(grid, {{"就诊目的", rs.Field("aim")}});
    PanelRow(grid, {{"开始治疗时间", rs.Field("start_doctor")}});
    PanelRow(grid, {{"结束治疗时间", rs.Field("end_doctor")}});
    // A sum without grouping returns one row even when the patient paid nothing that day, so the
    // line is missing only when the query fails. The registration's fields have all been read by
    // now.
    if (rs.Query(QStringLiteral("select sum(fee_fact) as fee from receipt where Client=%1 and date=%2")
                     .arg(SqlQuote(patientId), SqlQuote(treatmentDate))) > 0)
        PanelRow(grid, {{"挂号当日实收", Amount(rs, "fee")}});
    grid->Refresh();
}

void FillPlan(PFN_BUS_SEND busSend, CGridCtrl *grid, const QString &planId)
{
    CRecordsetLease rs(busSend);
    if (!rs || rs.Query(QStringLiteral("select * from treat_plan where id=%1").arg(SqlQuote(planId))) <= 0)
        return;
    PanelColumns(grid, {140, 100, 100, 100});
    const int nameRow = PanelRow(grid, {{"治疗计划名称", rs.Field("name")}});
    // The name takes columns 1 to 3, since this row has no second pair.
    grid->SetCellCombine(nameRow, 1, 0, 2);
    PanelRow(grid, {{"主治医生", Worker(busSend, rs, "doctor")}, {"咨询师", Worker(busSend, rs, "counselor")}});
    PanelRow(grid, {{"治疗计划状态", PlanState(busSend, rs.Field("state").toInt())}, {"计划分类", rs.Field("type")}});
    const int dateRow = PanelRow(grid, {{"创建日期", rs.Field("date")}});
    grid->SetCellCombine(dateRow, 1, 0, 2);
    // The totals stand above the items but are known only after them, so the row is added empty
    // and its index kept.
    const int totalRow = PanelRow(grid, {{"总金额", QString()}, {"已完成金额", QString()}});
    double total = 0, done = 0;
    // Runs after the last plan field is read, as it reuses the lease.
    PlanItems(rs, grid, planId, total, done);
    grid->SetItemText(totalRow, 1, FormatAmount(total));
    grid->SetItemText(totalRow, 3, FormatAmount(done));
    // Columns 1 and 3 hold the two amounts; 0 and 2 are their labels and keep the label format.
    for (int col : {1, 3})
        grid->SetItemFormat(totalRow, col, GridFormat::Right | GridFormat::VCenter | GridFormat::SingleLine);
    grid->Refresh();
}

// Returns false, with the control untouched, when the treatment cannot be read. Unlike the grid
// panels it hands the control one filled row structure.
bool FillTreatment(PFN_BUS_SEND busSend, CTarrow *cases, const QString &treatmentId)
{
    CRecordsetLease rs(busSend);
    if (!rs || rs.Query(QStringLiteral("select * from treatment where id=%1").arg(SqlQuote(treatmentId))) <= 0)
        return false;
    _DATA_ROW row;
    row.id = rs.Field("id");
    row.patientId = rs.Field("patient");
    // Keeps the bytes alive for the two calls that take a pointer into them.
    const QByteArray patient = row.patientId.toUtf8();
    BusSend<PM_PATIENT_GET_NAME>(busSend, patient.constData(), &row.patientName);
    BusSend<PM_PATIENT_GET_NUMBER>(busSend, patient.constData(), &row.recordNumber);
    row.date = rs.Field("date");
    // "20260601" becomes "2026-06-01"; a shorter value has no day to split off and is shown as
    // stored.
    if (row.date.size() > 7)
        row.date = row.date.left(4) + QLatin1Char('-') + row.date.mid(4, 2) + QLatin1Char('-') + row.date.mid(6);
    row.type = rs.Field("type");
    row.doctorId = rs.Field("doctor");
    row.doctorName = GetWorkerName(busSend, row.doctorId);
    // Columns and captions run in parallel. The eighth caption, "医嘱", belongs to the note field,
    // which is read separately below, so the first loop stops at 7 and the second at 8.
    const char *const columns[] = {"ZS", "XBS", "JWS", "JC", "FZJC", "ZD", "ZL"};
    const char *const captions[] = {"主诉", "现病史", "既往史", "检查", "辅助检查", "诊断", "治疗", "医嘱"};
    for (int i = 0; i < 7; ++i)
        row.text[i] = rs.Field(columns[i]);
    row.text[7] = rs.Field("note");
    for (int i = 0; i < 8; ++i)
        row.caption[i] = QString::fromUtf8(captions[i]);
    row.assistName = GetWorkerName(busSend, rs.Field("assist_doctor"));
    row.origin = rs.Field("bOrigin").toInt() != 0;
    cases->SetOptions(1);
    cases->DeleteAllItems();
    cases->InsertRow(&row, false);
    cases->Refresh();
    return true;
}

} // namespace ReviewSourcePanels
