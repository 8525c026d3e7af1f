// The statements the directory editor runs on tables domain and plant, one
// function each, every one on a recordset of its own. Typed names, codes and
// ids reach SQL only quoted.
#pragma once

#include "bus.h"

#include <QString>

class CPlantRecord;

namespace DirectoryStore {

enum class Result { NoConnection, Failed, Done };

Result Rename(PFN_BUS_SEND busSend, const QString &id, const QString &name);
// A new node row with a new id; node gets the id and the name as stored.
Result InsertNode(PFN_BUS_SEND busSend, DOMAIN_ITEM &node);
Result DeletePlant(PFN_BUS_SEND busSend, const QString &id);
Result DeleteNode(PFN_BUS_SEND busSend, const QString &id);
Result Move(PFN_BUS_SEND busSend, const QString &id, const QString &parent);
Result SetAttribute(PFN_BUS_SEND busSend, const QString &id, int attribute);
Result UpdateNode(PFN_BUS_SEND busSend, const QString &id, const QString &code, const QString &name, int packedClass);
// The plant row of that id copied into plant, detached; false when there is none.
bool ReadPlant(PFN_BUS_SEND busSend, const QString &id, CPlantRecord &plant);
// Update when the row exists, else insert.
Result SavePlant(PFN_BUS_SEND busSend, CPlantRecord &plant);

} // namespace DirectoryStore
