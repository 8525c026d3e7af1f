// The records the tracking view lists: a date range narrowed by doctors,
// record classes and first or return visit, newest first.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class CTreatmentRecord;

namespace TrackData {

struct Filter {
    QString from;              // YYYYMMDD
    QString to;
    QStringList doctors;       // empty: every doctor
    QStringList categories;    // record classes; empty: every class
    int origin = -1;           // 1 first visits, 0 return visits, -1 both
};

QString Statement(const Filter &filter);

// Calls each with the record of every matching row, the row current.
// Returns false without a connection.
bool ForEach(const Filter &filter, const std::function<void(CTreatmentRecord &)> &each);

} // namespace TrackData
