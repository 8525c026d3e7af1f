// Every module's table descriptors, in registration order. The registry owns
// them: it deletes each with its prototypes when the program ends, while the
// modules that made them are still loaded. Descriptors of a module that the
// host unloaded after a refused start are dropped unrun, since their
// prototypes' code is gone.
#pragma once

#include "bus.h"
#include "moduleref.h"

#include <QString>

#include <vector>

// What PM_TABLE_GET_LIST hands out: the registry itself, read-only.
using TABLE_DESC_LIST = std::vector<TABLE_DESC *>;

class CTableRegistry {
public:
    CTableRegistry() = default;
    ~CTableRegistry();
    CTableRegistry(const CTableRegistry &) = delete;
    CTableRegistry &operator=(const CTableRegistry &) = delete;

    void Register(TABLE_DESC *desc);
    const TABLE_DESC_LIST &List() const { return m_list; }

    // First descriptor with a prototype whose table name matches, ignoring case.
    TABLE_DESC *FindByName(const QString &table) const;
    // First descriptor whose add, change or delete code is the code.
    TABLE_DESC *FindByCode(uint16_t code) const;

    // Forgets the descriptors whose module is no longer loaded. Their
    // prototypes cannot be deleted without their code, so they are left.
    void DropUnloaded();
    // Deletes every descriptor with its prototypes.
    void DeleteAll();

    // Filled by the wizards: the tables due for an upgrade, or found in an import file.
    TABLE_DESC_LIST &Available() { return m_available; }

private:
    struct Owners {
        CModuleRef record;
        CModuleRef detailRecord;
        CModuleRef detailRecord2;
        bool AllLoaded() const;
    };

    TABLE_DESC_LIST m_list;
    std::vector<Owners> m_owners;   // parallel to m_list
    TABLE_DESC_LIST m_available;
};
