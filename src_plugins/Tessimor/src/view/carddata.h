// The card rows the member-card windows read and the one row the main view
// deletes.
#pragma once

#include "bus.h"
#include "cardoperation.h"
#include "tessimorbaserecord.h"
#include "tessimoroperrecord.h"

#include <QDate>
#include <QString>

#include <memory>
#include <vector>

using CardRow = std::unique_ptr<CTessimorbaseRecord>;

// What "查找会员卡" asks for, as values; an empty or invalid field asks nothing.
struct CardSearch {
    QString holderId;
    QDate openFrom, openTo;   // both valid: opened on those days
    QDate lastFrom, lastTo;   // both valid: last used on those days
    QString code;
    QString typeId;
};
using OperationRow = std::unique_ptr<CTessimoroperRecord>;

namespace CardData {

// Detached copies of the rows of "select * from tessimorbase where <condition>".
std::vector<CardRow> Cards(PFN_BUS_SEND busSend, const QString &condition);

// The search statement: "select * from tessimorbase where 1=1 " and one
// condition per field asked, each value quoted.
QString SearchStatement(const CardSearch &search);
std::vector<CardRow> Search(PFN_BUS_SEND busSend, const CardSearch &search);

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

// "select sum(times) ..." of a limited discount item on the card for the span
// ("0", or a year): the sum's text, empty when no use is stored or no connection.
QString ItemUses(PFN_BUS_SEND busSend, const QString &itemId, const QString &cardId, const QString &span);

enum class DeleteResult { Deleted, NotCancelled, Failed, NoConnection };
// Only a cancelled card goes, with its log line in one transaction; its
// section for the change record.
DeleteResult DeleteCancelled(PFN_BUS_SEND busSend, const QString &id, QString *section, const CardOperation::LogLine &logLine);

} // namespace CardData
