// The chain's branches as the directory lists them: entries of the branch
// organisation type that are not hidden, in the directory's order.
#pragma once

#include "bus.h"

#include <QList>
#include <QString>

class QComboBox;

namespace ChainBranches {

struct Branch {
    QString id;
    QString name;
};

QList<Branch> List(PFN_BUS_SEND busSend);
// "全部" (no item data, selected), then every branch with its id as item data.
void FillList(PFN_BUS_SEND busSend, QComboBox *list);

} // namespace ChainBranches
