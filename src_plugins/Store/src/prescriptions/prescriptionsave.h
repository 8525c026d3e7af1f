// The writing half of a prescription's save: header, lines, the use rows of
// lines from the prescriber's own store and the removed lines in one
// transaction, then the announcements and log entries once it is committed.
#pragma once

#include "bus.h"

#include <QList>
#include <QString>
#include <QStringList>

struct PRESCRIPTION_LINE {
    int kind = 0;            // PRESCRIPTION_LINE_KIND
    QString lineId, useId;   // stored ids; empty for a new line (set after the commit)
    QString itemId, name, package, size, unit, batch, validdate, howUse, srcBatch, producer, regist, licence;
    double price = 0, quantity = 0;
    bool added = false;      // set after the commit: the line was new
};

struct PRESCRIPTION_SHEET {
    QString id;              // the stored prescription; empty for a new one (set after the commit)
    QString doctor, date, note, patient, userId, now;   // now: "%Y-%m-%d %H:%M:%S"
    QList<PRESCRIPTION_LINE> lines;
    QStringList removedLineIds;
    bool useSmallStore = false;   // removed lines take their use rows with them
    bool toBill = false;
    QString patientName, doctorName;   // named in the log lines
    bool added = false;           // set after the commit: the prescription was new
};

// A prescription record with its id as data.
void SendPrescriptionRecord(PFN_BUS_SEND busSend, uint16_t code, const QString &id);

class CPrescriptionSave {
public:
    enum class Failure { None, NoConnection, Billed, BadQuantity, OverHolding, PatientGone, WorkerGone, Database };

    explicit CPrescriptionSave(PFN_BUS_SEND busSend) : m_busSend(busSend) {}

    // Everything or nothing, the log lines with the rows; new ids reach the
    // sheet only after the commit.
    Failure Run(PRESCRIPTION_SHEET &sheet);
    void Announce(const PRESCRIPTION_SHEET &sheet);
    // The user's message; BadQuantity and OverHolding name the line's item.
    QString Message(Failure failure) const;

private:
    Failure Write(IDbRecordset *rs, PRESCRIPTION_SHEET &sheet);
    bool LogSheet(IDbRecordset *rs, const PRESCRIPTION_SHEET &sheet);
    Failure CheckQuantities(const PRESCRIPTION_SHEET &sheet);
    Failure CheckHoldings(IDbRecordset *rs, const PRESCRIPTION_SHEET &sheet);
    QString NewId();

    PFN_BUS_SEND m_busSend;
    QString m_lineName;
};
