// The appointments of one week for the list form, and the arrival of a
// temporary patient who was registered as a new one.
#pragma once

#include "bus.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace BookingWeekStore {

struct Row {
    QString id;
    QString patient;
    QString name;
    QDateTime begin; // invalid when the stored text does not parse
    QDateTime end;
    bool arrived = false;
};

// The appointments dated first-last ("yyyy-MM-dd") in order of their end: a
// patient's when patient is set, else one doctor's, else everybody's.
QList<Row> LoadWeek(PFN_BUS_SEND busSend, const QString &first, const QString &last, const QString &patient,
                    const QString &doctor);

// The appointment becomes the new patient's and kept; false when not stored.
bool MarkRegistered(PFN_BUS_SEND busSend, const QString &id, const QString &patient);

} // namespace BookingWeekStore
