// The registry module's handlers, each handing over to the registry or the upgrade run.
#include "varrickmodule.h"

#include "trace.h"

CVarrickModule::CVarrickModule(PFN_BUS_SEND busSend)
    : m_upgrade(busSend, m_registry)
{
    Trace("VARRICK.DLL Initializing!\n");
}

CVarrickModule::~CVarrickModule()
{
    Trace("VARRICK.DLL Terminating!\n");
}

// Modules that refused to start are gone by now; their descriptors go first.
void CVarrickModule::OnHostStart()
{
    m_registry.DropUnloaded();
    m_upgrade.RunAtStart();
}

// The host frees the modules right after this message, some of them before
// this one: the prototypes are deleted while their code is still there.
void CVarrickModule::OnHostExit()
{
    m_registry.DeleteAll();
}

void CVarrickModule::OnTableRegister(TABLE_DESC *desc)
{
    m_registry.Register(desc);
}

void CVarrickModule::OnTableGetList(intptr_t *list)
{
    if (list)
        *list = reinterpret_cast<intptr_t>(&m_registry.List());
}

void CVarrickModule::OnTableFindByName(const char *table, TABLE_DESC **found)
{
    if (table && found)
        *found = m_registry.FindByName(QString::fromUtf8(table));
}

void CVarrickModule::OnTableFindByCode(uint16_t code, TABLE_DESC **found)
{
    if (code != 0 && found)
        *found = m_registry.FindByCode(code);
}
