// The counts of the record statistics: records of a date range per staff
// member, split into first and return visits, per branch at the head office.
#pragma once

#include <QList>
#include <QString>

namespace NumStatData {

// The staff kinds a record names, with the column that holds each.
struct StaffKind {
    int value;
    const char *caption;
    const char *column;
};
const QList<StaffKind> &StaffKinds();

struct Count {
    QString section;   // branch id, head office only
    QString staff;
    bool first = false;
    int sum = 0;
};

// Counts of the range (dates YYYYMMDD) for the kind's column. With a branch
// condition (head office) rows of the branches it admits, ordered by branch;
// without one the rows of this clinic only. Returns false without a connection.
bool Counts(const StaffKind &kind, const QString &from, const QString &to, const QString &sectionCondition,
            QList<Count> &counts);

} // namespace NumStatData
