// "年度统计" of "经营分析": the charge module's income of this year against
// last year, this month's point read against the receipts the day saved.
#include "driver.h"
#include "stepparts.h"

#include <QDate>

namespace {

// Picks a kind of statistic and two years, then compares the window's own value for this month
// with a sum taken straight from the receipt table. The comparison is made inside a wait, so the
// window has time to load its figures, and both numbers are noted for the case that they differ.
const QString kAnnualWindow = QStringLiteral("年度统计");

const StepRegistrar monthsIncome("see this month's income in 年度统计", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("经营分析"), kAnnualWindow);
    s.waitFor(QStringLiteral("the window ") + kAnnualWindow, [](CDriver &d) { return d.findWindow(kAnnualWindow); });
    s.act([](CDriver &d) {
        QWidget *window = d.window(kAnnualWindow);
        d.choose(d.child<QWidget>(window, "kindList"), QStringLiteral("实际收入总额统计"));
        const int year = QDate::currentDate().year();
        d.tick(d.child<QWidget>(window, "yearTree"), QString::number(year - 1));
        d.tick(d.child<QWidget>(window, "yearTree"), QString::number(year));
    });
    s.waitFor(QStringLiteral("this month's point equal to the month's receipts"), [](CDriver &d) {
        const QDate today = QDate::currentDate();
        // TRUNCATE cuts the cents without rounding, 1234.56 to 1234, to match the whole number the
        // window returns. The month is matched by the yyyy-MM- prefix of oper_time, and COALESCE
        // turns a month without receipts into 0.
        const QString income = d.sqlValue(
            QStringLiteral("SELECT CAST(TRUNCATE(COALESCE(sum(fee_fact),0),0) AS SIGNED) AS s FROM receipt WHERE "
                           "oper_time LIKE '%1%' AND NOT (type=3 AND original<>'' AND iscancel=1 AND ispayed=0)")
                .arg(today.toString(QStringLiteral("yyyy-MM-"))),
            "s");
        // Stays -1 when the call by name does not succeed, so a failed call cannot pass for a
        // reading.
        int point = -1;
        // The years ascend: this year is the second.
        QMetaObject::invokeMethod(d.window(kAnnualWindow), "Value", Q_RETURN_ARG(int, point),
                                  Q_ARG(QString, QStringLiteral("%1月").arg(today.month())), Q_ARG(int, 1));
        d.note(QStringLiteral("point %1 / receipts %2").arg(point).arg(income));
        // The point must be above zero, or a month without income would pass as 0 equal to 0.
        return point == income.toInt() && point > 0;
    });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-annual-statistics"), d.window(kAnnualWindow));
        d.keyLater(d.window(kAnnualWindow), Qt::Key_Escape);
    });
    s.waitFor(QStringLiteral("the window to close"), [](CDriver &d) { return !d.findWindow(kAnnualWindow); });
});

} // namespace
