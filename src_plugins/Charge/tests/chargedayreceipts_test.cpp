// The windows that read the receipts' kept summary against the statements
// they ran on the receipts before: the same money, window by window, after
// each kind of change a writer makes (voids, refunds, repayments, moves, a
// second desk, the transfer station's copies in either order, deletions),
// over whole months, broken months, a day and the year.
#include "chargefixture.h"
#include "chargemoneyfixture.h"

#include "chargecashierqueries.h"
#include "chargestatqueries.h"
#include "dayreceipts.h"
#include "financialreportqueries.h"
#include "receiptfigures.h"
#include "recordsetlease.h"
#include "serverwait.h"
#include "sqlquote.h"

namespace {

// Windows looks sums up by these names, while Rows selects them in this order and prints them by
// position. The list therefore fixes the order of figures in both texts, and a column added here
// is compared on both sides at once.
const char *const kSummedColumns[] = {"fee_total", "fee_need", "payBefore", "fee_fact", "fact_cash", "fact_creditcard",
                                      "fact_card", "fact_bonus", "fact_ybcard", "fact_gift", "other1", "other2",
                                      "other3", "other4", "other5", "dividend"};
// Each name serves as the request's staff column and as a grouping column in Rows' SQL. A receipt
// is thus counted once under each of the four kinds, and receipts with an empty staff id form a
// group of their own.
const char *const kStaffColumns[] = {"server", "business", "Receiver", "assist_server"};
// The cashier's day figures of 收款员统计 and their receipt columns.
const std::pair<const char *, const char *> kCashierFigures[] = {
    {"charge_fee", "fee_fact"},     {"charge_cash", "fact_cash"},         {"charge_card", "fact_card"},
    {"charge_fact_ybcard", "fact_ybcard"}, {"charge_bonus", "fact_bonus"}, {"charge_bank", "fact_creditcard"},
    {"charge_fact_gift", "fact_gift"}, {"charge_other1", "other1"},      {"charge_other2", "other2"},
    {"charge_other3", "other3"},    {"charge_other4", "other4"},          {"charge_other5", "other5"}};

// Money is compared as text with two decimals, so two ways of adding doubles may differ far behind
// the point without failing a test. A tiny negative rest such as -0.001 would print as -0.00 and
// is turned into 0.00, the same as a tiny positive one.
QString Shown(double value)
{
    const QString text = QString::number(value, 'f', 2);
    return text == QLatin1String("-0.00") ? QStringLiteral("0.00") : text;
}

// Times are compared as text, so the end bound needs a character that sorts after the space before
// the hour. '2026-03-31 19:00:00' is greater than the bare '2026-03-31' but less than
// '2026-03-31}', and '2026-04-01' is greater than both. Without the brace the whole last day would
// drop out.
QString Day(const QDate &date, bool end = false)
{
    return SqlQuote(date.toString(QStringLiteral("yyyy-MM-dd")) + (end ? QStringLiteral("}") : QString()));
}

// Holds two independent ways to the same list of text lines: Windows goes through the query
// classes, Rows through plain SQL on receipt and patlog. Both build the same labels in the same
// figure order and sort at the end, so a change to a label, a figure or a filter on one side needs
// its twin on the other.
class ChargeDayReceiptsTest : public ChargeTablesTest {
protected:
    void SetUp() override
    {
        // A failed ASSERT in the base returns only from the base's own SetUp, so the check after
        // this call is needed to keep the rest from running on a half-made database.
        ChargeTablesTest::SetUp();
        if (HasFatalFailure())
            return;
        // patlog is made before the calls below it and before a test adds rows. Its start_patient
        // is text like the receipts' time, so the same Day bounds work on both tables.
        ASSERT_TRUE(db.Exec("CREATE TABLE patlog (id char(32) PRIMARY KEY, patient char(32), doctor char(32) default '', "
                            "section char(32) default '', bOrigin int default 0, start_patient char(19) default '', "
                            "KEY patient_start (patient, start_patient))"));
        ASSERT_NO_FATAL_FAILURE(KeepFirstTakings());
        Module();
    }

    // The money fixture's March at the branch and at B2, and receipts of the
    // other staff kinds, methods and notes around it.
    void AddBase()
    {
        // Each patient's first visit, and a return visit of the branch's patient in March.
        ASSERT_TRUE(db.Exec("INSERT INTO patlog VALUES ('V1','P','D1','',1,'2026-03-02 09:00:00'), "
                            "('V2','Pb','D2','B2',1,'2026-04-01 09:00:00'), ('V3','Pb','D1','B2',0,'2026-03-05 09:00:00')"));
        // The money fixture is added twice, for the empty section and for B2. The second set
        // carries the mark b, so its ids stay apart from the first: a case can change 'R2' and
        // 'bR7' in the same run.
        ASSERT_TRUE(ChargeMoney::AddReceipts(db, QString(), QString()));
        ASSERT_TRUE(ChargeMoney::AddReceipts(db, QStringLiteral("B2"), QStringLiteral("b")));
        // The dates sit on the edges of the ranges: X1 falls on 27 February, the first day of one
        // range, and X3 on the evening of 31 March, the last day of two. X3 is also unpaid with 25
        // in fact_ybcard, so it counts in the staff sums but not in the financial report, which
        // asks for ispayed=1.
        ASSERT_TRUE(db.Exec(
            "INSERT INTO receipt (id, Client, Server, Business, Receiver, assist_server, section, oper_time, ispayed, "
            "iscancel, type, fee_total, fee_need, fee_fact, fact_ybcard, ybcardnote, other2, other2note, fact_gift, "
            "giftnote, fact_bonus, dividend) VALUES "
            "('X1','P','D3','N1','C2','A1','','2026-02-27 10:00:00',1,0,0,57,57,57,30,'社保',20,'转账',7,'券A',3,5.55), "
            "('X2','Pb','D1','N1','C1','A1','B2','2026-04-01 11:00:00',1,0,0,40,40,40,0,'',0,'',40,'券B',0,2), "
            "('X3','P','D2','N2','C1','','','2026-03-31 19:00:00',0,0,0,25,25,0,25,'社保',0,'',0,'',0,0)"));
    }

    // What the windows show from the summary, one text line each.
    QStringList Windows(IDbRecordset *rs, const QDate &begin, const QDate &end)
    {
        QStringList shown;
        for (const char *column : kStaffColumns)
            for (const bool narrowed : {false, true}) {
                // Each staff column is asked twice, once with the neutral 1=1 conditions and once
                // narrowed by branch and staff together, so both the full grouping and the filters
                // are compared.
                ChargeStatQueries::StaffSumRequest request;
                request.begin = begin;
                request.end = end;
                request.staffColumn = QString::fromLatin1(column);
                request.byBranch = true;
                request.branchCondition = narrowed ? QStringLiteral("section IN ('B2')") : QStringLiteral("1=1");
                request.staffCondition = narrowed ? StaffNarrowed(column) : QStringLiteral("1=1");
                for (const char *sum : kSummedColumns)
                    request.sumColumns << QString::fromLatin1(sum);
                QList<ChargeStatQueries::StaffSumRow> rows;
                EXPECT_TRUE(ChargeStatQueries::SumByStaff(rs, request, rows));
                for (const ChargeStatQueries::StaffSumRow &row : rows) {
                    QString line = QStringLiteral("收费统计 %1 %2/%3:").arg(column, row.section, row.staffId);
                    // Figures are fetched by column name, so the order in which the query class
                    // returns them does not matter; the order of kSummedColumns decides the text.
                    for (const char *sum : kSummedColumns)
                        line += QLatin1Char(' ') + Shown(row.sums.value(QString::fromLatin1(sum)));
                    shown << line;
                }
            }
        const QHash<QString, ChargeStatQueries::BranchTakings> takings =
            ChargeStatQueries::TakingsByBranch(&CTestBus::BusSend, rs, begin, end);
        // A branch without money is left out here and in Rows. Otherwise a branch that one side
        // lists with zeros and the other does not list at all would count as a difference.
        for (auto it = takings.cbegin(); it != takings.cend(); ++it)
            if (it->due != 0 || it->received != 0 || it->firstVisitReceived != 0)
                shown << QStringLiteral("每日门店收费 %1: %2 %3 %4")
                             .arg(it.key(), Shown(it->due), Shown(it->received), Shown(it->firstVisitReceived));
        // An empty cashier means all cashiers, C1 narrows to one. Amounts that round to 0.00 are
        // dropped on both sides, so a method or note without money makes no line.
        for (const QString &cashier : {QString(), QStringLiteral("C1")})
            for (const ChargeStatQueries::PaymentRow &row :
                 ChargeStatQueries::SplitByPayment(rs, begin, end, cashier, Methods()))
                if (Shown(row.amount) != QLatin1String("0.00"))
                    shown << QStringLiteral("缴费方式统计 %1 %2 %3: %4").arg(cashier, row.method, row.note, Shown(row.amount));
        // Here an empty cashier means every named one: the matching SQL in Rows asks for
        // receiver<>'', so receipts without a receiver belong to no line.
        for (const QString &cashier : {QString(), QStringLiteral("C1")}) {
            QList<ChargeCashierQueries::CashierDay> days;
            EXPECT_TRUE(ChargeCashierQueries::ReceiptDays(rs, begin, end, cashier, days));
            for (const ChargeCashierQueries::CashierDay &day : days) {
                QString line = QStringLiteral("收款员统计 %1 %2 %3:").arg(cashier, day.receiver, day.date);
                for (const auto &[figure, column] : kCashierFigures)
                    line += QLatin1Char(' ') + Shown(day.figures.value(QString::fromLatin1(figure)));
                shown << line;
            }
        }
        for (const FinancialReportQueries::Request &request : Reports(begin, end)) {
            const FinancialReportQueries::Money money = FinancialReportQueries::SumMoney(rs, request, MethodColumns());
            QString line = QStringLiteral("财务报告 %1 %2:").arg(request.staffColumn, request.staffId);
            // The order must stay that of the select list in Rows: fee_fact, fee_need, fact_cash,
            // fact_creditcard, fact_card, fact_bonus, payBefore and last the first visits'
            // takings. The method columns follow on both sides.
            for (const double value : {money.received, money.due, money.cash, money.bank, money.card, money.bonus,
                                       money.repaid, money.firstVisits})
                line += QLatin1Char(' ') + Shown(value);
            for (const QString &column : MethodColumns())
                line += QLatin1Char(' ') + Shown(money.byColumn.value(column));
            shown << line;
        }
        // The takings come out of a QHash, whose order is arbitrary, and the SQL groups come in
        // the server's order. Sorting both lists leaves only their content to compare.
        shown.sort();
        return shown;
    }

    // The same figures by the statements the windows ran on the receipts.
    QStringList Rows(const QDate &begin, const QDate &end)
    {
        QStringList shown;
        // Both bounds are inclusive, and the column carries its table name because the first-visit
        // expression brings patlog into the same statement.
        const QString range = QStringLiteral("receipt.oper_time>=%1 and receipt.oper_time<=%2").arg(Day(begin), Day(end, true));
        QStringList sums;
        for (const char *sum : kSummedColumns)
            sums << ReceiptFigures::Sum(QString::fromLatin1(sum));
        // There is no filter on ispayed, so unpaid receipts such as X3 add their due amount; only
        // iscancel=0 keeps voided ones out. The group is section plus staff id, which is what
        // byBranch asks of the query class.
        for (const char *column : kStaffColumns)
            for (const bool narrowed : {false, true})
                for (const QStringList &row : db.Rows(
                         QStringLiteral("select section, %1, %2 from receipt where %3 and iscancel=0 and %4 and %5 "
                                        "group by section, %1")
                             .arg(column, sums.join(QLatin1Char(',')), range,
                                  narrowed ? QStringLiteral("section IN ('B2')") : QStringLiteral("1=1"),
                                  narrowed ? StaffNarrowed(column) : QStringLiteral("1=1")))) {
                    QString line = QStringLiteral("收费统计 %1 %2/%3:").arg(column, row.value(0), row.value(1));
                    // Fields 0 and 1 are the section and the staff id, already in the label; the
                    // sums begin at 2.
                    for (qsizetype i = 2; i < row.size(); ++i)
                        line += QLatin1Char(' ') + Shown(row.value(i).toDouble());
                    shown << line;
                }
        // First visits are looked for in the same days as the receipts, but by the visit's own
        // time. A receipt of March whose patient first came in February is therefore no
        // first-visit money for March, yet it is for a range that takes in both days.
        const QString visits = QStringLiteral("patlog.start_patient>=%1 and patlog.start_patient<=%2").arg(Day(begin), Day(end, true));
        // What is due is fee_need plus payBefore, so a repayment with no fee of its own still
        // shows: R8, with payBefore 50 and no fee_need given, adds 50 to the due and 50 to the
        // received amount.
        for (const QStringList &row : db.Rows(QStringLiteral("select receipt.section, %1+%2, %3, %4 from receipt where %5 "
                                                             "and iscancel=0 group by receipt.section")
                                                  .arg(ReceiptFigures::Sum("fee_need"), ReceiptFigures::Sum("payBefore"),
                                                       ReceiptFigures::Sum("fee_fact"),
                                                       ReceiptFigures::Sum(FirstVisitPaid(visits)), range)))
            if (Shown(row.value(1).toDouble()) != "0.00" || Shown(row.value(2).toDouble()) != "0.00"
                || Shown(row.value(3).toDouble()) != "0.00")
                shown << QStringLiteral("每日门店收费 %1: %2 %3 %4")
                             .arg(row.value(0), Shown(row.value(1).toDouble()), Shown(row.value(2).toDouble()),
                                  Shown(row.value(3).toDouble()));
        // Windows hands over only the seven methods of Methods(), yet its result has to hold cash,
        // member card and bank card as well. They are added by hand here with the names that the
        // window's lines must carry.
        QList<PAY_METHOD> methods = Methods();
        PAY_METHOD cash, card, bank;
        cash.name = QStringLiteral("现金"), cash.column = QStringLiteral("fact_cash");
        card.name = QStringLiteral("会员卡"), card.column = QStringLiteral("fact_card");
        bank.name = QStringLiteral("银行卡"), bank.column = QStringLiteral("fact_creditcard"), bank.noteColumn = "banknote";
        methods << cash << card << bank;
        // Grouping by the first field gives a line for each note. Cash and member card have no
        // note column and select a constant '' instead, which makes one group of all their
        // receipts. Type 3 and receipts with a section are left out of this window.
        for (const QString &cashier : {QString(), QStringLiteral("C1")})
            for (const PAY_METHOD &method : methods)
                for (const QStringList &row : db.Rows(
                         QStringLiteral("select %1, %2 from receipt where %3%4 and iscancel=0 and type<>3 and "
                                        "section='' group by 1")
                             .arg(method.noteColumn.isEmpty() ? QStringLiteral("''") : method.noteColumn,
                                  ReceiptFigures::Sum(method.column), range,
                                  cashier.isEmpty() ? QString() : QStringLiteral(" and receiver=") + SqlQuote(cashier))))
                    if (Shown(row.value(1).toDouble()) != "0.00")
                        shown << QStringLiteral("缴费方式统计 %1 %2 %3: %4")
                                     .arg(cashier, method.name, row.value(0), Shown(row.value(1).toDouble()));
        QStringList cashierSums;
        for (const auto &[figure, column] : kCashierFigures)
            cashierSums << ReceiptFigures::Sum(QString::fromLatin1(column));
        // The day is the first ten characters of the time, so '2026-03-09 15:00:00' is grouped
        // under 2026-03-09. Like the split by payment, this window covers only receipts with an
        // empty section.
        for (const QString &cashier : {QString(), QStringLiteral("C1")})
            for (const QStringList &row : db.Rows(
                     QStringLiteral("select Receiver, left(oper_time,10), %1 from receipt where %2 and %3 and "
                                    "iscancel=0 and section='' group by Receiver, left(oper_time,10)")
                         .arg(cashierSums.join(QLatin1Char(',')), range,
                              cashier.isEmpty() ? QStringLiteral("receiver<>''")
                                                : QStringLiteral("receiver=") + SqlQuote(cashier)))) {
                QString line = QStringLiteral("收款员统计 %1 %2 %3:").arg(cashier, row.value(0), row.value(1));
                for (qsizetype i = 2; i < row.size(); ++i)
                    line += QLatin1Char(' ') + Shown(row.value(i).toDouble());
                shown << line;
            }
        for (const FinancialReportQueries::Request &request : Reports(begin, end)) {
            // The staff id is matched against the visit's doctor whatever the staff column is. For
            // receiver C2 the condition becomes patlog.doctor='C2'; the visits here have only D1
            // and D2, so the first-visit figure is 0.00 although C2 has receipts.
            QString visitStaff = request.allStaff ? QString() : QStringLiteral(" and patlog.doctor=") + SqlQuote(request.staffId);
            QString sums = QStringLiteral("sum(fee_fact),sum(fee_need),sum(fact_cash),sum(fact_creditcard),"
                                          "sum(fact_card),sum(fact_bonus),sum(payBefore),sum(%1)")
                               .arg(FirstVisitPaid(visits + visitStaff));
            for (const QString &column : MethodColumns())
                sums += QStringLiteral(",sum(%1)").arg(column);
            QString staff = request.allStaff ? QString()
                                             : QStringLiteral(" and receipt.%1=%2").arg(request.staffColumn, SqlQuote(request.staffId));
            const QStringList row = db.Rows(QStringLiteral("select %1 from receipt where %2%3 and receipt.iscancel=0 "
                                                           "and receipt.ispayed=1")
                                                .arg(sums, range, staff))
                                        .value(0);
            QString line = QStringLiteral("财务报告 %1 %2:").arg(request.staffColumn, request.staffId);
            for (const QString &value : row)
                line += QLatin1Char(' ') + Shown(value.toDouble());
            shown << line;
        }
        shown.sort();
        return shown;
    }

    // A receipt's takings when its patient came for the first time in the
    // visits' range, asked the plainest way.
    static QString FirstVisitPaid(const QString &visits)
    {
        // The patient is tested with IN, not joined, so a receipt counts once however many first
        // visits lie in the range. With V1 and V5 both in March, a join would pair each of P's
        // receipts with two visits and double the money.
        return QStringLiteral("if(receipt.Client in (select patient from patlog where bOrigin=1 and %1),"
                              "receipt.fee_fact,0)")
            .arg(visits);
    }

    static QString StaffNarrowed(const char *column)
    {
        // One list serves the four staff columns because their ids do not overlap: Server finds D1
        // in it, Business N1, Receiver C1 and assist_server A1. Other members, such as D2 or N2,
        // are filtered out.
        return QStringLiteral("%1 IN ('D1','N1','C1','A1')").arg(column);
    }

    static QList<PAY_METHOD> Methods()
    {
        QList<PAY_METHOD> methods;
        int id = 1;
        for (const char *column : {"fact_ybcard", "fact_gift", "other1", "other2", "other3", "other4", "other5"}) {
            PAY_METHOD method;
            method.id = id;
            // Ids are single bits, 1, 2, 4 up to 64 for the seventh method, so no two methods
            // share one.
            id *= 2;
            method.name = QString::fromLatin1(column);
            method.column = QString::fromLatin1(column);
            // The note columns of the two fact_ methods lack that prefix: fact_ybcard goes with
            // ybcardnote and fact_gift with giftnote, while other2 simply becomes other2note. The
            // QByteArray makes the comparison one of text instead of pointers.
            method.noteColumn = (column == QByteArray("fact_ybcard") ? QStringLiteral("ybcard")
                                 : column == QByteArray("fact_gift") ? QStringLiteral("gift")
                                                                      : QString::fromLatin1(column))
                                + QStringLiteral("note");
            method.enabled = true;
            methods << method;
        }
        return methods;
    }

    static QStringList MethodColumns()
    {
        // These are method columns that the added receipts fill: X1 alone has 30, 7 and 20 in
        // them, so a mix-up between columns would show.
        return {QStringLiteral("fact_ybcard"), QStringLiteral("fact_gift"), QStringLiteral("other2")};
    }

    static QList<FinancialReportQueries::Request> Reports(const QDate &begin, const QDate &end)
    {
        QList<FinancialReportQueries::Request> requests;
        // An empty member stands for all staff and sets allStaff below. Column names are written
        // in mixed case, which MySQL does not distinguish; the same spelling goes into the labels
        // of both sides.
        for (const auto &[column, member] : {std::pair{"Server", ""}, std::pair{"Server", "D1"},
                                             std::pair{"receiver", "C2"}, std::pair{"Business", "N1"},
                                             std::pair{"assist_server", "A1"}}) {
            FinancialReportQueries::Request request;
            request.begin = begin;
            request.end = end;
            request.staffColumn = QString::fromLatin1(column);
            request.allStaff = *member == 0;
            request.staffId = QString::fromLatin1(member);
            requests << request;
        }
        return requests;
    }
};

TEST_F(ChargeDayReceiptsTest, WindowsMatchTheReceiptsAfterEachChange)
{
    // With secondDesk set, the statements run on the leased connection instead of the test's own,
    // so the summary has to follow writes from either.
    struct Case {
        const char *change;
        QStringList statements;
        bool secondDesk = false;
    };
    // Each case starts from freshly added base rows, so their order does not matter and a case may
    // delete or void freely. Several move a receipt between groups: R2 changes day, staff, branch
    // and note at once, so its money must leave the old places and appear in the new ones.
    const QList<Case> cases = {
        {"as saved", {}},
        {"a receipt voided with its counter-receipt",
         {"UPDATE receipt SET iscancel=1 WHERE id='R1'",
          "INSERT INTO receipt (id, Client, Server, Receiver, oper_time, ispayed, iscancel, original, fee_total, "
          "fee_need, fee_fact, fact_cash) VALUES ('R1C','P','D1','C1','2026-03-12 09:00:00',1,1,'R1',-100,-100,-100,-100)"}},
        {"a refund request approved the next month",
         {"UPDATE receipt SET ispayed=1, oper_time='2026-04-03 09:00:00' WHERE id='Q6'"}},
        {"a debt repaid on a month's last evening",
         {"INSERT INTO receipt (id, Client, Server, Receiver, oper_time, ispayed, iscancel, payBefore, fee_fact, "
          "fact_cash) VALUES ('R8','P','D2','C2','2026-04-30 18:00:00',1,0,50,50,50)"}},
        {"a receipt moved to another day, staff, branch and note",
         {"UPDATE receipt SET oper_time='2026-04-15 10:00:00', Server='D3', Business='N2', Receiver='C2', "
          "assist_server='A2', banknote='农行', section='B2' WHERE id='R2'"}},
        {"a second desk's save and change",
         {"INSERT INTO receipt (id, Client, Server, Business, Receiver, oper_time, ispayed, iscancel, fee_total, "
          "fee_need, fee_fact, other1, other1note) VALUES ('S1','P','D1','N1','C1','2026-03-09 15:00:00',1,0,33.333,"
          "33.333,33.333,33.333,'支付')",
          "UPDATE receipt SET fact_cash=fact_cash+1.005, fee_fact=fee_fact+1.005 WHERE id='R6'"},
         true},
        {"a station's copy, lines before their receipt",
         {"INSERT INTO detail (id, receipt, name, category, quantity, discount_fee, fact_pay) VALUES "
          "('CL','RC','补牙','T',1,10,10)",
          "INSERT INTO receipt (id, Client, Server, Receiver, oper_time, ispayed, iscancel, section, fee_total, "
          "fee_need, fee_fact, fact_cash) VALUES ('RC','Pb','D1','C1','2026-03-10 12:00:00',1,0,'B2',10,10,10,10)"}},
        {"a station's copy replacing a receipt, then its lines",
         {"REPLACE INTO receipt (id, Client, Server, Receiver, oper_time, ispayed, iscancel, section, fee_total, "
          "fee_need, fee_fact, fact_cash) VALUES ('R3','P','D2','C1','2026-03-04 10:00:00',1,0,'',200,200,200,200)",
          "REPLACE INTO detail (id, receipt, name, category, quantity, discount_fee, fact_pay) VALUES "
          "('L3','R3','洁牙','T',1,200,200)"}},
        {"a copy paying a receipt on its key",
         {"INSERT INTO receipt (id, ispayed, fee_fact) VALUES ('P1', 1, 300) ON DUPLICATE KEY UPDATE "
          "ispayed=VALUES(ispayed), fee_fact=VALUES(fee_fact), fact_cash=VALUES(fee_fact)"}},
        {"a patient's receipts deleted", {"DELETE FROM receipt WHERE Client='P'"}},
        {"a patient deleted with his visits",
         {"DELETE FROM receipt WHERE Client='Pb'", "DELETE FROM patlog WHERE patient='Pb'"}},
        {"a first visit added at another desk the month before",
         {"INSERT INTO patlog VALUES ('V4','Pb','D1','B2',1,'2026-02-25 09:00:00')"},
         true},
        {"the same patient's second first visit in the range, at another branch",
         {"INSERT INTO patlog VALUES ('V5','P','D2','B2',1,'2026-03-20 09:00:00')"}},
        {"a return visit changed to a first visit at another desk, the first one deleted",
         {"UPDATE patlog SET bOrigin=1 WHERE id='V3'", "DELETE FROM patlog WHERE id='V1'"},
         true},
        {"a receipt moved to another patient",
         {"UPDATE receipt SET Client='Pb' WHERE id='R2'", "UPDATE receipt SET Client='P' WHERE id='bR7'"}},
        {"many receipts in one statement, voids cleared",
         {"UPDATE receipt SET fact_cash=fact_cash/3, iscancel=0"}},
    };
    struct Range {
        const char *name;
        QDate begin, end;
    };
    // The ranges cut the same receipts differently. X1 of 27 February is outside March but inside
    // the broken months, and the repayment of 30 April is seen only by the year. Amounts lost or
    // counted twice where a part of a month meets a whole one would show here.
    const Range ranges[] = {{"March", QDate(2026, 3, 1), QDate(2026, 3, 31)},
                            {"broken months", QDate(2026, 2, 20), QDate(2026, 4, 10)},
                            {"a whole month and part of the next", QDate(2026, 3, 1), QDate(2026, 4, 15)},
                            {"part of a month and the whole next", QDate(2026, 2, 27), QDate(2026, 3, 31)},
                            {"one day", QDate(2026, 3, 9), QDate(2026, 3, 9)},
                            {"the year", QDate(2026, 1, 1), QDate(2026, 12, 31)}};
    // The windows read through this leased connection and Rows through db, so each comparison also
    // needs the changes of one to be visible to the other.
    CRecordsetLease rs(&CTestBus::BusSend);
    ASSERT_TRUE(rs);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        // The tables are emptied with DELETE because TRUNCATE does not fire delete triggers in
        // MySQL, and the summary would keep the previous case's money.
        for (const char *table : {"detail", "repayment", "receipt", "patlog"})
            ASSERT_TRUE(db.Exec(QStringLiteral("DELETE FROM %1").arg(table)));
        // Once the receipts are gone the summary must have no rows at all, not rows of zeros. This
        // also proves that a case begins without leftovers.
        ASSERT_EQ(db.Value("SELECT COUNT(*) FROM day_receipts"), "0");
        AddBase();
        for (const QString &sql : c.statements)
            if (c.secondDesk)
                ASSERT_TRUE(Recordset::Execute(rs.Get(), sql)) << sql.toStdString();
            else
                ASSERT_TRUE(db.Exec(sql)) << sql.toStdString() << " " << db.LastError().toStdString();
        // The summary itself is checked before the windows read it, which tells a wrongly kept row
        // apart from a window that reads right rows wrongly.
        ExpectDayReceiptsKept();
        for (const Range &range : ranges) {
            SCOPED_TRACE(range.name);
            const QStringList rows = Rows(range.begin, range.end);
            EXPECT_FALSE(rows.isEmpty());
            EXPECT_EQ(Windows(rs.Get(), range.begin, range.end), rows);
        }
    }
}

// A restore brings the receipts back without the triggers: the next login
// makes them again and sums what was written meanwhile.
TEST_F(ChargeDayReceiptsTest, LoginRearmsTheSummaryLeftWithoutItsTriggers)
{
    AddBase();
    // Only the update trigger goes, so the payment of P1 on the next statement reaches the receipt
    // but not the summary.
    ASSERT_TRUE(db.Exec("DROP TRIGGER day_receipts_changed"));
    ASSERT_TRUE(db.Exec("UPDATE receipt SET ispayed=1, fee_fact=300, fact_cash=300 WHERE id='P1'"));
    // SELECT * has no order of its own. Sorting by fifteen columns puts the kept and the
    // recomputed rows in the same sequence, so the lists differ only if the rows do.
    const QString order = QStringLiteral(" ORDER BY 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15");
    // Proves that the summary really is out of step before the login; otherwise the final check
    // could pass without the login having mended anything.
    EXPECT_NE(db.Rows(QStringLiteral("SELECT * FROM day_receipts") + order), db.Rows(DayReceipts::Summary().RebuiltRows() + order));
    Module().OnUserLogin();
    // The login does not wait for the summary work, so the test must, or the checks below would
    // race with the worker.
    Module().Summaries().Wait();
    // The backslashes make the underscores literal, since a bare _ in LIKE matches any character.
    // Three triggers means that the dropped one is back and the others were neither lost nor
    // doubled.
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM information_schema.triggers WHERE trigger_schema=DATABASE() AND "
                       "trigger_name LIKE 'day\\_receipts\\_%'"),
              "3");
    // A change after the login shows that the new trigger works: R1's money has to move to D9. The
    // check that follows covers this move and the payment of P1 together.
    ASSERT_TRUE(db.Exec("UPDATE receipt SET Server='D9' WHERE id='R1'"));
    ExpectDayReceiptsKept();
}

// The rebuild sums a month of receipts a statement: receipts of any time, an
// empty or odd one too, land in one part each. One that cannot finish (the
// summary's rows held by another desk) leaves the summary marked, so the next
// login rebuilds instead of trusting what it left.
TEST_F(ChargeDayReceiptsTest, RebuildByMonthsAndAFailedOneTriedAgain)
{
    AddBase();
    // As text, '2026' sorts before '2026-01-01' and '2026-03' falls between the end of February
    // and '2026-03-01', so the parts must meet without gaps; the empty and NULL times need a place
    // too. The amounts run from 10 to 15, so a receipt lost or counted twice changes a sum
    // recognisably.
    ASSERT_TRUE(db.Exec("INSERT INTO receipt (id, Client, Server, section, oper_time, ispayed, iscancel, fee_need, "
                        "fee_fact) VALUES ('T1','P','D1','',NULL,0,0,10,0), ('T2','P','D1','','',1,0,11,11), "
                        "('T3','P','D1','','2026',1,0,12,12), ('T4','P','D1','','2026-03',1,0,13,13), "
                        "('T5','P','D1','','2025-12-31 23:59:59',1,0,14,14), ('T6','P','D1','','2027-01-01',1,0,15,15)"));
    CRecordsetLease rs(&CTestBus::BusSend);
    ASSERT_TRUE(rs);
    // The triggers have already filled the summary, so it is emptied first; what the check finds
    // afterwards can only come from the rebuild.
    ASSERT_TRUE(rs.Execute(QStringLiteral("DELETE FROM day_receipts")));
    ASSERT_TRUE(DayReceipts::Summary().Rebuild(rs.Get()));
    ExpectDayReceiptsKept();

    // The rows locked below are released only after Wait() returns, so the rebuild must give up by
    // itself. It can never get the lock by waiting longer.
    ShortLockWaits();
    ASSERT_TRUE(db.Exec("DROP TRIGGER day_receipts_changed"));
    // With the update trigger gone this amount is missed, which gives the login something to
    // repair.
    ASSERT_TRUE(db.Exec("UPDATE receipt SET fee_fact=99 WHERE id='T3'"));
    // FOR UPDATE keeps its row locks only while a transaction is open; with autocommit they would
    // be gone when the select ends. The check on the next line makes sure that there were rows to
    // lock.
    ASSERT_TRUE(db.Exec("START TRANSACTION"));
    ASSERT_FALSE(db.Rows("SELECT kind FROM day_receipts FOR UPDATE").isEmpty());
    Module().OnUserLogin();
    Module().Summaries().Wait();
    ASSERT_TRUE(db.Exec("ROLLBACK"));
    // The mark is a comparison of two values: the summary counts as marked while marked is ahead
    // of rebuilt, and a rebuild that succeeds brings this back to 0.
    const QString marked = QStringLiteral("SELECT marked>rebuilt FROM kept_summaries WHERE name='day_receipts'");
    EXPECT_EQ(db.Value(marked), "1");
    // The lock is gone by now, so the same login call that failed before can finish the rebuild
    // and clear the mark.
    Module().OnUserLogin();
    Module().Summaries().Wait();
    EXPECT_EQ(db.Value(marked), "0");
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM information_schema.triggers WHERE trigger_schema=DATABASE() AND "
                       "trigger_name LIKE 'day\\_receipts\\_%'"),
              "3");
    ExpectDayReceiptsKept();
}

// A login that finds the summary marked (a desk killed in a change, a
// restore) goes on at once: the rebuild runs on a worker with its own
// connection, here held at its turn by another desk's rebuild, while a desk
// saves through the triggers; once the turn is free it ends, the mark cleared
// and the summary equal to its rows, that save counted once.
TEST_F(ChargeDayReceiptsTest, ALoginWithAMarkedSummaryGoesOnWhileItIsRebuilt)
{
    AddBase();
    CRecordsetLease rs(&CTestBus::BusSend);
    ASSERT_TRUE(rs && DayReceipts::Summary().Mark(rs.Get()));
    // Each row is made wrong by 7, so merely clearing the mark would not pass the final check; the
    // rows have to be summed again.
    ASSERT_TRUE(rs.Execute(QStringLiteral("UPDATE day_receipts SET fee_fact=fee_fact+7")));
    // The name must equal the one the rebuild asks for, database name included, or the lock would
    // hold up nobody.
    const QString turn = QStringLiteral("CONCAT('q8_kept_', DATABASE(), '_day_receipts')");
    // GET_LOCK belongs to the connection that takes it, so db holds up the worker's connection.
    // With a timeout of 0 it answers 1 only if the lock was free at once.
    ASSERT_EQ(db.Value(QStringLiteral("SELECT GET_LOCK(%1, 0)").arg(turn)), "1");
    // The lock is still held here, so a login that rebuilt on this thread would be stuck at this
    // call.
    Module().OnUserLogin();
    // The login is back; its rebuild is seen waiting for the turn.
    ASSERT_TRUE(AwaitServer([&] {
        // The pattern is anchored at the start, so this query, which begins with SELECT COUNT,
        // does not find itself in the process list.
        return db.Value("SELECT COUNT(*) FROM information_schema.processlist WHERE info LIKE 'select GET_LOCK(%q8_kept_%'") != "0";
    }));
    const QString marked = QStringLiteral("SELECT marked>rebuilt FROM kept_summaries WHERE name='day_receipts'");
    EXPECT_EQ(db.Value(marked), "1");
    // Saved while the worker waits, through the triggers, into a summary about to be rebuilt.
    // Counted both by its trigger and by the rebuild, L1 would add 40 instead of 20.
    ASSERT_TRUE(rs.Execute(QStringLiteral("INSERT INTO receipt (id, Client, Server, section, oper_time, ispayed, iscancel, "
                                          "fee_need, fee_fact) VALUES ('L1','P','D1','','2026-03-09 10:00:00',1,0,20,20)")));
    // Only the connection that took the lock can release it, so this must go through db; the
    // answer 1 confirms that it was still held up to here.
    ASSERT_EQ(db.Value(QStringLiteral("SELECT RELEASE_LOCK(%1)").arg(turn)), "1");
    EXPECT_TRUE(Module().Summaries().Wait().isEmpty());
    EXPECT_EQ(db.Value(marked), "0");
    ExpectDayReceiptsKept();
}

} // namespace
