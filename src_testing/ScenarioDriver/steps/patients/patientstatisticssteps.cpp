// "患者信息统计", opened from "经营分析": the patients whose records were made
// today, the three of the day among them.
#include "daypatientlist.h"

namespace {

const StepRegistrar patientStatistics("list today's new patients in 患者信息统计", [](Step &s) {
    ListTheDaysPatients(s, {QStringLiteral("患者信息统计"), QStringLiteral("患者信息统计"), QStringLiteral("查询"),
                            QStringLiteral("建档日期"), 3, QStringLiteral("patient-statistics")});
});

} // namespace
