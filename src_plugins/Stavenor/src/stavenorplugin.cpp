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
//   PM_STAFF_GET_SCOPE_CONDITION (8233) a = const char* column, b = QString* out: a SQL condition
//   PM_STAFF_SECTION_ALLOWED (8256)    a = const char* branch id, b = int32_t* out 1 or 0
//   PM_STAFF_CAN_MODIFY (596)          a = const RECORD_STAMP*, b = int32_t* out 1 or 0
//   PM_STAFF_CAN_DELETE (597)          a = const RECORD_STAMP*, b = int32_t* out 1 or 0
//   PM_TABLE_UPGRADE (550)             a = const char* table, b = int32_t* version in and out
//   PM_STAFF_PICK_IN_COMBO (8238)      a = flags, b = QComboBox* whose items point at WORKER_ITEMs
//   PM_STAFF_PICK (8239)               a = WORKER_SORT mask, b = QString* out, unchanged on cancel
//   PM_NET_RECEIVED (515)              a = const NET_RECORD*, b = 1 for the local echo
#include "staffmodule.h"

#include <memory>

namespace {

std::unique_ptr<CStaffModule> module;   // destroyed when the library is unloaded

void OnHostInit(intptr_t, intptr_t) { module->OnHostInit(); }
void OnUserLogin(intptr_t, intptr_t) { module->OnUserLogin(); }
void OnHostCommand(intptr_t a, intptr_t b)
{
    module->OnHostCommand(BusArgA<PM_HOST_COMMAND>(a), BusArgB<PM_HOST_COMMAND>(b));
}
void OnGetName(intptr_t a, intptr_t b)
{
    module->OnGetName(BusArgA<PM_STAFF_GET_NAME>(a), BusArgB<PM_STAFF_GET_NAME>(b));
}
void OnGetUserName(intptr_t, intptr_t b) { module->OnGetUserName(BusArgB<PM_STAFF_GET_USER_NAME>(b)); }
void OnGetPhones(intptr_t a, intptr_t b)
{
    module->OnGetPhones(BusArgA<PM_STAFF_GET_PHONES>(a), BusArgB<PM_STAFF_GET_PHONES>(b));
}
void OnGetSort(intptr_t a, intptr_t b)
{
    module->OnGetSort(BusArgA<PM_STAFF_GET_SORT>(a), BusArgB<PM_STAFF_GET_SORT>(b));
}
void OnGetSection(intptr_t a, intptr_t b)
{
    module->OnGetSection(BusArgA<PM_STAFF_GET_SECTION>(a), BusArgB<PM_STAFF_GET_SECTION>(b));
}
void OnGetUserSection(intptr_t, intptr_t b) { module->OnGetUserSection(BusArgB<PM_STAFF_GET_USER_SECTION>(b)); }
void OnGetBranch(intptr_t a, intptr_t b)
{
    module->OnGetBranch(BusArgA<PM_STAFF_GET_BRANCH>(a), BusArgB<PM_STAFF_GET_BRANCH>(b));
}
void OnListActive(intptr_t a, intptr_t b)
{
    module->OnListActive(BusArgA<PM_STAFF_LIST_ACTIVE>(a), BusArgB<PM_STAFF_LIST_ACTIVE>(b));
}
void OnListForEntry(intptr_t a, intptr_t b)
{
    module->OnListForEntry(BusArgA<PM_STAFF_LIST_FOR_ENTRY>(a), BusArgB<PM_STAFF_LIST_FOR_ENTRY>(b));
}
void OnListByDomain(intptr_t a, intptr_t b)
{
    module->OnListByDomain(BusArgA<PM_STAFF_LIST_BY_DOMAIN>(a), BusArgB<PM_STAFF_LIST_BY_DOMAIN>(b));
}
void OnListWithRight(intptr_t a, intptr_t b)
{
    module->OnListWithRight(BusArgA<PM_STAFF_LIST_WITH_RIGHT>(a), BusArgB<PM_STAFF_LIST_WITH_RIGHT>(b));
}
void OnGetScopeCondition(intptr_t a, intptr_t b)
{
    module->OnGetScopeCondition(BusArgA<PM_STAFF_GET_SCOPE_CONDITION>(a), BusArgB<PM_STAFF_GET_SCOPE_CONDITION>(b));
}
void OnSectionAllowed(intptr_t a, intptr_t b)
{
    module->OnSectionAllowed(BusArgA<PM_STAFF_SECTION_ALLOWED>(a), BusArgB<PM_STAFF_SECTION_ALLOWED>(b));
}
void OnCanModify(intptr_t a, intptr_t b)
{
    module->OnCanModify(BusArgA<PM_STAFF_CAN_MODIFY>(a), BusArgB<PM_STAFF_CAN_MODIFY>(b));
}
void OnCanDelete(intptr_t a, intptr_t b)
{
    module->OnCanDelete(BusArgA<PM_STAFF_CAN_DELETE>(a), BusArgB<PM_STAFF_CAN_DELETE>(b));
}
void OnTableUpgrade(intptr_t a, intptr_t b)
{
    module->OnTableUpgrade(BusArgA<PM_TABLE_UPGRADE>(a), BusArgB<PM_TABLE_UPGRADE>(b));
}
void OnPickInCombo(intptr_t a, intptr_t b)
{
    module->OnPickInCombo(BusArgA<PM_STAFF_PICK_IN_COMBO>(a), BusArgB<PM_STAFF_PICK_IN_COMBO>(b));
}
void OnPick(intptr_t a, intptr_t b) { module->OnPick(BusArgA<PM_STAFF_PICK>(a), BusArgB<PM_STAFF_PICK>(b)); }
void OnNetReceived(intptr_t a, intptr_t b)
{
    module->OnNetReceived(BusArgA<PM_NET_RECEIVED>(a), BusArgB<PM_NET_RECEIVED>(b));
}

struct Registration {
    int id;
    PFN_BUS_HANDLER handler;
};

const Registration kHandlers[] = {
    {PM_HOST_INIT, OnHostInit},
    {PM_USER_LOGIN, OnUserLogin},
    {PM_HOST_COMMAND, OnHostCommand},
    {PM_STAFF_GET_NAME, OnGetName},
    {PM_STAFF_GET_USER_NAME, OnGetUserName},
    {PM_STAFF_GET_PHONES, OnGetPhones},
    {PM_STAFF_GET_SORT, OnGetSort},
    {PM_STAFF_GET_SECTION, OnGetSection},
    {PM_STAFF_GET_USER_SECTION, OnGetUserSection},
    {PM_STAFF_GET_BRANCH, OnGetBranch},
    {PM_STAFF_LIST_ACTIVE, OnListActive},
    {PM_STAFF_LIST_FOR_ENTRY, OnListForEntry},
    {PM_STAFF_LIST_BY_DOMAIN, OnListByDomain},
    {PM_STAFF_LIST_WITH_RIGHT, OnListWithRight},
    {PM_STAFF_GET_SCOPE_CONDITION, OnGetScopeCondition},
    {PM_STAFF_SECTION_ALLOWED, OnSectionAllowed},
    {PM_STAFF_CAN_MODIFY, OnCanModify},
    {PM_STAFF_CAN_DELETE, OnCanDelete},
    {PM_TABLE_UPGRADE, OnTableUpgrade},
    {PM_STAFF_PICK_IN_COMBO, OnPickInCombo},
    {PM_STAFF_PICK, OnPick},
    {PM_NET_RECEIVED, OnNetReceived},
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    MODULE_HANDLE self = ModuleHandleOf(reinterpret_cast<const void *>(&OnHostInit));
    if (!module)
        module = std::make_unique<CStaffModule>(busSend, self);
    for (const Registration &registration : kHandlers)
        busRegister(registration.id, self, registration.handler);
}
