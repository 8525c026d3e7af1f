// A test module that registers settings pages at start-up, as the modules
// of the system do: one page for each sheet, titled after the module.
// Module "B" also registers its local page twice and sends a null page; its
// system page is wider and higher than the others, as a placed page is.
#include "bus.h"
#include "settingspage.h"

namespace {

class CTestPage : public CSettingsPage {
public:
    explicit CTestPage(const QString &title) { setWindowTitle(title); }
    void Load() override {}
    bool OnApply() override { return true; }
};

PFN_BUS_SEND busSend = nullptr;
CTestPage *localPage = nullptr;
CTestPage *systemPage = nullptr;

void AddPage(CSettingsPage *page, intptr_t system)
{
    busSend(PM_SETTING_ADD_PAGE, reinterpret_cast<intptr_t>(page), system);
}

void OnHostInit(intptr_t, intptr_t)
{
    const QString name = QStringLiteral(TEST_MODULE_NAME);
    localPage = new CTestPage(name + QString::fromUtf8("本地"));
    systemPage = new CTestPage(name + QString::fromUtf8("系统"));
    AddPage(localPage, 0);
    AddPage(systemPage, 1);
    if (name == QLatin1String("B")) {
        systemPage->setMinimumSize(620, 420);
        AddPage(localPage, 0);
        AddPage(nullptr, 0);
    }
}

void OnHostExit(intptr_t, intptr_t)
{
    delete localPage;
    delete systemPage;
}

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND send)
{
    busSend = send;
    MODULE_HANDLE self = ModuleHandleOf(reinterpret_cast<const void *>(&OnHostInit));
    busRegister(PM_HOST_INIT, self, OnHostInit);
    busRegister(PM_HOST_EXIT, self, OnHostExit);
}
