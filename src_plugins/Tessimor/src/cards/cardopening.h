// A new card with its opening operation, and a change of a card's holder,
// type, number, password or expiry with its record: each written whole or
// not at all with its log lines (the transfer station carries cards by
// them), then announced.
#pragma once

#include "bus.h"
#include "tessimorbaserecord.h"

#include <QString>

#include <array>

namespace CardOpening {

struct Card {
    QString holderId;
    QString name;
    QString phone;
    QString planId;
    QString planName;
    QString code;
    QString endDate;
    QString password;            // the stored form
    bool changesPassword = false;   // a change writes the password only when the user set a new one
    QString note;
    QString saleman;
    double amount = 0;
    double bonus = 0;
    std::array<double, 9> payments{};
};

// PatientGone: the holder is gone or being deleted; nothing written.
enum class Result { Done, CodeTaken, ChangedElsewhere, PatientGone, Failed, NoConnection };

struct Outcome {
    Result result = Result::Failed;
    QString cardId;
    QString rowId;
};

// now: the opening time the dialog showed ("%Y-%m-%d %H:%M:%S").
Outcome Open(PFN_BUS_SEND busSend, const Card &card, const QString &now);
// Open in two halves: the rows alone (no widget, no announcement: it may run
// while a window waits), then the other desks told of a stored card.
Outcome StoreOpening(PFN_BUS_SEND busSend, const Card &card, const QString &now);
void TellOpened(PFN_BUS_SEND busSend, const Outcome &outcome);
// One card of a batch: written like Open, told and logged as a batch's.
Outcome OpenInBatch(PFN_BUS_SEND busSend, const Card &card, const QString &now);

// The card as read, holding the user's new holder, type and expiry; card
// gives the new number and, when changesPassword, the password. Writes only
// what changed since the read, on condition the row still holds what was
// read: ChangedElsewhere (nothing written) when another desk changed it.
Outcome Change(PFN_BUS_SEND busSend, CTessimorbaseRecord &record, const Card &card, const QString &changeText);
// Change in two halves, as StoreOpening and TellOpened.
Outcome StoreChange(PFN_BUS_SEND busSend, CTessimorbaseRecord &record, const Card &card, const QString &changeText);
void TellChanged(PFN_BUS_SEND busSend, const Outcome &outcome);

// Empties the card's password and records it as a change.
Outcome ClearPassword(PFN_BUS_SEND busSend, const QString &cardId, const QString &code);
// The same without telling (safe off the interface thread); TellChanged after Done.
Outcome StorePasswordClear(PFN_BUS_SEND busSend, const QString &cardId, const QString &code);

} // namespace CardOpening
