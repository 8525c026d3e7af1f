// Entry of the scenario driver, a module built only for tests: loaded last
// into the real Q8, it plays the scenario that Q8_SCENARIO names (default
// "clinic-day") and saves screenshots into Q8_SCENARIO_SHOTS.
//   PM_HOST_INIT (1)   starts the scenario's clock
//   PM_HOST_EXIT (2)   stops it before the module is unloaded
#include "driver.h"
#include "scenariorunner.h"

#include "bus.h"

#include <QDir>

#include <memory>

namespace {

std::unique_ptr<CScenarioRunner> runner;

QString Setting(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

void StartScenario(intptr_t, intptr_t)
{
    runner = std::make_unique<CScenarioRunner>(Setting("Q8_SCENARIO", QStringLiteral("clinic-day")),
                                               Setting("Q8_SCENARIO_SHOTS", QDir::currentPath()));
    runner->Start();
}

void StopScenario(intptr_t, intptr_t)
{
    if (runner)
        runner->Finish();
    runner.reset();
}

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    CDriver::setBus(busSend);
    MODULE_HANDLE self = ModuleHandleOf(reinterpret_cast<const void *>(&StartScenario));
    busRegister(PM_HOST_INIT, self, &StartScenario);
    busRegister(PM_HOST_EXIT, self, &StopScenario);
}
