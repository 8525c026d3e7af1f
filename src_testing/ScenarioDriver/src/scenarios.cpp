// The scenarios and their steps in order. A window's steps are added here
// by name after their files under steps/ are written.
#include "scenariostep.h"

#include <QHash>

QStringList ScenarioSteps(const QString &scenario)
{
    static const QHash<QString, QStringList> scenarios = {
        {QStringLiteral("clinic-day"),
         {
             QStringLiteral("log in as 975"),
             QStringLiteral("add the doctor 李医生 in the staff editor"),
             QStringLiteral("register 王小明 through 初诊挂号"),
             QStringLiteral("register 欧'阳娜 through 初诊挂号"),
             QStringLiteral("register 王晓梅 through 初诊挂号"),
             QStringLiteral("change the address in 患者信息 and see it after reopening"),
             QStringLiteral("find 王晓梅 by initials wxm"),
             QStringLiteral("triage 王晓梅 to 李医生"),
             QStringLiteral("find 王小明 by mobile digits"),
             QStringLiteral("book 王小明 in 预约排班 and see the row"),
             QStringLiteral("accept and finish 王小明 from the work list"),
             QStringLiteral("find 欧'阳娜 by record number"),
             QStringLiteral("fill and save the oral-examination page"),
             QStringLiteral("book the current patient into a slot of 预约编排"),
             QStringLiteral("book, move and delete an appointment of the current patient in 预约编排"),
             QStringLiteral("charge 欧'阳娜 with F4 and save the receipt"),
             QStringLiteral("open 收银台 and start a new receipt from it"),
             QStringLiteral("open 收费信息 for the current patient"),
             QStringLiteral("open the outpatient log"),
             QStringLiteral("write a visit record of 欧'阳娜 in 病历"),
             QStringLiteral("find the record in 病历追踪"),
             QStringLiteral("count the day's records in 病历统计"),
             QStringLiteral("write a record of 欧'阳娜 on the classic record page"),
             QStringLiteral("type a phrase into the phrase grids of 病历短语"),
             QStringLiteral("see the new phrase offered when writing a record"),
             QStringLiteral("the setup menu offers 打印设置"),
             QStringLiteral("add a supplier under 本地 in 区域/机构"),
             QStringLiteral("open 物品入库 and see the first sheet number"),
             QStringLiteral("create the item 纱布 in 物品设置"),
             QStringLiteral("open 库存单据 and list the month's sheets"),
             QStringLiteral("open 库存查询 and see the stock list with its totals"),
             QStringLiteral("filter 库存查询 by 模糊查询 and switch to 库存统计"),
             QStringLiteral("add the item type 种植复查 and see its tab on the chart of 预约排班"),
             QStringLiteral("mark 李医生's early hours in 排班管理 and see the chart shade them"),
             QStringLiteral("open 李医生's week from his name on the chart of 预约排班"),
             QStringLiteral("book and register the temporary patient 赵临时 in 预约编排"),
             QStringLiteral("list every appointment through 查询 of 预约排班"),
             QStringLiteral("read the day's entries in the operation log"),
             QStringLiteral("log off and log in again"),
             QStringLiteral("close through the close dialog"),
         }},
        // The scenario's own checks: a wrong expectation fails naming its step,
        // a hang is ended by the time limit of whoever started Q8.
        {QStringLiteral("wrong-expectation"),
         {
             QStringLiteral("log in as 975"),
             QStringLiteral("find 查无此人 by the quick search"),
             QStringLiteral("close through the close dialog"),
         }},
        {QStringLiteral("hang"), {QStringLiteral("hang")}},
        // Two workstations on one database: the second desk is logged in
        // before the first registers, and learns of it only by messaging;
        // a record the first writes shows in the second's open browser.
        {QStringLiteral("first-desk"),
         {
             QStringLiteral("log in as 975"),
             QStringLiteral("add the doctor 李医生 in the staff editor"),
             QStringLiteral("register 王小明 through 初诊挂号"),
             QStringLiteral("wait for the other workstation's browser"),
             QStringLiteral("find 王小明 by mobile digits"),
             QStringLiteral("write a visit record of 王小明 in 病历"),
             QStringLiteral("close through the close dialog"),
         }},
        {QStringLiteral("second-desk"),
         {
             QStringLiteral("log in as 975"),
             QStringLiteral("tell the other workstation it is ready"),
             QStringLiteral("see 王小明 arrive in the work list"),
             QStringLiteral("find 王小明 by mobile digits"),
             QStringLiteral("open 病历 of 王小明"),
             QStringLiteral("tell the other workstation its browser is open"),
             QStringLiteral("see the record of 王小明 arrive in 病历信息"),
             QStringLiteral("close through the close dialog"),
         }},
        // Stock at two workstations: both take stock out of one batch at
        // once; the second's open stock list follows the first's stock-out.
        {QStringLiteral("stockdesks-first"),
         {
             QStringLiteral("log in as 975"),
             QStringLiteral("keep batches in the stores"),
             QStringLiteral("add the nurse 张护士, who takes stock, in the staff editor"),
             QStringLiteral("create the item 纱布 in 物品设置"),
             QStringLiteral("return 10 纱布 into batch B1 through 领用退库"),
             QStringLiteral("tell the other workstation the stock is in"),
             QStringLiteral("wait for the other workstation's 库存查询"),
             QStringLiteral("take 3 纱布 out of batch B1 at the same moment as the other workstation"),
             QStringLiteral("take 1 纱布 out of batch B1 through 物品出库"),
             QStringLiteral("see 4 纱布 in 库存查询, equal to the ledger"),
             QStringLiteral("close through the close dialog"),
         }},
        {QStringLiteral("stockdesks-second"),
         {
             QStringLiteral("log in as 975"),
             QStringLiteral("keep batches in the stores"),
             QStringLiteral("add the nurse 赵护士, who takes stock, in the staff editor"),
             QStringLiteral("tell the other workstation it is ready"),
             QStringLiteral("wait for the other workstation's stock"),
             QStringLiteral("see 10 纱布 in 库存查询, equal to the ledger"),
             QStringLiteral("tell the other workstation 库存查询 is open"),
             QStringLiteral("take 2 纱布 out of batch B1 at the same moment as the other workstation"),
             QStringLiteral("see both stock-outs in 库存查询: 5 纱布, equal to the ledger"),
             QStringLiteral("see the other workstation's stock-out change 纱布 and 合计 in 库存查询"),
             QStringLiteral("close through the close dialog"),
         }},
    };
    return scenarios.value(scenario);
}
