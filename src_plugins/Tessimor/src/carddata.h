// The card rows the member-card windows read and the one row the main view
// deletes.
#pragma once

#include "bus.h"
#include "tessimorbaserecord.h"
#include "tessimoroperrecord.h"

#include <QString>

#include <memory>
#include <vector>

using CardRow = std::unique_ptr<CTessimorbaseRecord>;
using OperationRow = std::unique_ptr<CTessimoroperRecord>;

namespace CardData {

// Detached copies of the rows of "select * from tessimorbase where <condition>".
std::vector<CardRow> Cards(PFN_BUS_SEND busSend, const QString &condition);

// Cards used on or after the date ("%Y-%m-%d"), the latest first.
std::vector<CardRow> UsedSince(PFN_BUS_SEND busSend, const QString &date);
std::vector<CardRow> OfPatient(PFN_BUS_SEND busSend, const QString &patientId);
CardRow ById(PFN_BUS_SEND busSend, const QString &id);
CardRow ByCode(PFN_BUS_SEND busSend, const QString &code);
CardRow ActiveById(PFN_BUS_SEND busSend, const QString &id);
// The first card of the patient that is not cancelled.
CardRow ActiveOfPatient(PFN_BUS_SEND busSend, const QString &patientId);
// One operation row, null when there is none (or no connection).
OperationRow OperationById(PFN_BUS_SEND busSend, const QString &id);

enum class DeleteResult { Deleted, NotCancelled, Failed, NoConnection };
// Only a cancelled card goes; its section for the change record.
DeleteResult DeleteCancelled(PFN_BUS_SEND busSend, const QString &id, QString *section);

} // namespace CardData
