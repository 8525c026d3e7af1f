// Every charge statistics statement on one fixture of receipts whose sums are
// written here by hand: a branch's own database and the head office (the
// same branch's receipts beside another's) must find the same money, over the
// fixture's month and over the year (the statements of a long range), and the
// payment split the same as the charge statistics.
#include "chargefixture.h"
#include "chargemoneyfixture.h"

#include "categorystatqueries.h"
#include "chargecashierqueries.h"
#include "chargelogqueries.h"
#include "chargestatqueries.h"
#include "commissionqueries.h"
#include "financialreportqueries.h"
#include "recordsetlease.h"

#include <algorithm>

namespace {

struct MoneyRange {
    const char *name;
    QDate begin, end;
};
// The two ranges must give the same figures, as both hold the fixture's receipts; the year takes
// the long-range statements.
const MoneyRange kMoneyRanges[] = {{"March", QDate(2026, 3, 1), QDate(2026, 3, 31)},
                                   {"year", QDate(2026, 1, 1), QDate(2026, 12, 31)}};

QString MoneyAmount(double value) { return QString::number(value, 'f', 2); }

// "key=amount" pairs in key order, zero amounts left out.
template <typename Map>
QString MoneyPairs(const Map &sums)
{
    QStringList keys = sums.keys();
    keys.sort();
    QStringList pairs;
    for (const QString &key : keys) {
        // Zero is judged after rounding: 0.001 gives "0.00" and -0.001 gives "-0.00", so both
        // spellings are dropped and rounding noise in a sum with refunds cannot add a pair.
        const QString amount = MoneyAmount(sums.value(key));
        if (amount != QLatin1String("0.00") && amount != QLatin1String("-0.00"))
            pairs << key + QLatin1Char('=') + amount;
    }
    return pairs.join(QLatin1Char(' '));
}

// Runs its tests twice, with false on a branch database and with true on the head office's.
// SetUp() writes the receipts, Figures() asks the statistics for them and turns the results into
// text keyed by window, and the tests compare with hand sums or with plain SQL.
class ChargeMoneyTest : public ChargeTablesTest, public ::testing::WithParamInterface<bool> {
protected:
    bool HeadOffice() const { return GetParam(); }
    // This branch's receipts: section '' at its own database, B1 at the head office.
    QString Section() const { return HeadOffice() ? QStringLiteral("B1") : QString(); }
    // The same branch as Section(), as SQL. It begins with the bare column because Figures() also
    // puts "receipt." in front of it.
    QString BranchCondition() const { return QStringLiteral("section=") + (HeadOffice() ? "'B1'" : "''"); }

    void SetUp() override
    {
        ChargeTablesTest::SetUp();
        // A fatal failure in the base SetUp() returns from that function alone, so it is checked
        // here before anything is written to db.
        if (HasFatalFailure())
            return;
        // The last argument is put before the ids, so R1 of this branch is aR1 at the head office
        // and cannot collide with the other branch's rows under b. A statement that forgot its
        // branch condition would find B2's money too.
        ASSERT_TRUE(ChargeMoney::AddReceipts(db, Section(), HeadOffice() ? "a" : ""));
        if (HeadOffice()) {
            ASSERT_TRUE(ChargeMoney::AddReceipts(db, "B2", "b"));
        }
        // The patient of the branch's receipts came first on 03-02.
        ASSERT_TRUE(db.Exec("CREATE TABLE patlog (id char(32) PRIMARY KEY, patient char(32), section char(32) default '', "
                            "bOrigin int default 0, start_patient char(19) default '', KEY patient_start (patient, start_patient))"));
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO patlog VALUES ('V1','P%1','%2',1,'2026-03-02 09:00:00')")
                                .arg(HeadOffice() ? "a" : "", Section())));
        // Comes after the receipts and the first visit are stored. The macro is needed because an
        // assertion failing inside the call would not stop SetUp().
        ASSERT_NO_FATAL_FAILURE(KeepFirstTakings());
        ASSERT_TRUE(db.Exec("INSERT INTO standard(id,name,category,code,bStop,section) VALUES"
                            "('s1','补牙','T',1,0,''),('s2','冠','P',2,0,''),('s3','洁牙','T',3,0,'')"));
        // The checked items are taken off the commission: D1's 600.00 is all 补牙 and 冠 and falls to
        // zero, so D1 drops out of the line, while D2's 320.00 is all 洁牙, unchecked, and stays.
        ASSERT_TRUE(db.Exec("INSERT INTO account_stand(id,name,type,checked) VALUES('s1','补牙',1,1),('s2','冠',1,1),"
                            "('s3','洁牙',1,0)"));
        Module();
    }

    // The figures of each window as "staff: key=amount ..." lines.
    QMap<QString, QString> Figures(IDbRecordset *rs, const QDate &begin, const QDate &end)
    {
        QMap<QString, QString> windows;
        ChargeStatQueries::StaffSumRequest staff;
        staff.begin = begin;
        staff.end = end;
        staff.staffColumn = "Server";
        staff.branchCondition = BranchCondition();
        staff.staffCondition = "1=1";
        staff.byBranch = HeadOffice();
        staff.sumColumns = {"fee_total", "fee_need", "payBefore", "fee_fact", "fact_cash", "fact_creditcard", "fact_card"};
        QList<ChargeStatQueries::StaffSumRow> staffRows;
        EXPECT_TRUE(ChargeStatQueries::SumByStaff(rs, staff, staffRows));
        QStringList lines;
        for (const ChargeStatQueries::StaffSumRow &row : staffRows)
            lines << row.staffId + ": " + MoneyPairs(row.sums);
        windows["收费统计"] = lines.join(" | ");

        const ChargeStatQueries::BranchTakings takings =
            ChargeStatQueries::TakingsByBranch(&CTestBus::BusSend, rs, begin, end).value(Section());
        windows["每日门店收费"] = MoneyPairs(QMap<QString, double>{
            {"due", takings.due}, {"received", takings.received}, {"first", takings.firstVisitReceived}});

        ChargeLogQueries::ChargeLogFilter filter;
        filter.begin = begin;
        filter.end = end;
        filter.staffColumn = "Server";
        filter.branchCondition = BranchCondition();
        ChargeLogQueries::ChargeLogRun run;
        EXPECT_TRUE(ChargeLogQueries::ReadChargeLog(rs, filter, {}, run));
        // One sum per figure of Amounts(). transform() reads eleven values from amounts without
        // checking, so Amounts() must return at least that many; the indexes below pick from the
        // same order.
        std::vector<double> log(11, 0.0);
        for (const ChargeLogQueries::ChargeLogReceipt &receipt : run.receipts) {
            const std::vector<double> amounts = ChargeLogQueries::Amounts(receipt);
            std::transform(log.begin(), log.end(), amounts.begin(), log.begin(), std::plus<>());
        }
        windows["收费日志"] = MoneyPairs(QMap<QString, double>{{"total", log[0]}, {"debt", log[2]}, {"due", log[3]}, {"fact", log[6]},
                                          {"cash", log[7]}, {"bank", log[8]}, {"card", log[9]}});

        for (const bool received : {true, false}) {
            CategoryStatQueries::Request request;
            request.begin = begin;
            request.end = end;
            request.received = received;
            request.staffColumn = "Server";
            request.condition = HeadOffice() ? "receipt.section='B1'" : "1=1";
            // The head office reads by branch and a branch by staff, but the entries of both carry
            // staff and category. Adding with += merges entries that share the pair, so the two
            // results become comparable text.
            const QList<CategoryStatQueries::Entry> entries = HeadOffice()
                                                                  ? CategoryStatQueries::ByBranch(rs, request)
                                                                  : CategoryStatQueries::ByStaff(rs, request);
            QMap<QString, double> sums;
            for (const CategoryStatQueries::Entry &entry : entries)
                sums[entry.staff + '/' + entry.category] += entry.sum;
            windows[received ? "大类统计 实收" : "大类统计 应收"] = MoneyPairs(sums);
            QMap<QString, double> items;
            // Called on a temporary, asKeyValueRange() takes the map over, so it lives as long as
            // the loop.
            for (const auto &[doctor, figures] : CategoryStatQueries::DoctorItems(rs, request).asKeyValueRange())
                for (const CategoryStatQueries::ItemFigure &figure : figures)
                    items[doctor + '/' + figure.name] += figure.sum;
            windows[received ? "分类统计 实收" : "分类统计 应收"] = MoneyPairs(items);
            if (!HeadOffice()) {
                // The branch's own receipts first, on their section's key.
                request.condition = "receipt.section='' and 1=1";
                // A second route to the same items: it must give exactly the text of the general
                // statement above. request is local to the pass, so the flag does not reach the
                // next one.
                request.ownBranch = true;
                QMap<QString, double> own;
                for (const auto &[doctor, figures] : CategoryStatQueries::DoctorItems(rs, request).asKeyValueRange())
                    for (const CategoryStatQueries::ItemFigure &figure : figures)
                        own[doctor + '/' + figure.name] += figure.sum;
                EXPECT_EQ(MoneyPairs(own).toStdString(), MoneyPairs(items).toStdString()) << received;
            }
        }
        FinancialReportQueries::Request report;
        report.begin = begin;
        report.end = end;
        report.staffColumn = "Server";
        report.receiptBranch = "receipt." + BranchCondition();
        const FinancialReportQueries::Money money = FinancialReportQueries::SumMoney(rs, report, {});
        windows["财务报告"] = MoneyPairs(QMap<QString, double>{{"received", money.received}, {"due", money.due},
                                                               {"cash", money.cash}, {"bank", money.bank},
                                                               {"card", money.card}, {"repaid", money.repaid}});
        // Repaid items are listed beside the items, not added to them: 洁牙 has 320.00 due and
        // 270.00 paid, and the repaid 50.00 makes up the difference. Sorting afterwards frees the
        // text from the order the statements return.
        QStringList items;
        for (const FinancialReportQueries::ItemRow &item : FinancialReportQueries::Items(rs, report))
            items << QStringLiteral("%1 %2 %3/%4").arg(item.name, item.quantity, MoneyAmount(item.due), MoneyAmount(item.paid));
        for (const FinancialReportQueries::ItemRow &item : FinancialReportQueries::RepaidItems(rs, report))
            items << QStringLiteral("repaid %1 %2").arg(item.name, MoneyAmount(item.paid));
        items.sort();
        windows["财务报告 项目"] = items.join(" | ");
        if (!HeadOffice())
            AddOwnWindows(rs, windows, begin, end);
        return windows;
    }

    // The windows that read only a branch database's own receipts.
    static void AddOwnWindows(IDbRecordset *rs, QMap<QString, QString> &windows, const QDate &begin,
                              const QDate &end)
    {
        // Method and note together make the key, so bank card takings stay apart by bank: 银行卡 with
        // note 工行 is one entry, with 建行 another.
        QMap<QString, double> payments;
        for (const ChargeStatQueries::PaymentRow &row :
             ChargeStatQueries::SplitByPayment(rs, begin, end, QString(), {}))
            payments[row.method + row.note] += row.amount;
        windows["缴费方式统计"] = MoneyPairs(payments);

        QList<ChargeCashierQueries::CashierDay> days;
        EXPECT_TRUE(ChargeCashierQueries::ReceiptDays(rs, begin, end, "C1", days));
        QMap<QString, double> cashier;
        for (const ChargeCashierQueries::CashierDay &day : days)
            for (auto it = day.figures.cbegin(); it != day.figures.cend(); ++it)
                cashier[it.key()] += it.value();
        windows["收款员统计"] = MoneyPairs(cashier);

        // Fixed to one day, as the commission below is to March, so these two do not follow begin
        // and end and are the same for both ranges.
        const ChargeCashierQueries::OwnDay own = ChargeCashierQueries::OwnTakings(
            rs, QDate(2026, 3, 9), "D1", WORKER_SORT_DOCTOR);
        windows["快速统计 D1 03-09"] = MoneyPairs(QMap<QString, double>{{"doctor", own.doctor}});

        QMap<QString, double> achievements;
        for (const auto &[doctor, value] : CommissionQueries::Achievements(rs, QDate(2026, 3, 1)).asKeyValueRange())
            achievements[doctor] = value;
        windows["提成业绩"] = MoneyPairs(achievements);
    }
};

// D1: R1 100 + R2 400 + R5 150 - F5 150 + R6 100 paid; the pending Q6
// owes -100 but gives nothing back yet. D2: R3 150 + R4 50 + R7 120 paid;
// P1 owes 300 and paid nothing.
TEST_P(ChargeMoneyTest, EveryWindowFindsTheHandSums)
{
    CRecordsetLease rs(&CTestBus::BusSend);
    ASSERT_TRUE(rs);
    // One table serves both databases and both ranges. The figures tie together: D1's 600.00 and
    // D2's 320.00 make 920.00 received, split as 400.00 cash, 450.00 bank and 70.00 card. Due
    // 1170.00 is fee_need 500.00 + 620.00 and the payBefore 50.00.
    const QMap<QString, QString> expected = {
        {"收费统计", "D1: fact_cash=200.00 fact_creditcard=400.00 fee_fact=600.00 fee_need=500.00 "
                     "fee_total=600.00 | D2: fact_card=70.00 fact_cash=200.00 fact_creditcard=50.00 fee_fact=320.00 "
                     "fee_need=620.00 fee_total=620.00 payBefore=50.00"},
        {"每日门店收费", "due=1170.00 first=920.00 received=920.00"},
        {"收款员统计", "charge_bank=450.00 charge_card=70.00 charge_cash=400.00 charge_fee=920.00"},
        {"快速统计 D1 03-09", "doctor=100.00"},
        // Less what was paid for the ticked 补牙 (100 + 150 - 150 + 100) and 冠 (400); P1 paid nothing.
        {"提成业绩", "D2=320.00"},
        // The split of the charge statistics' 920.00 paid: refunds and their refunded receipts left out.
        {"缴费方式统计", "会员卡=70.00 现金=400.00 银行卡工行=400.00 银行卡建行=50.00"},
        {"收费日志", "bank=450.00 card=70.00 cash=400.00 debt=50.00 due=1170.00 fact=920.00 total=1220.00"},
        {"大类统计 实收", "D1/P=400.00 D1/T=200.00 D2/T=320.00"},
        {"大类统计 应收", "D1/P=400.00 D1/T=200.00 D2/T=320.00"},
        {"分类统计 实收", "D1/冠=400.00 D1/补牙=200.00 D2/洁牙=320.00"},
        {"分类统计 应收", "D1/冠=400.00 D1/补牙=200.00 D2/洁牙=320.00"},
        // Paid and not voided: the pending Q6 and the priced-only P1 are left out.
        {"财务报告", "bank=450.00 card=70.00 cash=400.00 due=920.00 received=920.00 repaid=50.00"},
        {"财务报告 项目", "repaid 洁牙 50.00 | 冠 1 400.00/400.00 | 洁牙 2 320.00/270.00 | 补牙 2 200.00/200.00"},
    };
    // A branch's own windows (cashiers, payments, commission) exist only at its database.
    const QStringList ownOnly = {"收款员统计", "快速统计 D1 03-09", "提成业绩", "缴费方式统计"};
    for (const MoneyRange &range : kMoneyRanges) {
        const QMap<QString, QString> found = Figures(rs.Get(), range.begin, range.end);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            if (!HeadOffice() || !ownOnly.contains(it.key())) {
                // value() gives an empty string for a window that Figures() did not fill, so a
                // missing window fails here instead of being passed over.
                EXPECT_EQ(found.value(it.key()), it.value()) << range.name << ' ' << it.key().toStdString();
            }
    }
}

// 财务报告 of a nurse, a cashier or an assistant reads kept sums: item by
// item the same as the plainest statement over its lines and repayments,
// for every member of each kind and for all of them, after each kind of change.
TEST_P(ChargeMoneyTest, OtherStaffKindsItemsEqualTheirLines)
{
    // Spreads the receipts over nurses and assistants. Receipts without R in the id get an empty
    // assistant, which makes the empty string a member to test as well. LIKE '%R%' also fits the
    // prefixed ids such as aR1.
    ASSERT_TRUE(db.Exec("UPDATE receipt SET Business=IF(Server='D1','N1','N2'), assist_server=IF(id LIKE '%R%','A1','')"));
    // A connection of its own beside db. The reports are read through it, so changes made by db
    // must be visible to it, and statements marked '>' are written through it.
    CRecordsetLease desk(&CTestBus::BusSend);
    ASSERT_TRUE(desk);
    // The reference side: joins the receipts to detail or repayment directly and sums the lines,
    // with no kept sums involved. figures gives the summed columns and where the staff condition
    // on alias r.
    const auto plain = [this](const QString &lines, const QString &figures, const QString &where) {
        QStringList rows;
        // oper_time is compared as text: '2026-12-31}' sorts after '2026-12-31 23:59:59', since
        // '}' is above the space, so the whole last day counts.
        for (const QStringList &row :
             db.Rows(QStringLiteral("SELECT l.name, %1 FROM receipt r JOIN %2 l ON l.receipt=r.id WHERE "
                                    "r.oper_time>='2026-01-01' AND r.oper_time<='2026-12-31}' AND r.iscancel=0 AND "
                                    "r.ispayed=1 AND %3 GROUP BY l.name ORDER BY l.name")
                         .arg(figures, lines, where))) {
            QStringList texts = {row.value(0)};
            // The first figure of a detail row is its quantity and is printed as a plain number; a
            // repayment row has two columns, name and money. So 洁牙, 2, 320, 270 becomes "洁牙 2
            // 320.00 270.00" and 洁牙, 50 becomes "洁牙 50.00".
            for (int i = 1; i < row.size(); ++i)
                texts << (i == 1 && row.size() > 2 ? QString::number(row[i].toDouble()) : MoneyAmount(row[i].toDouble()));
            rows << texts.join(QLatin1Char(' '));
        }
        // Sorted again because the database orders names by its collation and report() by QString.
        rows.sort();
        return rows.join(QStringLiteral(" | "));
    };
    const auto report = [&](const FinancialReportQueries::Request &request, bool repaid) {
        QStringList rows;
        const QList<FinancialReportQueries::ItemRow> items = repaid ? FinancialReportQueries::RepaidItems(desk.Get(), request)
                                                                    : FinancialReportQueries::Items(desk.Get(), request);
        for (const FinancialReportQueries::ItemRow &item : items)
            rows << (repaid ? QStringLiteral("%1 %2").arg(item.name, MoneyAmount(item.paid))
                            : QStringLiteral("%1 %2 %3 %4")
                                  .arg(item.name, QString::number(item.quantity.toDouble()), MoneyAmount(item.due),
                                       MoneyAmount(item.paid)));
        rows.sort();
        return rows.join(QStringLiteral(" | "));
    };
    // One step of the history. Steps are not undone, so the order counts: a later one starts from
    // the rows the earlier ones left.
    struct Change {
        const char *what;
        QStringList statements;   // a leading '>' runs it at the second desk
    };
    const QString r1 = HeadOffice() ? "aR1" : "R1", r6 = HeadOffice() ? "aR6" : "R6", r4 = HeadOffice() ? "aR4" : "R4";
    // Changes that must not show are tested as well: Z1 is a repayment on the receipt voided two
    // steps before, so it must add nothing. In the last step Z3 and Z4 name receipt RC before it
    // exists and have to count once it does; the REPLACE then moves RC from nurse N1 and cashier
    // C1 to N2 and C9, whose sums must take it over whole.
    const QList<Change> changes = {
        {"as written", {}},
        {"a receipt voided", {QStringLiteral("UPDATE receipt SET iscancel=1 WHERE id='%1'").arg(r1)}},
        {"the pending refund paid, its nurse and cashier others",
         {QStringLiteral("UPDATE receipt SET ispayed=1, Business='N2', Receiver='C2' WHERE original='%1'").arg(r6)}},
        {"a repayment added and another deleted",
         {QStringLiteral("INSERT INTO repayment (id, receipt, name, category, fact_pay) VALUES ('Z1', '%1', '补牙', 'T', "
                         "30)").arg(r1),
          "DELETE FROM repayment WHERE name='洁牙'"}},
        {"two desks: one moves a receipt to another nurse and assistant, the other adds it a line",
         {QStringLiteral(">UPDATE receipt SET Business='N3', assist_server='A3' WHERE id='%1'").arg(r4),
          QStringLiteral("INSERT INTO detail (id, receipt, name, category, quantity, discount_fee, fact_pay) VALUES "
                         "('Z2', '%1', '冠', 'P', 2, 90, 90)").arg(r4)}},
        {"the station's carry: lines before their receipt, then the receipt replaced",
         {"INSERT INTO detail (id, receipt, name, category, quantity, discount_fee, fact_pay) VALUES "
          "('Z3', 'RC', '补牙', 'T', 1, 60, 60)",
          "INSERT INTO repayment (id, receipt, name, category, fact_pay) VALUES ('Z4', 'RC', '补牙', 'T', 5)",
          "INSERT INTO receipt (id, Client, Server, Business, Receiver, assist_server, oper_time, ispayed, iscancel, "
          "section) VALUES ('RC', 'P9', 'D1', 'N1', 'C1', 'A1', '2026-03-20 10:00:00', 1, 0, 'B1')",
          "REPLACE INTO receipt (id, Client, Server, Business, Receiver, assist_server, oper_time, ispayed, iscancel, "
          "section) VALUES ('RC', 'P9', 'D1', 'N2', 'C9', 'A1', '2026-03-21 10:00:00', 1, 0, 'B1')"}},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.what);
        for (const QString &sql : change.statements) {
            if (sql.startsWith(QLatin1Char('>')))
                ASSERT_TRUE(desk->Execute(sql.mid(1).toUtf8().constData())) << sql.toStdString();
            else
                ASSERT_TRUE(db.Exec(sql)) << sql.toStdString() << ' ' << db.LastError().toStdString();
        }
        for (const char *column : {"Business", "Receiver", "assist_server"}) {
            // A null string stands for all staff. It is told by isNull(), as an empty string is a
            // real member: receipts with no assistant. The members are read anew after each
            // change, which brings in N3, A3 and C9.
            QStringList members = {QString()};
            for (const QStringList &row : db.Rows(QStringLiteral("SELECT DISTINCT %1 FROM receipt").arg(column)))
                members << row.value(0);
            for (const QString &member : members) {
                SCOPED_TRACE(QStringLiteral("%1 %2").arg(column, member.isNull() ? QStringLiteral("all") : member).toStdString());
                FinancialReportQueries::Request request;
                request.begin = QDate(2026, 1, 1);
                request.end = QDate(2026, 12, 31);
                request.staffColumn = column;
                request.allStaff = member.isNull();
                request.staffId = member;
                // A scope on the kind's own column, as a limited role's.
                request.receiptScope = QStringLiteral("receipt.%1<>'nobody'").arg(column);
                // The plain condition for one member leaves out the 'nobody' scope, which the
                // members here meet anyway; for all staff the scope is the whole condition.
                const QString where = member.isNull() ? QStringLiteral("r.%1<>'nobody'").arg(column)
                                                      : QStringLiteral("r.%1='%2'").arg(column, member);
                EXPECT_EQ(report(request, false).toStdString(),
                          plain("detail", "SUM(l.quantity), SUM(l.discount_fee), SUM(l.fact_pay)", where).toStdString());
                EXPECT_EQ(report(request, true).toStdString(), plain("repayment", "SUM(l.fact_pay)", where).toStdString());
            }
            // 大类统计 of the kind at a branch's own database: its lines and repayments per member and category.
            if (HeadOffice())
                continue;
            CategoryStatQueries::Request category;
            category.begin = QDate(2026, 1, 1);
            category.end = QDate(2026, 12, 31);
            category.staffColumn = column;
            category.condition = "receipt.section='' and 1=1";
            // The own-branch route. RC carries section B1, so both sides leave it out here
            // although the item report above counts it.
            category.ownBranch = true;
            QMap<QString, double> found;
            for (const CategoryStatQueries::Entry &entry : CategoryStatQueries::ByStaff(desk.Get(), category))
                found[entry.staff + '/' + entry.category] += entry.sum;
            // Both tables go into one sum per member and category, as the received money is what
            // the lines took plus later repayments: in the fixture as written, 270.00 + 50.00
            // gives the 320.00 of 洁牙.
            QMap<QString, double> lines;
            for (const char *table : {"detail", "repayment"})
                for (const QStringList &row : db.Rows(
                         QStringLiteral("SELECT r.%1, l.category, SUM(l.fact_pay) FROM receipt r JOIN %2 l ON "
                                        "l.receipt=r.id WHERE r.oper_time>='2026-01-01' AND r.oper_time<='2026-12-31}' "
                                        "AND r.iscancel=0 AND r.ispayed=1 AND r.section='' GROUP BY 1, 2")
                             .arg(column, table)))
                    lines[row[0] + '/' + row[1]] += row[2].toDouble();
            EXPECT_EQ(MoneyPairs(found).toStdString(), MoneyPairs(lines).toStdString()) << column;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BranchAndHeadOffice, ChargeMoneyTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             // Names the runs, so a failure ends in /Branch or /HeadOffice instead
                             // of /0 or /1. gtest takes letters, digits and underscores here.
                             return info.param ? std::string("HeadOffice") : std::string("Branch");
                         });

} // namespace
