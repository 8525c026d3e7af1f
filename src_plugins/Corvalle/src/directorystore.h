// The statements the directory editor runs on tables domain and plant, one
// function each, every one on a recordset of its own. Typed names, codes and
// ids reach SQL only quoted.
#pragma once

#include "bus.h"

#include <QString>

class CPlantRecord;

namespace DirectoryStore {

// ChangedElsewhere: the row was changed or deleted at another workstation
// since it was read; nothing was written.
enum class Result { NoConnection, Failed, ChangedElsewhere, Done };

// Names are stored in the record base's form (' as `), whether a node is
// made or renamed; oldName is the stored one, the condition of the rename.
Result Rename(PFN_BUS_SEND busSend, const QString &id, const QString &oldName, const QString &name);
// A new node row with a new id; node gets the id and the name as stored.
Result InsertNode(PFN_BUS_SEND busSend, DOMAIN_ITEM &node);
// The node row, with an organisation's plant row, in one transaction.
Result DeleteNode(PFN_BUS_SEND busSend, const QString &id, bool organisation);
Result Move(PFN_BUS_SEND busSend, const QString &id, const QString &parent);
Result SetAttribute(PFN_BUS_SEND busSend, const QString &id, int attribute);
// The node's code, name and packed class as given, written on condition
// that the row still holds the old ones (as cached).
struct NodeChange {
    QString id, code, name;
    int packedClass = 0;
    QString oldCode, oldName;
    int oldPackedClass = 0;
};
// The plant row of that id copied into plant, detached; false when there is none.
bool ReadPlant(PFN_BUS_SEND busSend, const QString &id, CPlantRecord &plant);
// The plant row and, when given, the node's change, in one transaction. A
// plant read before (ReadPlant) writes its changed columns on condition;
// one never read is inserted when there is none.
Result SaveOrganisation(PFN_BUS_SEND busSend, CPlantRecord &plant, const NodeChange *node);

} // namespace DirectoryStore
