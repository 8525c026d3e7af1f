// The patient module's task kinds on the shared task dialog: every kind
// has a day count, a whole number of at least zero (empty: 0).
#include "cdlgsmsconfig.h"

#include "messagebox.h"
#include "patientbus.h"

namespace {

constexpr int kAfterTreatmentKind = 201;

} // namespace

CDlgSmsConfig::CDlgSmsConfig(SMS_TASK *task, int kind, QWidget *parent)
    : CSmsTaskDialog(PatientBus(), task, kind, false, parent)
{
    const QString placeholders = QStringLiteral("模板标签说明：<PatName>病人名字   <Call>先生/女士/小朋友\n"
                                                "              <Hospital>医院名称  <Tel>预约电话   ");
    if (kind == kAfterTreatmentKind)
        ShowTexts({QStringLiteral("治疗完成后短信"), placeholders, QString(), QStringLiteral("对"),
                   QStringLiteral("天前挂号并治疗完成的患者发送短信"), QStringLiteral("填0表示当天，填1表示昨天")});
    else
        ShowTexts({QStringLiteral("生日祝福短信任务"), placeholders, QString(), QStringLiteral("提前"),
                   QStringLiteral("天发送短信（填0表示当天发送）"), QString()});
    ShowTask();
}

bool CDlgSmsConfig::CheckDays(const QString &days)
{
    if (TypedDays(days))
        return true;
    ShowMessageBox(QStringLiteral("天数参数，请填写一个大于或等于零的数字！"), windowTitle());
    return false;
}

void CDlgSmsConfig::StoreDays(const QString &days, SMS_TASK &task)
{
    task.parameter = QString::number(TypedDays(days).value_or(0));
}
