// The statements of the salary sheet: a month's paid rows, the sums of a
// range of months, and a save of the edited amounts in one transaction that
// another desk's change since the load refuses.
#pragma once

#include "bus.h"
#include "transactionguard.h"

#include <QList>
#include <QString>

namespace SalarySheet {

struct Entry {
    QString id;       // salary.id; empty in the sums of a range
    QString worker;
    QString item;     // salarystan.id
    double value = 0;
    QString stored;   // the value as the server sent it
};

// False without a connection.
bool LoadMonth(PFN_BUS_SEND busSend, const QString &month, QList<Entry> &entries);
bool LoadRange(PFN_BUS_SEND busSend, const QString &from, const QString &to, QList<Entry> &entries);

struct Edit {
    QString id;       // empty: a new row, whose id is set here
    QString worker;
    QString item;
    double value = 0;
    QString loaded;   // the stored value the edit started from; set to the new one here
};

enum class SaveResult { Saved, ChangedElsewhere, Failed };
// Every edit or none; new rows take the month given (the month loaded). A
// row whose value is no longer the one loaded, a row gone, or a new cell
// another desk filled meanwhile (worker, month and item) refuses the save.
SaveResult Save(PFN_BUS_SEND busSend, const QString &month, QList<Edit> &edits);

// Each item written by write(item) in one transaction on recordset, every one
// or none; run once more after a deadlock from the items as given, which
// take what write set in them only when it was committed.
template <typename Item, typename Write>
SaveResult SaveEach(IDbRecordset *recordset, QList<Item> &items, Write write)
{
    QList<Item> saved;
    const SaveResult result = CTransactionGuard::RunFor<SaveResult>(recordset, SaveResult::Saved, SaveResult::Failed, [&] {
        saved = items;
        for (Item &item : saved) {
            const SaveResult written = write(item);
            if (written != SaveResult::Saved)
                return written;
        }
        return SaveResult::Saved;
    });
    if (result == SaveResult::Saved)
        items = saved;
    return result;
}

} // namespace SalarySheet
