// Steps that fail for now because of a known fault of the system, with the
// fault. The scenario goes on past them; once the fault is fixed the step
// passes and the scenario fails until its line here is removed.
#include "scenariostep.h"

#include <QHash>

QString KnownFault(const QString &stepName)
{
    // step name -> the fault, while one is open
    static const QHash<QString, QString> faults = {
        {QStringLiteral("look at every open view at 1366x768 and 1920x1080 for cut or overlapping controls"),
         QStringLiteral("controls placed by fixed geometry past their panel or over each other (预约排班's "
                        "未到 and list bars, 加工单's tabs and grids, 库存查询's filter row, 治疗计划's caption, "
                        "status and fields, 收费's fields and header row, 搜索's \"<\"), grids cutting columns "
                        "beside empty room (现金日记, 器械维修, 加工费结算, 退费管理, 写短信), lists showing "
                        "internal ids (医生工作情况统计, 患者信息统计, 收费明细日志) and the quick statistics pane "
                        "past the menu bar")},
    };
    return faults.value(stepName);
}
