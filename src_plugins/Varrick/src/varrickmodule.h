// The table registry module as the bus sees it: it collects the modules'
// table descriptors while they start, upgrades their tables when the host
// starts, answers lookups, and deletes the descriptors when the program ends.
#pragma once

#include "bus.h"
#include "schemaupgrade.h"
#include "tableregistry.h"

class CVarrickModule {
public:
    explicit CVarrickModule(PFN_BUS_SEND busSend);
    ~CVarrickModule();   // the module's unload
    CVarrickModule(const CVarrickModule &) = delete;
    CVarrickModule &operator=(const CVarrickModule &) = delete;

    void OnHostStart();
    void OnHostExit();
    void OnTableRegister(TABLE_DESC *desc);
    void OnTableGetList(intptr_t *list);
    void OnTableFindByName(const char *table, TABLE_DESC **found);
    void OnTableFindByCode(uint16_t code, TABLE_DESC **found);

    CTableRegistry &Registry() { return m_registry; }
    CSchemaUpgrade &Upgrade() { return m_upgrade; }

private:
    CTableRegistry m_registry;
    CSchemaUpgrade m_upgrade;
};
