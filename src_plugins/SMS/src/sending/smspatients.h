// Every patient who accepts messages, with the salutation the compose window
// gives each: "小朋友" up to 14 years, else by sex.
#pragma once

#include "bus.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace SmsPatients {

struct Patient {
    QString name;
    QString mobile;   // checked and made normal
    QString salutation;
};

// Patients whose mobile passes the check, in the table's order.
QList<Patient> ReadAll(PFN_BUS_SEND busSend);

// From the birth date ("YYYYMMDD"), else the birth year, else the sex.
QString Salutation(const QString &sex, const QString &birthYear, const QString &birthDate, const QDateTime &now);

} // namespace SmsPatients
