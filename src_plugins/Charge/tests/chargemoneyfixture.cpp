/*
 * Turns two constant tables, one of receipts and one of their lines, into SQL inserts that give a
 * test database a month with known sums. The ids in the tables are short and local. AddReceipts
 * puts the caller's prefix before each of them, so several branches can be stored side by side
 * while links between receipts, lines and the repayment stay intact. Receipts go in first, then
 * lines, then the single repayment, and the first insert that fails ends the run.
 */
#include "chargemoneyfixture.h"

#include "testdatabase.h"

#include <QStringList>

namespace ChargeMoney {

namespace {

// One row for the receipt table. The day is month and day only, the year being added on insert,
// and original is empty unless the row reverses another receipt.
struct MoneyReceipt {
    const char *id;
    const char *day;
    const char *server;
    int paid, cancelled, type;
    const char *original;
    double total, need, payBefore, fact, cash, bank, card;
    const char *bankNote;
};

// One row for the detail table. due, paid and repaid land in discount_fee, fact_pay and debt: L3
// is due 200, paid 150, and leaves 50 there.
struct MoneyLine {
    const char *id;
    const char *receipt;
    const char *category;
    const char *name;
    double price, quantity, due, paid, repaid;
};

// In each row fact equals cash + bank + card, as in R7: 0 + 50 + 70 = 120. Keep that when changing
// a figure, and put a reversal's amounts in as negatives.
const MoneyReceipt kMoneyReceipts[] = {
    {"R1", "03-02", "D1", 1, 0, 0, "", 100, 100, 0, 100, 100, 0, 0, ""},
    {"R2", "03-03", "D1", 1, 0, 0, "", 500, 400, 0, 400, 0, 400, 0, "工行"},
    {"R3", "03-04", "D2", 1, 0, 0, "", 200, 200, 0, 150, 150, 0, 0, ""},
    {"V1", "03-05", "D1", 1, 1, 0, "", 80, 80, 0, 80, 80, 0, 0, ""},
    {"V1C", "03-05", "D1", 1, 1, 0, "V1", -80, -80, 0, -80, -80, 0, 0, ""},
    {"R4", "03-06", "D2", 1, 0, 0, "", 0, 0, 50, 50, 50, 0, 0, ""},
    {"R5", "03-07", "D1", 1, 0, 3, "", 150, 150, 0, 150, 0, 0, 150, ""},
    {"F5", "03-08", "D1", 1, 0, 3, "R5", -150, -150, 0, -150, 0, 0, -150, ""},
    {"R6", "03-09", "D1", 1, 0, 0, "", 100, 100, 0, 100, 100, 0, 0, ""},
    {"Q6", "03-09", "D1", 0, 0, 3, "R6", -100, -100, 0, -100, -100, 0, 0, ""},
    {"P1", "03-10", "D2", 0, 0, 0, "", 300, 300, 0, 0, 0, 0, 0, ""},
    {"R7", "03-11", "D2", 1, 0, 0, "", 120, 120, 0, 120, 0, 50, 70, "建行"},
};

// A counter-line keeps its positive price and turns the quantity negative, so LVC is 80 * -1 =
// -80. R4 has no line here because it is tied to L3 by the repayment row.
const MoneyLine kMoneyLines[] = {
    {"L1", "R1", "T", "补牙", 100, 1, 100, 100, 0},     {"L2", "R2", "P", "冠", 500, 1, 400, 400, 0},
    {"L3", "R3", "T", "洁牙", 200, 1, 200, 150, 50},     {"LV", "V1", "T", "补牙", 80, 1, 80, 80, 0},
    {"LVC", "V1C", "T", "补牙", 80, -1, -80, -80, 0},   {"L5", "R5", "T", "补牙", 150, 1, 150, 150, 0},
    {"LF5", "F5", "T", "补牙", 150, -1, -150, -150, 0}, {"L6", "R6", "T", "补牙", 100, 1, 100, 100, 0},
    {"LQ6", "Q6", "T", "补牙", 100, -1, -100, -100, 0}, {"LP1", "P1", "P", "冠", 300, 1, 300, 0, 0},
    {"L7", "R7", "T", "洁牙", 120, 1, 120, 120, 0},
};

// Adds the quotes and nothing more, so a text passed in must not hold an apostrophe.
QString MoneyText(const QString &text) { return QLatin1Char('\'') + text + QLatin1Char('\''); }

} // namespace

bool AddReceipts(CTestDatabase &db, const QString &section, const QString &prefix)
{
    // An empty id stays an empty string and does not become the bare prefix. With prefix "A", "V1"
    // gives 'AV1' while "" gives '', which keeps ordinary receipts free of an original.
    const auto id = [&prefix](const char *own) { return *own ? MoneyText(prefix + QString::fromUtf8(own)) : QStringLiteral("''"); };
    for (const MoneyReceipt &r : kMoneyReceipts) {
        const QString day = QStringLiteral("2026-") + QString::fromLatin1(r.day);
        // The order must follow the column list of the insert below. The day is written twice, as
        // "2026-03-02 10:00:00" and as "20260302".
        const QStringList values = {id(r.id), MoneyText(prefix + QString::fromLatin1(r.id)),
                                    MoneyText(QStringLiteral("P") + prefix), MoneyText(QString::fromLatin1(r.server)),
                                    QStringLiteral("'C1'"), MoneyText(section), MoneyText(day + QStringLiteral(" 10:00:00")),
                                    MoneyText(QString(day).remove(QLatin1Char('-'))), QString::number(r.paid),
                                    QString::number(r.cancelled), QString::number(r.type), id(r.original),
                                    QString::number(r.total), QString::number(r.need), QString::number(r.payBefore),
                                    QString::number(r.fact), QString::number(r.cash), QString::number(r.bank),
                                    MoneyText(QString::fromUtf8(r.bankNote)), QString::number(r.card)};
        if (!db.Exec(QStringLiteral("INSERT INTO receipt (id, fid, Client, Server, Receiver, section, oper_time, date, "
                                    "ispayed, iscancel, type, original, fee_total, fee_need, payBefore, fee_fact, "
                                    "fact_cash, fact_creditcard, banknote, fact_card) VALUES (%1)")
                         .arg(values.join(QLatin1Char(',')))))
            return false;
    }
    for (const MoneyLine &l : kMoneyLines) {
        const QStringList values = {id(l.id), id(l.receipt), MoneyText(QString::fromLatin1(l.category)),
                                    MoneyText(QString::fromUtf8(l.name)), QString::number(l.price),
                                    QString::number(l.quantity), QString::number(l.due), QString::number(l.paid),
                                    QString::number(l.repaid), MoneyText(section)};
        if (!db.Exec(QStringLiteral("INSERT INTO detail (id, receipt, category, name, price, quantity, discount_fee, "
                                    "fact_pay, debt, section) VALUES (%1)")
                         .arg(values.join(QLatin1Char(',')))))
            return false;
    }
    // Ties receipt R4 to line L3, which belongs to R3: the 150 paid there and these 50 make up its
    // 200.
    return db.Exec(QStringLiteral("INSERT INTO repayment (id, receipt, detail, name, category, fact_pay, section) "
                                  "VALUES (%1, %2, %3, '洁牙', 'T', 50, %4)")
                       .arg(id("Y4"), id("R4"), id("L3"), MoneyText(section)));
}

} // namespace ChargeMoney
