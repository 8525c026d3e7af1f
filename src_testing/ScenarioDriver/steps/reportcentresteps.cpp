// The report centre "报表中心": today's visits by day in "初复诊统计表",
// read against the visits the day's registrations wrote.
#include "driver.h"
#include "stepparts.h"

#include <QDate>
#include <QRadioButton>
#include <QTimer>

namespace {

// Checks the visit report's row for today against counts taken straight from the patlog table. The
// step ticks a doctor, chooses the daily grouping and clicks the painted report name, in that
// order, then compares the grid with the database, querying again at each check.
const QString kReportCentre = QStringLiteral("报表中心");
const QString kVisitReport = QStringLiteral("初复诊统计表");

QWidget *ReportToolbar(CDriver &d)
{
    return d.child<QWidget>(d.mainWindow(), "reportToolbar");
}

// The report names are painted, not buttons: the first one starts 20 right of the compare button.
void ClickFirstReportName(CDriver &d)
{
    QWidget *toolbar = ReportToolbar(d);
    const QWidget *compare = d.child<QWidget>(toolbar, "compareButton");
    // geometry() is relative to the button's parent, so this point fits the toolbar only while the
    // button is its direct child. A button at x 100 and 80 wide has right() 179, which puts the
    // click at x 219, about 20 inside the name.
    const QPoint at(compare->geometry().right() + 40, 14);
    QTimer::singleShot(0, toolbar, [t = QPointer<QWidget>(toolbar), at] {
        if (!t)
            return;
        QTest::mouseMove(t, at);
        QTest::mouseClick(t, Qt::LeftButton, Qt::NoModifier, at);
    });
}

const StepRegistrar todaysVisits("see today's first visits in 初复诊统计表 of 报表中心", [](Step &s) {
    s.act([](CDriver &d) { d.barClickLater(kReportCentre); });
    s.waitFor(QStringLiteral("the report toolbar"), [](CDriver &d) { return ReportToolbar(d)->isVisible(); });
    s.act([](CDriver &d) {
        QWidget *toolbar = ReportToolbar(d);
        QTreeWidget *doctors = d.child<QTreeWidget>(toolbar, "doctorTree");
        doctors->topLevelItem(0)->setCheckState(0, Qt::Checked);
        d.click(d.button(toolbar, QStringLiteral("按日报统计")));
        d.screenshot(QStringLiteral("clinic-day-report-toolbar"), toolbar);
        ClickFirstReportName(d);
    });
    s.waitFor(QStringLiteral("today's row in ") + kVisitReport, [](CDriver &d) {
        QWidget *view = d.findView(kVisitReport);
        if (!view)
            return false;
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // Both counts match today's ISO date anywhere in start_patient; this one keeps only rows
        // whose bOrigin is not 0.
        const QString first = d.sqlValue(QStringLiteral("SELECT count(*) AS n FROM patlog WHERE bOrigin<>0 AND "
                                                        "start_patient LIKE '%1%'").arg(today), "n");
        const QString all = d.sqlValue(
            QStringLiteral("SELECT count(*) AS n FROM patlog WHERE start_patient LIKE '%1%'").arg(today), "n");
        QWidget *grid = d.child<QWidget>(view, "reportGrid");
        for (int row = 1; row < CDriver::rowCount(grid); ++row) {
            const QStringList cells = CDriver::rowTexts(grid, row);
            d.note(cells.join(u' ') + QStringLiteral(" / visits %1, first %2").arg(all, first));
            // With 3 visits, all of them first visits, the row must read 3 and 3. Fewer than three
            // first visits never pass, even when grid and table agree.
            if (cells.value(0) == today)
                return cells.value(1) == all && cells.value(2) == first && first.toInt() >= 3;
        }
        return false;
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-report-visits"), d.findView(kVisitReport)); });
});

} // namespace
