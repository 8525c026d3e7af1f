// The statements of the cash journal: the totals brought forward, the
// entries of a range, and a save of the changed rows in one transaction.
#pragma once

#include "bus.h"

#include <QList>
#include <QString>

namespace CashJournal {

struct Entry {
    QString id;
    QString date;     // YYYYMMDD
    QString remark;
    QString input;    // as stored
    QString output;
};

// Income and expenditure before start (YYYYMMDD); false without a row.
bool BroughtForward(IDbRecordset *recordset, const QString &start, double &input, double &output);
// The entries of the range in date order.
QList<Entry> Entries(IDbRecordset *recordset, const QString &start, const QString &end);

struct Change {
    enum Kind { Insert, Update, Delete };
    Kind kind = Insert;
    Entry loaded;     // the row as read (Update, Delete)
    Entry wanted;     // the row to store; an Insert gets its new id here
};

enum class SaveResult { Done, ChangedElsewhere, Failed };
// Every change or none. An update or delete of a row changed or deleted at
// another desk since it was read stores nothing. A stored row's wanted
// entry comes back with its id and the values as the server holds them.
SaveResult Save(PFN_BUS_SEND busSend, QList<Change> &changes);

} // namespace CashJournal
