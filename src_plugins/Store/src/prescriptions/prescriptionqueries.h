// The reads and writes of the prescriptions view: a patient's prescriptions,
// the lines of one, the in-place line edits and the deletion of a whole
// prescription. Each borrows a recordset and gives it back.
#pragma once

#include "bus.h"

#include <QList>
#include <QString>

namespace PrescriptionQueries {

struct Prescription {
    QString id, patient, doctor, receipt, date, note;
    int number = 0;
    bool given = false;
};
struct Line {
    QString id, resid, name, package, size, unit, howUse;
    QString batch, validdate, srcBatch, producer, regist, licence, useId;
    double price = 0, quantity = 0;
    int type = 0;   // 0 the public store, 1 a charge standard, 2 the small store
};

// False without a connection; a failed query finds none.
bool OfPatient(PFN_BUS_SEND busSend, const QString &patientId, QList<Prescription> *prescriptions);
// That prescription of the patient; false when not found or no connection.
bool FindOfPatient(PFN_BUS_SEND busSend, const QString &patientId, const QString &id, Prescription *prescription);
// The stored header alone, whoever the patient.
bool Find(PFN_BUS_SEND busSend, const QString &id, Prescription *prescription);
bool LinesOf(PFN_BUS_SEND busSend, const QString &prescriptionId, QList<Line> *lines);

// A quantity is stored only when the text is a number (C locale).
bool SetUsage(PFN_BUS_SEND busSend, const QString &lineId, const QString &usage);
bool SetQuantity(PFN_BUS_SEND busSend, const QString &lineId, double quantity);

enum class DeleteResult { Deleted, NoConnection, Given, Billed, Failed };
// Header, lines and (with the doctors' stores) their use rows in one
// transaction, after a locked read that still finds it neither billed nor
// dispensed; its log line goes with them, and without it nothing is deleted.
DeleteResult Delete(PFN_BUS_SEND busSend, const QString &id, bool withUses, const QString &logNote);

// The patient's fields a printed prescription carries.
struct PrintedPatient {
    QString number, name, sex, birthdaydate, address, phone, mobile, birthday;
};
bool PatientForPrint(PFN_BUS_SEND busSend, const QString &patientId, PrintedPatient *patient);

} // namespace PrescriptionQueries
