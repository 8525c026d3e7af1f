// Copies of the announced rights; the sender keeps its item.
#include "rightregistry.h"

#include <QRegularExpression>
#include <QSet>

void CRightRegistry::Add(const RIGHT_ITEM &item)
{
    m_entries.append(RightEntry{item.id, QString::fromUtf8(item.name ? item.name : ""), item.group,
                                QString::fromUtf8(item.groupName ? item.groupName : "")});
}

// "只能" or a leading "只" limits; so does "限" unless it is part of "权限"
// (a right) or negated as "不限" (a limit lifted).
bool CRightRegistry::Restricts(const QString &caption)
{
    static const QRegularExpression limit(QStringLiteral("^只|只能|(?<![权不])限"));
    return limit.match(caption).hasMatch();
}

QList<int> CRightRegistry::Ids(bool grantingOnly) const
{
    QList<int> ids;
    QSet<int> seen;
    for (const RightEntry &entry : m_entries) {
        if (seen.contains(entry.id) || (grantingOnly && Restricts(entry.name)))
            continue;
        seen.insert(entry.id);
        ids.append(entry.id);
    }
    return ids;
}
