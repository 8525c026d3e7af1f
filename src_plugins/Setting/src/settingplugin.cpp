// Entry of the settings module: binds its handlers to the bus and passes each
// message to the module object. Arguments of the messages served:
//   PM_SETTING_GET (579)             a = const char* name, b = QString* out ("" when absent)
//   PM_SETTING_SET (578)             a = const char* name, b = const char* value
//   PM_SETTING_IS_HEAD_OFFICE (73)   b = int32_t* out: 1 when DBClass is "head" in any letter case
//   PM_SETTING_OPEN (576)            a = non-zero for the system sheet, b = non-zero: local sheet, no right check
//   PM_SETTING_ADD_PAGE (577)        a = CSettingsPage*, b = non-zero for the system sheet
#include "busentry.h"
#include "settingmodule.h"
#include "settingsheets.h"
#include "settingspage.h"

#include <memory>

namespace {

std::unique_ptr<CSettingModule> module;   // destroyed when the library is unloaded
std::unique_ptr<CSettingSheets> sheets;

using S = CSettingSheets;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_INIT, &S::OnHostInit>(),
    BusOn<PM_USER_LOGIN, &S::OnUserLogin>(),
    BusOn<PM_HOST_COMMAND, &S::OnHostCommand>(),
    BusOn<PM_SETTING_OPEN, &S::OnOpen>(),
    BusOn<PM_SETTING_ADD_PAGE, &S::OnAddPage>(),
    BusOn<PM_SETTING_GET, &CSettingModule::OnSettingGet>(),
    BusOn<PM_SETTING_SET, &CSettingModule::OnSettingSet>(),
    BusOn<PM_SETTING_IS_HEAD_OFFICE, &CSettingModule::OnIsHeadOffice>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    if (!module)
        module = std::make_unique<CSettingModule>(busSend);
    MODULE_HANDLE self = BusModuleSelf();
    if (!sheets)
        sheets = std::make_unique<CSettingSheets>(busSend, self);
    BusObject<CSettingModule>::Bind(module.get());
    BusObject<CSettingSheets>::Bind(sheets.get());
    BusRegisterAll(busRegister, self, kRoutes);
}
