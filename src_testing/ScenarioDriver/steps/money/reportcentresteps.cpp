// The report centre "报表中心": today's visits by day in "初复诊统计表",
// by doctor and hour in "就诊时段统计表",
// today's first visits without a valid receipt of the day in "初诊无消费表",
// read against the visits the day's registrations wrote, today's takings
// by doctor in "收费统计表" and "综合统计表", read against the receipts the
// day saved and voided, and the day's refund netted out by category in "收费大类统计表".
#include "driver.h"
#include "layoutcheck.h"
#include "stepparts.h"

#include <QDate>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>

namespace {

const QString kReportCentre = QStringLiteral("报表中心");
const QString kVisitReport = QStringLiteral("初复诊统计表");
const QString kVisitTimesReport = QStringLiteral("就诊时段统计表");
const QString kChargeReport = QStringLiteral("收费统计表");
const QString kCombinedReport = QStringLiteral("综合统计表");
const QString kCategoryReport = QStringLiteral("收费大类统计表");
const QString kNoFeeList = QStringLiteral("初诊无消费表");

QWidget *ReportToolbar(CDriver &d)
{
    return d.child<QWidget>(d.mainWindow(), "reportToolbar");
}

// The report names are painted, not buttons: the toolbar tells where it drew one.
void ClickReportName(CDriver &d, const QString &name)
{
    QWidget *toolbar = ReportToolbar(d);
    QRect rect;
    QMetaObject::invokeMethod(toolbar, "ReportRect", Q_RETURN_ARG(QRect, rect), Q_ARG(QString, name));
    if (rect.isEmpty())
        throw StepFailed(QStringLiteral("the toolbar draws no report ") + name);
    QTimer::singleShot(0, toolbar, [t = QPointer<QWidget>(toolbar), at = rect.topLeft() + QPoint(10, 8)] {
        if (!t)
            return;
        QTest::mouseMove(t, at);
        QTest::mouseClick(t, Qt::LeftButton, Qt::NoModifier, at);
    });
}

// The group tab, "全部" ticked and the kind chosen, then the report's name.
void OpenReport(Step &s, const QString &report, const QString &kind)
{
    // The group tabs that do not fit the bar are not drawn: widened as a user would.
    s.act([](CDriver &d) {
        if (!d.barShows(kReportCentre))
            d.mainWindow()->resize(1400, d.mainWindow()->height());
    });
    s.waitFor(QStringLiteral("the group tab ") + kReportCentre, [](CDriver &d) { return d.barShows(kReportCentre); });
    s.act([](CDriver &d) { d.barClickLater(kReportCentre); });
    s.waitFor(QStringLiteral("the report toolbar"), [](CDriver &d) { return ReportToolbar(d)->isVisible(); });
    // In the bar as the host gives it room: no choice or caption cut.
    s.act([](CDriver &d) {
        const QStringList faults = LayoutCheck::Faults(ReportToolbar(d));
        if (!faults.isEmpty())
            throw StepFailed(QStringLiteral("the report toolbar: ") + faults.join(QStringLiteral("; ")));
    });
    s.act([report, kind](CDriver &d) {
        QWidget *toolbar = ReportToolbar(d);
        QTreeWidget *doctors = d.child<QTreeWidget>(toolbar, "doctorTree");
        doctors->topLevelItem(0)->setCheckState(0, Qt::Checked);
        d.click(d.button(toolbar, kind));
        d.screenshot(QStringLiteral("clinic-day-report-toolbar"), toolbar);
        ClickReportName(d, report);
    });
}

// The report opened, then asked of its view until it shows what the day
// stored; its picture kept.
void SeeReport(Step &s, const QString &report, const QString &kind, const QString &what, const QString &shot,
               bool (*shows)(CDriver &d, QWidget *view))
{
    OpenReport(s, report, kind);
    s.waitFor(what, [report, shows](CDriver &d) {
        QWidget *view = d.findView(report);
        return view && shows(d, view);
    });
    s.act([report, shot](CDriver &d) { d.screenshot(shot, d.findView(report)); });
}

const StepRegistrar todaysVisits("see today's first visits in 初复诊统计表 of 报表中心", [](Step &s) {
    SeeReport(s, kVisitReport, QStringLiteral("按日报统计"), QStringLiteral("today's row in ") + kVisitReport,
              QStringLiteral("clinic-day-report-visits"), [](CDriver &d, QWidget *view) {
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const QString first = d.sqlValue(QStringLiteral("SELECT count(*) AS n FROM patlog WHERE bOrigin<>0 AND "
                                                        "start_patient LIKE '%1%'").arg(today), "n");
        const QString all = d.sqlValue(
            QStringLiteral("SELECT count(*) AS n FROM patlog WHERE start_patient LIKE '%1%'").arg(today), "n");
        QWidget *grid = d.child<QWidget>(view, "reportGrid");
        for (int row = 1; row < CDriver::rowCount(grid); ++row) {
            const QStringList cells = CDriver::rowTexts(grid, row);
            d.note(cells.join(u' ') + QStringLiteral(" / visits %1, first %2").arg(all, first));
            if (cells.value(0) == today)
                return cells.value(1) == all && cells.value(2) == first && first.toInt() >= 3;
        }
        return false;
    });
});

// Rows by doctor in the order of each one's first visit of the day, every
// visit from 08:00 to 20:59 counted in its hour.
const StepRegistrar visitHours("see today's visits by doctor and hour in 就诊时段统计表 of 报表中心", [](Step &s) {
    SeeReport(s, kVisitTimesReport, QStringLiteral("按医生统计"),
              QStringLiteral("the hours of ") + kVisitTimesReport + QStringLiteral(" equal to the day's visits"),
              QStringLiteral("clinic-day-report-visit-hours"), [](CDriver &d, QWidget *view) {
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const QString visits = QStringLiteral("patlog l LEFT JOIN worker w ON w.id = l.doctor WHERE l.start_patient LIKE "
                                              "'%1%' AND (l.doctor = '' OR w.id IS NOT NULL)").arg(today);
        const QString hours = d.sqlValue(
            QStringLiteral("SELECT GROUP_CONCAT(CONCAT(h, '=', n) ORDER BY h SEPARATOR ',') AS hours FROM (SELECT "
                           "substr(l.start_patient, 12, 2) AS h, count(*) AS n FROM %1 AND substr(l.start_patient, 12, 2) "
                           "BETWEEN '08' AND '20' GROUP BY h) t").arg(visits), "hours");
        const QString doctors = d.sqlValue(QStringLiteral("SELECT count(DISTINCT l.doctor) AS n FROM %1").arg(visits), "n");
        // Visits stamped in the same second leave the first doctor open between them.
        const QString first = d.sqlValue(
            QStringLiteral("SELECT GROUP_CONCAT(DISTINCT IF(l.doctor = '', '未指定医生', w.name) SEPARATOR '|') AS name "
                           "FROM %1 AND l.start_patient = (SELECT min(l.start_patient) FROM %1)").arg(visits), "name");
        QWidget *grid = d.child<QWidget>(view, "reportGrid");
        const QStringList header = CDriver::rowTexts(grid, 0);
        const int rows = CDriver::rowCount(grid);
        if (rows < 3)
            return false;
        const QStringList total = CDriver::rowTexts(grid, rows - 1);
        QStringList shown;
        for (int col = 1; col < header.size(); ++col)
            if (total.value(col).toInt() > 0)
                shown << header.value(col).left(2) + u'=' + total.value(col);
        // Visits of the night count in no hour: the day may hold none in the columns.
        d.note(QStringLiteral("%1 doctors, first %2, hours %3 / visits: %4 doctors, first %5, hours %6")
                   .arg(rows - 2).arg(CDriver::rowTexts(grid, 1).value(0), shown.join(u','), doctors, first, hours));
        return total.value(0) == QStringLiteral("合计") && shown.join(u',') == hours &&
               QString::number(rows - 2) == doctors && first.split(u'|').contains(CDriver::rowTexts(grid, 1).value(0));
    });
});

const StepRegistrar todaysTakings("see today's takings in 收费统计表 of 报表中心", [](Step &s) {
    SeeReport(s, kChargeReport, QStringLiteral("按医生统计"),
              QStringLiteral("the total of ") + kChargeReport + QStringLiteral(" equal to the day's receipts"),
              QStringLiteral("clinic-day-report-takings"), [](CDriver &d, QWidget *view) {
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        const QString received = d.sqlValue(
            QStringLiteral("SELECT CAST(sum(fee_fact) AS DECIMAL(14,2)) AS s FROM receipt WHERE iscancel=0 AND date='%1'")
                .arg(today), "s");
        QWidget *grid = d.child<QWidget>(view, "reportGrid");
        const int column = CDriver::rowTexts(grid, 0).indexOf(QStringLiteral("实收金额"));
        const int rows = CDriver::rowCount(grid);
        if (column < 0 || rows < 3)
            return false;
        const QStringList total = CDriver::rowTexts(grid, rows - 1);
        d.note(total.join(u' ') + QStringLiteral(" / receipts ") + received);
        return total.value(0) == QStringLiteral("合计") && total.value(column) == received && received.toDouble() > 0;
    });
});

// The refund of the day and the receipt it refunds count together: the
// refunding doctor's categories add up to his lines and repayments of every
// valid receipt of the day, refunds among them, as "收费统计表" takes his money.
const StepRegistrar categoryReport("see the day's refund netted out by category in 收费大类统计表 of 报表中心", [](Step &s) {
    SeeReport(s, kCategoryReport, QStringLiteral("按医生统计"),
              QStringLiteral("the refunding doctor's categories adding up to his lines with the refund's"),
              QStringLiteral("clinic-day-report-categories"), [](CDriver &d, QWidget *view) {
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        const QString doctor = d.sqlValue(QStringLiteral("SELECT MIN(f.Server) AS s FROM receipt f JOIN receipt r ON r.id = f.original "
                                                         "WHERE f.iscancel = 0 AND f.date = '%1'").arg(today), "s");
        if (doctor.isEmpty())
            throw StepFailed(QStringLiteral("no refund of today to count"));
        const QString receipts = QStringLiteral("r.iscancel = 0 AND r.date = '%1' AND r.Server = '%2'").arg(today, doctor);
        const auto linesSum = [&](const char *column) {
            return d.sqlValue(QStringLiteral("SELECT COALESCE(SUM(x.%1), 0) + (SELECT COALESCE(SUM(y.fact_pay), 0) FROM receipt r "
                                             "JOIN repayment y ON y.receipt = r.id WHERE %2) AS v FROM receipt r "
                                             "JOIN detail x ON x.receipt = r.id WHERE %2")
                                  .arg(QLatin1String(column), receipts), "v").toDouble();
        };
        const QString name = d.sqlValue(QStringLiteral("SELECT name FROM worker WHERE id = '%1'").arg(doctor), "name");
        QWidget *grid = d.child<QWidget>(view, "reportGrid");
        double shown = 0;
        bool found = false;
        for (int row = 1; row < CDriver::rowCount(grid); ++row) {
            const QStringList cells = CDriver::rowTexts(grid, row);
            if (cells.value(0) != name)
                continue;
            found = true;
            for (int col = 1; col < cells.size(); ++col)
                shown += cells[col].toDouble();
        }
        const double paid = linesSum("fact_pay"), owed = linesSum("discount_fee");
        d.note(QStringLiteral("%1: shown %2, lines paid %3, owed %4").arg(name).arg(shown, 0, 'f', 2).arg(paid, 0, 'f', 2).arg(owed, 0, 'f', 2));
        const auto same = [](double a, double b) { return qAbs(a - b) < 0.005; };
        // A server the doctor list leaves out (the day's user) has no row: his
        // receipt and its refund must then net to nothing.
        if (!found)
            return same(paid, 0) && same(owed, 0);
        return same(shown, paid) || same(shown, owed);
    });
});

// 合计作废 counts each voided receipt once: its counter-receipt (voided too,
// negating it) is left out, so the day's void of 50.00 shows as 50.00.
const StepRegistrar combined("see the day's visits, bookings and takings by doctor in 综合统计表 of 报表中心", [](Step &s) {
    SeeReport(s, kCombinedReport, QStringLiteral("按医生统计"),
              QStringLiteral("the received and voided totals of ") + kCombinedReport
                  + QStringLiteral(" equal to the day's receipts and voids"),
              QStringLiteral("clinic-day-report-combined"), [](CDriver &d, QWidget *view) {
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        const QString received = d.sqlValue(
            QStringLiteral("SELECT CAST(sum(fee_fact) AS DECIMAL(14,2)) AS s FROM receipt WHERE iscancel=0 AND date='%1'")
                .arg(today), "s");
        const QString voided = d.sqlValue(
            QStringLiteral("SELECT CAST(sum(fee_need) AS DECIMAL(14,2)) AS s FROM receipt WHERE iscancel=1 AND original='' "
                           "AND date='%1'")
                .arg(today), "s");
        QWidget *grid = d.child<QWidget>(view, "reportGrid");
        const QStringList header = CDriver::rowTexts(grid, 0);
        const int rows = CDriver::rowCount(grid);
        if (rows < 3)
            return false;
        const QStringList total = CDriver::rowTexts(grid, rows - 1);
        d.note(total.join(u' ') + QStringLiteral(" / receipts ") + received + QStringLiteral(", voided ") + voided);
        if (voided.toDouble() <= 0)
            throw StepFailed(QStringLiteral("the day voided no receipt"));
        return total.value(0) == QStringLiteral("合计") &&
               total.value(header.indexOf(QStringLiteral("累计实收"))) == QStringLiteral("￥") + received &&
               total.value(header.indexOf(QStringLiteral("合计作废"))) == QStringLiteral("￥") + voided &&
               total.value(header.indexOf(QStringLiteral("挂号总数"))).toInt() > 0 && received.toDouble() > 0;
    });
});

// The list is read on a worker and filled a part at a time: its rows and
// count, once whole, are the day's unpaid first visits by time.
const StepRegistrar unpaidFirstVisits("see today's unpaid first visits in 初诊无消费表 of 报表中心", [](Step &s) {
    SeeReport(s, kNoFeeList, QStringLiteral("按日报统计"),
              QStringLiteral("the rows of ") + kNoFeeList + QStringLiteral(" equal to the day's unpaid first visits"),
              QStringLiteral("clinic-day-report-unpaid-first-visits"), [](CDriver &d, QWidget *view) {
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const QString names = d.sqlValue(
            QStringLiteral("SELECT GROUP_CONCAT(COALESCE(p.name, '') ORDER BY l.start_patient, l.id SEPARATOR '|') AS names "
                           "FROM patlog l LEFT JOIN patient p ON p.id = l.patient WHERE l.bOrigin = 1 AND l.start_patient "
                           "LIKE '%1%' AND NOT EXISTS (SELECT 1 FROM receipt r WHERE r.Client = l.patient AND r.date = '%2' "
                           "AND r.iscancel = 0)")
                .arg(today, QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))), "names");
        QStringList expected;
        if (!names.isEmpty())
            for (const QString &name : names.split(u'|'))
                expected << today + u' ' + name;
        QWidget *grid = d.child<QWidget>(view, "reportGrid");
        QStringList shown;
        for (int row = 1; row < CDriver::rowCount(grid); ++row) {
            const QStringList cells = CDriver::rowTexts(grid, row);
            shown << cells.value(0) + u' ' + cells.value(1);
        }
        const QString count = d.child<QLabel>(view, "count")->text();
        d.note(QStringLiteral("shown %1 (%2), unpaid %3").arg(shown.join(u',')).arg(count).arg(expected.join(u',')));
        return shown == expected && count == QString::number(expected.size());
    });
});

} // namespace
