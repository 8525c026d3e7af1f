// The registry's list, its lookups, and the end of the descriptors it owns.
#include "tableregistry.h"

#include "tablerecord.h"

#include <unordered_set>

CTableRegistry::~CTableRegistry()
{
    DeleteAll();
}

bool CTableRegistry::Owners::AllLoaded() const
{
    return record.IsLoaded() && detailRecord.IsLoaded() && detailRecord2.IsLoaded();
}

void CTableRegistry::Register(TABLE_DESC *desc)
{
    if (!desc)
        return;
    m_list.push_back(desc);
    m_owners.push_back(Owners{CModuleRef::OfObject(desc->record), CModuleRef::OfObject(desc->detailRecord),
                              CModuleRef::OfObject(desc->detailRecord2)});
}

TABLE_DESC *CTableRegistry::FindByName(const QString &table) const
{
    for (TABLE_DESC *desc : m_list) {
        if (desc->record && desc->record->GetTableName().compare(table, Qt::CaseInsensitive) == 0)
            return desc;
    }
    return nullptr;
}

TABLE_DESC *CTableRegistry::FindByCode(uint16_t code) const
{
    for (TABLE_DESC *desc : m_list) {
        if (desc->addCode == code || desc->changeCode == code || desc->deleteCode == code)
            return desc;
    }
    return nullptr;
}

// The descriptor itself is plain data and is freed; what the prototypes own
// is lost with their module.
void CTableRegistry::DropUnloaded()
{
    TABLE_DESC_LIST kept;
    std::vector<Owners> keptOwners;
    std::unordered_set<const void *> freed;
    for (size_t i = 0; i < m_list.size(); ++i) {
        if (m_owners[i].AllLoaded()) {
            kept.push_back(m_list[i]);
            keptOwners.push_back(m_owners[i]);
        } else if (freed.insert(m_list[i]).second) {
            delete m_list[i];
        }
    }
    m_list.swap(kept);
    m_owners.swap(keptOwners);
    m_available.clear();
}

// A descriptor registered twice, or a prototype standing in two places, is
// deleted once.
void CTableRegistry::DeleteAll()
{
    DropUnloaded();
    std::unordered_set<const void *> freed;
    for (TABLE_DESC *desc : m_list) {
        if (!freed.insert(desc).second)
            continue;
        for (CTableRecord *record : {desc->record, desc->detailRecord, desc->detailRecord2}) {
            if (record && freed.insert(record).second)
                delete record;
        }
        delete desc;
    }
    m_list.clear();
    m_owners.clear();
}
