// Entry of the cash journal and salary module: binds its handlers to the bus,
// in the order the host expects them, and passes each to the module object.
//   PM_HOST_INIT (1)                        rights 810 and 813, the four tables
//   PM_USER_LOGIN (602)                     the "财务中心" menu entries
//   PM_HOST_COMMAND (4)                     a = command (1: cash journal, 2: salary sheet), b = owner
//   PM_ACCOUNT_EDIT_SALARY_STANDARD (8385)  a = worker id: the salary standard dialog
//   PM_ACCOUNT_GET_MONTH_SALARY (8386)      a = SALARY_QUERY*, b = double* out
//   PM_TABLE_UPGRADE (550)                  a = const char* table, b = int32_t* version in and out
#include "accountmodule.h"
#include "busentry.h"

#include <memory>

namespace {

std::unique_ptr<CAccountModule> module;   // destroyed when the library is unloaded

using M = CAccountModule;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_INIT, &M::OnHostInit>(),
    BusOn<PM_USER_LOGIN, &M::OnUserLogin>(),
    BusOn<PM_HOST_COMMAND, &M::OnHostCommand>(),
    BusOn<PM_ACCOUNT_EDIT_SALARY_STANDARD, &M::OnEditSalaryStandard>(),
    BusOn<PM_ACCOUNT_GET_MONTH_SALARY, &M::OnGetMonthSalary>(),
    BusOn<PM_TABLE_UPGRADE, &M::OnTableUpgrade>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    BusServe(module, busRegister, busSend, kRoutes);
}
