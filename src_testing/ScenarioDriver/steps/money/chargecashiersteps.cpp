// The cashier statistics on the day's receipts and member-card operations:
// "收款员统计" shows 李医生's takings as cashier and the cards' openings and
// recharges of the cashiers who took them, "折扣统计" holds the discount of
// 王晓梅's receipt in its cashier's rows, and the quick statistics pane on
// the menu bar counts the logged-in user's own day.
#include "statwindowparts.h"

#include "sqlquote.h"

#include <QCheckBox>
#include <QPushButton>

namespace {

const QString kCashierStatistics = QStringLiteral("收款员统计");
// The window's title; RunStatistic also gets the different menu text 折扣统计.
const QString kDiscountStatistics = QStringLiteral("折扣原因统计");

// Builds a condition for a WHERE clause from the date shown in the window, so the query follows
// the window's day. For 2024-05-10 the column must lie between '2024-05-10' and '2024-05-10}' as
// text; } sorts after a space, which lets in every clock time of that day. The column is a
// parameter because receipts and card operations name their time differently.
QString CashierDayRange(CDriver &d, const QString &window, const char *column)
{
    const QString day = StatDayShown(d, window, "1185");
    return QStringLiteral("%1 >= %2 AND %1 <= %3")
        .arg(QLatin1String(column), SqlQuote(day), SqlQuote(day + QLatin1Char('}')));
}

// The pane of the menu bar, found by its class, shown or behind another
// pane's tab.
QWidget *QuickStatPane()
{
    // allWidgets() lists hidden widgets too, which is needed while another tab covers the pane.
    // Comparing the class name as text avoids needing the class declaration here. Callers may use
    // the result unchecked, since a missing pane throws.
    for (QWidget *widget : QApplication::allWidgets())
        if (QLatin1String(widget->metaObject()->className()) == QLatin1String("CQuickStatPane"))
            return widget;
    throw StepFailed(QStringLiteral("no quick statistics pane on the menu bar"));
}

const StepRegistrar cashierDays("see the day per cashier in 收款员统计", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("财务中心"), kCashierStatistics);
    s.waitFor(QStringLiteral("the window ") + kCashierStatistics,
              [](CDriver &d) { return d.findWindow(kCashierStatistics); });
    s.act([](CDriver &d) {
        auto *cards = d.child<QCheckBox>(d.window(kCashierStatistics), "2075");
        // A click toggles the box, so it is clicked only when unticked; otherwise a box that was
        // already on would be switched off.
        if (!cards->isChecked())
            d.click(cards);
        d.clickLater(d.button(d.window(kCashierStatistics), QStringLiteral("查 询")));
    });
    s.waitFor(QStringLiteral("李医生's 患者消费实收 and the cards' takings as stored"), [](CDriver &d) {
        QWidget *grid = d.child<QWidget>(d.window(kCashierStatistics), "2121");
        const QStringList captions = CDriver::rowTexts(grid, 1);
        // The caption 合计 occurs in more than one column group. The first one belongs to the
        // patients' charges and the last one to the card operations.
        const int chargeFee = int(captions.indexOf(QStringLiteral("合计")));
        const int fillFee = int(captions.lastIndexOf(QStringLiteral("合计")));
        // The doctor starts at "0.00", so a missing row agrees with a stored sum of zero. The card
        // total starts empty and must be found, as an empty text cannot equal the stored amount.
        QString doctorShown = QStringLiteral("0.00"), fillShown;
        for (int row = 2; row < CDriver::rowCount(grid); ++row) {
            const QStringList cells = CDriver::rowTexts(grid, row);
            if (cells.value(0) == QStringLiteral("李医生"))
                doctorShown = cells.value(chargeFee);
            // The cards' figure comes from the grand total row, since the stored sum covers all
            // receivers together.
            if (cells.value(0) == QStringLiteral("总合计"))
                fillShown = cells.value(fillFee);
        }
        const QString doctorStored = StatAmount(d.sqlValue(
            QStringLiteral("SELECT COALESCE(SUM(r.fee_fact),0) AS v FROM receipt r JOIN worker w ON w.id = r.Receiver "
                           "WHERE w.name = '李医生' AND r.iscancel = 0 AND r.section = '' AND %1")
                .arg(CashierDayRange(d, kCashierStatistics, "r.oper_time")),
            "v"));
        // Operations of type 10 are subtracted from those of types 1 and 2: fees of 300 and 200
        // and a type 10 fee of 50 give 450. Operations with an empty receiver are left out, as no
        // cashier took them.
        const QString fillStored = StatAmount(d.sqlValue(
            QStringLiteral("SELECT COALESCE(SUM(IF(opertype = 10, -operfee, operfee)),0) AS v FROM tessimoroper "
                           "WHERE opertype IN (1,2,10) AND receiver <> '' AND %1")
                .arg(CashierDayRange(d, kCashierStatistics, "operdate")),
            "v"));
        d.note(QStringLiteral("李医生 \"%1\", stored %2; cards \"%3\", stored %4")
                   .arg(doctorShown, doctorStored, fillShown, fillStored));
        // The column checks reject missing captions, which give -1, and a single 合计 that would
        // serve as both first and last. The stored card sum must be positive, so a day without
        // card takings does not pass.
        return chargeFee > 1 && fillFee > chargeFee && doctorShown == doctorStored && fillShown == fillStored
               && fillStored.toDouble() > 0;
    });
    CloseStatistic(s, kCashierStatistics, QStringLiteral("clinic-day-cashier-statistics"));
});

const StepRegistrar discounts("see the discount of 王晓梅's receipt in 折扣统计", [](Step &s) {
    RunStatistic(s, QStringLiteral("折扣统计"), kDiscountStatistics, QStringLiteral("统 计"));
    s.waitFor(QStringLiteral("the discounts of her cashier as stored"), [](CDriver &d) {
        // Both queries share this condition, so the cashier is chosen from the same set of
        // receipts that is then summed for him.
        const QString paid = QStringLiteral("r.ispayed = 1 AND r.iscancel = 0 AND r.type <> 3 AND r.section = '' AND ") +
                             CashierDayRange(d, kDiscountStatistics, "r.oper_time");
        // Finds who received a receipt of hers with a discount, meaning that the needed fee is
        // below the total. LIMIT 1 settles on one cashier if several receipts qualify.
        const QString cashier = d.sqlValue(
            QStringLiteral("SELECT w.name FROM receipt r JOIN patient p ON p.id = r.Client JOIN worker w ON "
                           "w.id = r.Receiver WHERE p.name = '王晓梅' AND r.fee_total - r.fee_need > 0 AND %1 LIMIT 1")
                .arg(paid),
            "name");
        // Sums the discounts on all of this cashier's receipts, not just hers, because the grid's
        // rows are matched by cashier and not by patient.
        const QString stored = StatAmount(d.sqlValue(
            QStringLiteral("SELECT COALESCE(SUM(r.fee_total - r.fee_need),0) AS v FROM receipt r JOIN worker w ON "
                           "w.id = r.Receiver WHERE w.name = %1 AND %2")
                .arg(SqlQuote(cashier), paid),
            "v"));
        QWidget *grid = d.child<QWidget>(d.window(kDiscountStatistics), "2121");
        // One cashier can have several rows, so their amounts in column 2 are added up: rows of 10
        // and 5.5 count as 15.5.
        double shown = 0;
        for (int row = 2; row < CDriver::rowCount(grid); ++row) {
            const QStringList cells = CDriver::rowTexts(grid, row);
            if (cells.value(0) == cashier)
                shown += cells.value(2).toDouble();
        }
        d.note(QStringLiteral("%1's rows %2, stored %3").arg(cashier, StatAmount(QString::number(shown)), stored));
        return !cashier.isEmpty() && stored.toDouble() > 0 && StatAmount(QString::number(shown)) == stored;
    });
    CloseStatistic(s, kDiscountStatistics, QStringLiteral("clinic-day-discount-statistics"));
});

const StepRegistrar quickPane("count own takings in the quick statistics pane", [](Step &s) {
    // The pane may be behind another tab. Its button is clicked only after the wait below has seen
    // the pane become visible.
    s.act([](CDriver &d) { d.barPaneClickLater(QuickStatPane()); });
    s.waitFor(QStringLiteral("the pane in front after a click on its tab"),
              [](CDriver &) { return QuickStatPane()->isVisible(); });
    s.act([](CDriver &d) { d.click(d.child<QPushButton>(QuickStatPane(), "2002")); });
    s.waitFor(QStringLiteral("the user's own figures"), [](CDriver &d) {
        const QString user = d.sqlValue(QStringLiteral("SELECT UserID FROM _SAFE_PASSWORD WHERE LOGNAME = '975'"), "UserID");
        // The value is a set of role bits, tested one by one below, so one user can have several
        // roles. Text that is no number converts to 0, which leads to the 暂无统计数据 line.
        const int sort = d.sqlValue(QStringLiteral("SELECT sort FROM worker WHERE id = %1").arg(SqlQuote(user)), "sort").toInt();
        const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // Sums one receipt column over today's receipts that name the user in the given role
        // column. The result has no decimals: 1234.56 becomes "1235".
        const auto own = [&](const char *sum, const char *column) {
            const QString value = d.sqlValue(QStringLiteral("SELECT COALESCE(SUM(%1),0) AS v FROM receipt WHERE %2 = %3 "
                                                            "AND iscancel = 0 AND oper_time >= %4 AND oper_time <= %5")
                                                 .arg(QLatin1String(sum), QLatin1String(column), SqlQuote(user),
                                                      SqlQuote(day), SqlQuote(day + QLatin1Char('}'))),
                                             "v");
            return QString::asprintf("%.0f", value.toDouble());
        };
        // The order of the appended texts matters, because the whole list is compared as one
        // string. A user who is both doctor and cashier, with 1200 and 800, gives "【收费快捷统计】 医生
        // 1200 收款员 800".
        QStringList expected = {QStringLiteral("【收费快捷统计】")};
        if (sort == 0)
            expected << QStringLiteral("暂无统计数据");
        if (sort & WORKER_SORT_DOCTOR)
            expected << QStringLiteral("医生") << own("fee_fact", "Server");
        if (sort & WORKER_SORT_ASSISTANT_DOCTOR)
            expected << QStringLiteral("助理医生") << own("fee_fact", "assist_server");
        if (sort & WORKER_SORT_NURSE)
            expected << QStringLiteral("护士") << own("fee_fact", "Business");
        // The cashier's figure sums fact_cash, whereas the other three roles use fee_fact.
        if (sort & WORKER_SORT_CASHIER)
            expected << QStringLiteral("收款员") << own("fact_cash", "Receiver");
        // The texts are read through a property by name, because the pane is held as a plain
        // QWidget here. If it had no such property, the list would be empty and the comparison
        // would fail.
        const QString shown = QuickStatPane()->property("shownTexts").toStringList().join(QLatin1Char(' '));
        d.note(QStringLiteral("shown \"%1\", expected \"%2\"").arg(shown, expected.join(QLatin1Char(' '))));
        return shown == expected.join(QLatin1Char(' '));
    });
});

} // namespace
