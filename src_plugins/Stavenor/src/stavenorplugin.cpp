// Entry of the staff register: binds its handlers to the bus and passes each
// message to the module object. Arguments of the messages served (a handler
// does nothing when a pointer it needs is null):
//   PM_HOST_INIT (1)                   rights, term class 45, staff cache, table worker; never refuses
//   PM_USER_LOGIN (602)                adds the "员工管理" menu button
//   PM_HOST_COMMAND (4)                a = command (1), b = owner module
//   PM_STAFF_GET_NAME (8225)           a = const char* worker id, b = QString* out ("" when unknown)
//   PM_STAFF_GET_USER_NAME (8237)      b = QString* out
//   PM_STAFF_GET_PHONES (8230)         a = const char* worker id, b = QString[2] out: phone, mobile
//   PM_STAFF_GET_SORT (8228)           a = const char* worker id, b = int32_t* out (0 when unknown)
//   PM_STAFF_GET_SECTION (8226)        a = const char* worker id, b = QString* out
//   PM_STAFF_GET_USER_SECTION (8236)   b = QString* out
//   PM_STAFF_GET_BRANCH (8227)         a = const char* worker id, b = QString* out (department)
//   PM_STAFF_LIST_ACTIVE (8229)        a = WORKER_SORT mask, b = WORKER_LIST* appended to
//   PM_STAFF_LIST_FOR_ENTRY (8224)     a = WORKER_SORT mask, b = WORKER_LIST* appended to
//   PM_STAFF_LIST_BY_DOMAIN (8231)     a = const STAFF_DOMAIN_QUERY*, b = WORKER_LIST* in and out
//   PM_STAFF_LIST_WITH_RIGHT (8232)    a = right id, b = WORKER_LIST* appended to
//   PM_STAFF_GET_SCOPE_CONDITION (8233) a = const char* column, b = QString* out: a SQL condition, a branch one
//                                      with the column's table prefix ("a.Server" gives "a.section=...")
//   PM_STAFF_SECTION_ALLOWED (8256)    a = const char* branch id, b = int32_t* out 1 or 0
//   PM_STAFF_CAN_MODIFY (596)          a = const RECORD_STAMP*, b = int32_t* out 1 or 0
//   PM_STAFF_CAN_DELETE (597)          a = const RECORD_STAMP*, b = int32_t* out 1 or 0
//   PM_TABLE_UPGRADE (550)             a = const char* table, b = int32_t* version in and out
//   PM_STAFF_PICK_IN_COMBO (8238)      a = flags, b = QComboBox* whose items point at WORKER_ITEMs
//   PM_STAFF_PICK (8239)               a = WORKER_SORT mask, b = QString* out, unchanged on cancel
//   PM_NET_RECEIVED (515)              a = const NET_RECORD*, b = 1 for the local echo
#include "busentry.h"
#include "staffmodule.h"

#include <memory>

namespace {

std::unique_ptr<CStaffModule> module;   // destroyed when the library is unloaded

using M = CStaffModule;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_INIT, &M::OnHostInit>(),
    BusOn<PM_USER_LOGIN, &M::OnUserLogin>(),
    BusOn<PM_HOST_COMMAND, &M::OnHostCommand>(),
    BusOn<PM_STAFF_GET_NAME, &M::OnGetName>(),
    BusOn<PM_STAFF_GET_USER_NAME, &M::OnGetUserName>(),
    BusOn<PM_STAFF_GET_PHONES, &M::OnGetPhones>(),
    BusOn<PM_STAFF_GET_SORT, &M::OnGetSort>(),
    BusOn<PM_STAFF_GET_SECTION, &M::OnGetSection>(),
    BusOn<PM_STAFF_GET_USER_SECTION, &M::OnGetUserSection>(),
    BusOn<PM_STAFF_GET_BRANCH, &M::OnGetBranch>(),
    BusOn<PM_STAFF_LIST_ACTIVE, &M::OnListActive>(),
    BusOn<PM_STAFF_LIST_FOR_ENTRY, &M::OnListForEntry>(),
    BusOn<PM_STAFF_LIST_BY_DOMAIN, &M::OnListByDomain>(),
    BusOn<PM_STAFF_LIST_WITH_RIGHT, &M::OnListWithRight>(),
    BusOn<PM_STAFF_GET_SCOPE_CONDITION, &M::OnGetScopeCondition>(),
    BusOn<PM_STAFF_SECTION_ALLOWED, &M::OnSectionAllowed>(),
    BusOn<PM_STAFF_CAN_MODIFY, &M::OnCanModify>(),
    BusOn<PM_STAFF_CAN_DELETE, &M::OnCanDelete>(),
    BusOn<PM_TABLE_UPGRADE, &M::OnTableUpgrade>(),
    BusOn<PM_STAFF_PICK_IN_COMBO, &M::OnPickInCombo>(),
    BusOn<PM_STAFF_PICK, &M::OnPick>(),
    BusOn<PM_NET_RECEIVED, &M::OnNetReceived>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    BusServe(module, busRegister, busSend, kRoutes);
}
