// The data manager "数据管理器": its "数据维护" run repairs the charge data.
// Before it, rows are written by hand that no window makes yet or that only
// a fault would leave: 赵维修's receipt and plan with his totals stored
// wrong, a receipt line without its receipt, and a free receipt and a plan
// of 欧'阳娜 signed by 张离职. The run fixes his totals and drops the line.
#include "clinicdata.h"
#include "driver.h"
#include "stepparts.h"
#include "upkeepdata.h"

#include "sqlquote.h"

#include <QDate>

namespace {

// Plants faulty charge rows with one step and has the other run the maintenance and watch the
// database until they are put right. The two steps meet only in the fixed row ids, so the planting
// has to come first. Expected values follow from the planted receipt: 200 charged and 150 paid.
const QString kManager = QStringLiteral("数据管理器");

// Quotes a UTF-8 constant for SQL; values that are a QString already go to SqlQuote directly.
QString Q(const char *text) { return SqlQuote(Text(text)); }

// Fails the step on an empty result, so that no row is planted with an empty patient or worker id.
QString IdOf(CDriver &d, const QString &query)
{
    const QString id = d.sqlValue(query, "id");
    if (id.isEmpty())
        throw StepFailed(QStringLiteral("nothing found by ") + query);
    return id;
}

// Gives paid and balance as one text with two decimals each, so the comparison does not depend on
// how the columns store their numbers: 150 and -50 read "150.00|-50.00".
QString TotalsOf(CDriver &d, const char *total)
{
    return d.sqlValue(QStringLiteral("SELECT CONCAT(CAST(sum AS DECIMAL(12, 2)), '|', CAST(balance AS DECIMAL(12, 2))) AS t FROM charge_total "
                                     "WHERE id = %1")
                          .arg(Q(total)),
                      "t");
}

const StepRegistrar store("store 赵维修's receipt and plan by hand, his totals wrong, and a line without receipt",
                          [](Step &s) {
    s.act([](CDriver &d) {
        const QString patient = IdOf(d, QStringLiteral("SELECT id FROM patient WHERE name = %1").arg(Q(kLeavingPatient.name)));
        const QString her = IdOf(d, QStringLiteral("SELECT id FROM patient WHERE name = %1").arg(SqlQuote(Shown(kPatients[1].name))));
        const QString leaver = IdOf(d, QStringLiteral("SELECT id FROM worker WHERE name = %1").arg(Q(kLeaver)));
        const QString today = SqlQuote(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
        d.remember(QStringLiteral("deleted patient"), patient);
        // %4 fills all four staff columns, %6 both the total and the needed fee, %7 both the paid
        // fee and its cash part.
        const QString receipt = QStringLiteral(
            "INSERT INTO receipt (id, fid, Client, Server, assist_server, Business, Receiver, date, fee_total, fee_need, "
            "fee_fact, fact_cash, ispayed, iscancel, note) VALUES (%1, %2, %3, %4, %4, %4, %4, %5, %6, %6, %7, %7, 1, 0, '')");
        // 200 needed and 150 paid leave 50 owed, which the repair step expects as a balance of
        // -50. The staff columns stay empty here.
        d.sql(receipt.arg(Q(kDeletedReceipt), Q("U0001"), SqlQuote(patient), SqlQuote(QString()), today,
                          QStringLiteral("200"), QStringLiteral("150")));
        // All amounts are zero, so this receipt adds nothing to what she owes.
        d.sql(receipt.arg(Q(kLeaverReceipt), Q("U0002"), SqlQuote(her), SqlQuote(leaver), today, QStringLiteral("0"),
                          QStringLiteral("0")));
        const QString line = QStringLiteral("INSERT INTO detail (id, receipt, name, price, quantity, fee, discount_fee) "
                                            "VALUES (%1, %2, %3, 200, 1, 200, 200)");
        d.sql(line.arg(Q(kDeletedLine), Q(kDeletedReceipt), Q("烤瓷冠")));
        // No receipt is inserted under this id, which is what makes the line an orphan.
        d.sql(line.arg(Q(kOrphanLine), Q("upkeep-no-receipt"), Q("洁治")));
        // 999 matches neither 150 nor -50, so the later check cannot pass on the planted values.
        d.sql(QStringLiteral("INSERT INTO charge_total (id, client, sum, balance) VALUES (%1, %2, 999, 999)")
                  .arg(Q(kWrongTotal), SqlQuote(patient)));
        const QString plan = QStringLiteral("INSERT INTO treat_plan (id, name, doctor, counselor, date, patient, remark) "
                                            "VALUES (%1, %2, %3, %3, %4, %5, '')");
        d.sql(plan.arg(Q(kDeletedPlan), Q("种植计划"), SqlQuote(QString()), today, SqlQuote(patient)));
        d.sql(plan.arg(Q(kLeaverPlan), Q("修复计划"), SqlQuote(leaver), today, SqlQuote(her)));
        d.sql(QStringLiteral("INSERT INTO tp_detail (id, standard, tplan, price, sum) VALUES (%1, %2, %3, 8000, 8000)")
                  .arg(Q(kDeletedPlanItem), Q("种植体"), Q(kDeletedPlan)));
    });
});

const StepRegistrar repair("repair the charge data in 数据管理器", [](Step &s) {
    StartDataMaintenance(s);
    s.waitFor(QStringLiteral("赵维修's totals 150.00 paid, 50.00 owed, and the line without receipt gone"), [](CDriver &d) {
        const QString totals = TotalsOf(d, kWrongTotal);
        // COUNT gives a row even when nothing matches, so a deleted line reads as "0" and not as
        // an empty result.
        const QString orphan = d.sqlValue(QStringLiteral("SELECT COUNT(*) AS n FROM detail WHERE id = %1").arg(Q(kOrphanLine)), "n");
        d.note(QStringLiteral("totals %1, orphan lines %2").arg(totals, orphan));
        // Both repairs must show in the same look; a debt is a negative balance.
        return totals == QStringLiteral("150.00|-50.00") && orphan == QStringLiteral("0");
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-16-data-repair"), d.window(kManager)); });
    CloseDataManager(s);
});

} // namespace
