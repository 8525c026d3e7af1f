// Entry of the settings module: binds its handlers to the bus and passes each
// message to the module object. Arguments of the messages served:
//   PM_SETTING_GET (579)             a = const char* name, b = QString* out ("" when absent)
//   PM_SETTING_SET (578)             a = const char* name, b = const char* value
//   PM_SETTING_IS_HEAD_OFFICE (73)   b = int32_t* out: 1 when DBClass is "head" in any letter case
//   PM_SETTING_OPEN (576)            a = non-zero for the system sheet, b = non-zero: local sheet, no right check
//   PM_SETTING_ADD_PAGE (577)        a = CSettingsPage*, b = non-zero for the system sheet
#include "settingmodule.h"
#include "settingsheets.h"
#include "settingspage.h"

#include <memory>

namespace {

std::unique_ptr<CSettingModule> module;   // destroyed when the library is unloaded
std::unique_ptr<CSettingSheets> sheets;

void OnHostInit(intptr_t, intptr_t) { sheets->OnHostInit(); }
void OnUserLogin(intptr_t, intptr_t) { sheets->OnUserLogin(); }
void OnHostCommand(intptr_t a, intptr_t b)
{
    sheets->OnHostCommand(BusArgA<PM_HOST_COMMAND>(a), BusArgB<PM_HOST_COMMAND>(b));
}
void OnSettingOpen(intptr_t a, intptr_t b)
{
    sheets->OnOpen(BusArgA<PM_SETTING_OPEN>(a) != 0, BusArgB<PM_SETTING_OPEN>(b) != 0);
}
void OnAddPage(intptr_t a, intptr_t b)
{
    sheets->OnAddPage(BusArgA<PM_SETTING_ADD_PAGE>(a), BusArgB<PM_SETTING_ADD_PAGE>(b) != 0);
}

void OnSettingGet(intptr_t a, intptr_t b)
{
    module->OnSettingGet(BusArgA<PM_SETTING_GET>(a), BusArgB<PM_SETTING_GET>(b));
}
void OnSettingSet(intptr_t a, intptr_t b)
{
    module->OnSettingSet(BusArgA<PM_SETTING_SET>(a), BusArgB<PM_SETTING_SET>(b));
}
void OnIsHeadOffice(intptr_t, intptr_t b) { module->OnIsHeadOffice(BusArgB<PM_SETTING_IS_HEAD_OFFICE>(b)); }

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    if (!module)
        module = std::make_unique<CSettingModule>(busSend);
    MODULE_HANDLE self = ModuleHandleOf(reinterpret_cast<const void *>(&OnSettingGet));
    if (!sheets)
        sheets = std::make_unique<CSettingSheets>(busSend, self);
    busRegister(PM_HOST_INIT, self, &OnHostInit);
    busRegister(PM_USER_LOGIN, self, &OnUserLogin);
    busRegister(PM_HOST_COMMAND, self, &OnHostCommand);
    busRegister(PM_SETTING_OPEN, self, &OnSettingOpen);
    busRegister(PM_SETTING_ADD_PAGE, self, &OnAddPage);
    busRegister(PM_SETTING_GET, self, &OnSettingGet);
    busRegister(PM_SETTING_SET, self, &OnSettingSet);
    busRegister(PM_SETTING_IS_HEAD_OFFICE, self, &OnIsHeadOffice);
}
