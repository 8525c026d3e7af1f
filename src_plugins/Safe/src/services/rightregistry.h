// Every right the modules announced at start-up, with its caption and group,
// in announcement order: what the role editor shows as the rights tree.
// Duplicates are kept; nothing is ever removed.
#pragma once

#include "bus.h"

#include <QList>
#include <QString>

struct RightEntry {
    int id = 0;
    QString name;
    int group = 0;
    QString groupName;
};

class CRightRegistry {
public:
    // Copies the item whole, so the sender may reuse it at once.
    void Add(const RIGHT_ITEM &item);
    void Add(const RightEntry &entry) { m_entries.append(entry); }
    const QList<RightEntry> &Entries() const { return m_entries; }

    // True for a right whose caption narrows what its holder sees or does
    // ("只能…", "…限本人"): holding it takes something away.
    static bool Restricts(const QString &caption);
    // Each announced id once, in announcement order; with grantingOnly the
    // restricting ones are left out.
    QList<int> Ids(bool grantingOnly) const;

private:
    QList<RightEntry> m_entries;
};
