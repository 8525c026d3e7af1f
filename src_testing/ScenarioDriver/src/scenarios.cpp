// The scenarios and their steps in order. A window's steps are added here
// by name after their files under steps/ are written.
#include "scenariostep.h"

#include <QHash>

// Gives the step names in the order they are played. A name is also the key by which the runner
// finds the step's builder and its entry among the known faults, so its text must be the same in
// all three places, down to spaces and the apostrophe in 欧'阳娜. A name with no builder is not
// noticed when the list is read: the scenario plays up to it and fails there. The same name may
// stand in several scenarios, as "log in as 975" does, so rewording a step means changing each
// list that uses it.
QStringList ScenarioSteps(const QString &scenario)
{
    // Order matters, as later steps use what earlier ones left: 张护士 is added before 纱布 is issued,
    // and the expected numbers follow the quantities, 5 issued less 2 used being 3, then 5 again
    // after the undo. Changing one quantity means changing the steps that look at the result. In
    // the two-desk scenarios a "tell" in one list answers a "wait" in the other. Keep each pair in
    // step on both sides: if both desks came to a wait before the tell the other needs, neither
    // would go on, and the runner would fail the step at its time limit.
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
             QStringLiteral("make, rename, hide, move and delete categories in 物品设置"),
             QStringLiteral("add, rename, move, hide and delete items in 物品设置"),
             QStringLiteral("add the stock recipient 张护士 in the staff editor"),
             QStringLiteral("issue 5 纱布 to 张护士"),
             QStringLiteral("see 纱布 issued to 张护士 in 医生库房"),
             QStringLiteral("record a use of 2 纱布 in 医生库房"),
             QStringLiteral("undo the use of 纱布 once in its use records"),
             QStringLiteral("count 7 纱布 in 库存盘点"),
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
        // Two workstations on one store (item and recipient made before the
        // first desk logs in): uses and undos at one desk show at once in the
        // other's 医生库房; the second desk's count list, filled before the
        // first desk's count, is refused its stale row.
        {QStringLiteral("itemwalk-first-desk"),
         {
             QStringLiteral("log in as 975"),
             QStringLiteral("issue 5 纱布 to 张护士"),
             QStringLiteral("tell the other workstation 纱布 was issued"),
             QStringLiteral("wait for the other workstation's store lists"),
             QStringLiteral("see 纱布 issued to 张护士 in 医生库房"),
             QStringLiteral("record a use of 2 纱布 in 医生库房"),
             QStringLiteral("tell the other workstation a use was saved"),
             QStringLiteral("wait for the use to arrive at the other workstation"),
             QStringLiteral("undo the use of 纱布 once in its use records"),
             QStringLiteral("tell the other workstation the use was undone"),
             QStringLiteral("wait for the undo to arrive at the other workstation"),
             QStringLiteral("count 7 纱布 in 库存盘点"),
             QStringLiteral("tell the other workstation 纱布 was counted"),
             QStringLiteral("close through the close dialog"),
         }},
        {QStringLiteral("itemwalk-second-desk"),
         {
             QStringLiteral("log in as 975"),
             QStringLiteral("create the item 纱布 in 物品设置"),
             QStringLiteral("add the stock recipient 张护士 in the staff editor"),
             QStringLiteral("tell the other workstation it is ready"),
             QStringLiteral("wait for 纱布 to be issued"),
             QStringLiteral("see 纱布 issued to 张护士 in 医生库房"),
             QStringLiteral("list 纱布 in 库存盘点 and keep it open"),
             QStringLiteral("tell the other workstation the store lists are open"),
             QStringLiteral("wait for the other workstation's use"),
             QStringLiteral("see 剩余数 of 纱布 fall to 3 in the open 医生库房"),
             QStringLiteral("tell the other workstation the use arrived"),
             QStringLiteral("wait for the other workstation's undo"),
             QStringLiteral("see 剩余数 of 纱布 back at 5 in the open 医生库房"),
             QStringLiteral("tell the other workstation the undo arrived"),
             QStringLiteral("wait for the other workstation's count"),
             QStringLiteral("count 9 纱布 in the stale 库存盘点 list and see it refused"),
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
    };
    // An unlisted name gives an empty list, which CScenarioRunner::Start takes as "no such
    // scenario" and ends the process with code 3. A scenario entered with no steps would look the
    // same. The lookup is exact and case-sensitive: "clinic-day" finds its steps, "Clinic-Day"
    // finds none. The table is built on the first call and the caller gets its own list, so the
    // runner can hold it for the whole run.
    return scenarios.value(scenario);
}
