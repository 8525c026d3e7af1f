// The doctors' work statistics "医生工作情况统计", opened from "工作统计" of
// "经营分析": the day's registrations with their doctors, the receipts of
// 王晓梅 under "实收金额" (a receipt counts on the registration of its doctor,
// patient and day: 欧'阳娜 was registered without one), and the totals row.
#include "clinicdata.h"
#include "driver.h"
#include "stepparts.h"

namespace {

const QString kDoctorStatistics = QStringLiteral("医生工作情况统计");

// The statistics grid: the one whose header has "实收金额".
QWidget *DoctorStatisticsGrid(CDriver &d)
{
    for (QWidget *grid : d.grids(d.window(kDoctorStatistics))) {
        if (CDriver::rowTexts(grid, 0).contains(QStringLiteral("实收金额")))
            return grid;
    }
    return nullptr;
}

bool DoctorStatisticsShowTheDay(CDriver &d)
{
    QWidget *grid = DoctorStatisticsGrid(d);
    if (!grid || CDriver::rowCount(grid) < 2)
        return false;
    const QStringList header = CDriver::rowTexts(grid, 0);
    const int patientCol = header.indexOf(QStringLiteral("患者"));
    const int paidCol = header.indexOf(QStringLiteral("实收金额"));
    QStringList seen;
    QString paid;
    for (int row = 1; row < CDriver::rowCount(grid) - 1; ++row) {
        const QStringList cells = CDriver::rowTexts(grid, row);
        d.note(cells.join(u' '));
        seen << cells.value(patientCol);
        const QString name = cells.value(patientCol);
        if ((name == Shown(kPatients[2].name) || name == Text(kPatients[2].name)) && !cells.value(paidCol).isEmpty())
            paid = cells.value(paidCol);
    }
    const QStringList total = CDriver::rowTexts(grid, CDriver::rowCount(grid) - 1);
    const QStringList missing = MissingPatients(seen);
    d.note(QStringLiteral("seen: %1; missing: %2; paid %3; total: %4")
               .arg(seen.join(u' '), missing.join(u' '), paid, total.join(u' ')));
    if (!missing.isEmpty())
        return false;
    return total.value(0) == QStringLiteral("合计") && paid.toDouble() > 0
        && total.value(paidCol).toDouble() >= paid.toDouble();
}

const StepRegistrar doctorStatistics("count the day's registrations in 工作统计", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("经营分析"), QStringLiteral("工作统计"));
    s.waitFor(QStringLiteral("the window ") + kDoctorStatistics, [](CDriver &d) { return d.findWindow(kDoctorStatistics); });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kDoctorStatistics), QStringLiteral("统计"))); });
    s.waitFor(QStringLiteral("the day's registrations, 王晓梅's receipts and the totals"), DoctorStatisticsShowTheDay);
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("doctor-statistics"), d.window(kDoctorStatistics));
        d.keyLater(d.window(kDoctorStatistics), Qt::Key_Escape);
    });
    s.waitFor(QStringLiteral("the window to close"), [](CDriver &d) { return !d.findWindow(kDoctorStatistics); });
});

} // namespace
