// The registration log "挂号记录查询", opened from "挂号记录" of "经营分析":
// the day's registrations of the three patients with their marks and doctors.
#include "daypatientlist.h"

namespace {

const StepRegistrar registrationLog("list the day's registrations in 挂号记录", [](Step &s) {
    ListTheDaysPatients(s, {QStringLiteral("挂号记录"), QStringLiteral("挂号记录查询"), QStringLiteral("查 询"),
                            QStringLiteral("接诊医生"), 1, QStringLiteral("registration-log")});
});

} // namespace
