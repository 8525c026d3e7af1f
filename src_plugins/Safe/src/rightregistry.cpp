// Copies of the announced rights; the sender keeps its item.
#include "rightregistry.h"

void CRightRegistry::Add(const RIGHT_ITEM &item)
{
    m_entries.append(RightEntry{item.id, QString::fromUtf8(item.name ? item.name : ""), item.group,
                                QString::fromUtf8(item.groupName ? item.groupName : "")});
}
