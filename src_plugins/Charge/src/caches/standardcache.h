// The price list of one branch in memory: the active standards, reloaded
// when another branch is asked for. Used on the user-interface thread only.
#pragma once

#include "bus.h"
#include "recordcache.h"
#include "standardrecord.h"

#include <QList>
#include <QString>

#include <optional>

class CStandardCache {
public:
    explicit CStandardCache(PFN_BUS_SEND busSend);

    // No section: the local branch. The records stay valid until the next reload.
    QList<CStandardRecord *> &GetStandards(const std::optional<QString> &section = std::nullopt);
    CStandardRecord *FindStandard(const QString &id);   // in the local branch's list
    int GetNextStandardCode();                          // largest local code + 1
    // The records without loading (the module's unload empties them).
    QList<CStandardRecord *> &Cached() { return m_standards.List(); }

private:
    bool IsCurrent(const std::optional<QString> &section);

    PFN_BUS_SEND m_busSend;
    CRecordCache<CStandardRecord> m_standards;
    QString m_section;
};
