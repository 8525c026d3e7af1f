// Writing queued messages into the outbox table notemsg, as the bus service
// and the compose dialog both do.
#pragma once

#include "bus.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace SmsOutbox {

constexpr const char *kDateFormat = "yyyy-MM-dd HH:mm";

// One recipient entry of the Number column: "name(mobile);".
QString Entry(const QString &name, const QString &mobile);

// The mobiles of a Number column in order: each read between the last "("
// before an entry's ");" and that ");" (older rows may hold brackets in names).
QStringList Numbers(const QString &number);

// Inserts one queued row (Box "Send") with a new id; false when the insert failed.
bool Insert(PFN_BUS_SEND busSend, IDbRecordset *recordset, const QString &text, const QString &number,
            const QString &date);

} // namespace SmsOutbox

// One recipient of the compose window.
struct SmsRecipientRow {
    QString name;
    QString mobile;
    QString salutation;   // replaces <Call>
    QString bookingTime;  // replaces <DateTime>
    QString doctor;       // replaces <DoctorName>
};

namespace SmsOutbox {

// Told before each recipient's row (rows done, rows in all), on the
// caller's thread; false cancels.
using Progress = std::function<bool(qsizetype done, qsizetype total)>;
// Runs one step of database work and says whether it went through (a
// window runs it through its wait off the interface thread). Null: at once.
using Runner = std::function<bool(const std::function<bool()> &step)>;

// A text with a recipient tag becomes one row per recipient with the tags
// replaced; otherwise one row names every recipient. One transaction, written
// in steps of some rows with the progress told between them: a failed
// insert or a cancel stores nothing; false then.
bool WriteComposed(PFN_BUS_SEND busSend, IDbRecordset *recordset, const QList<SmsRecipientRow> &recipients,
                   const QString &text, const QString &hospital, const QString &phone, const QString &date,
                   const Progress &progress = nullptr, const Runner &runner = nullptr);

} // namespace SmsOutbox
