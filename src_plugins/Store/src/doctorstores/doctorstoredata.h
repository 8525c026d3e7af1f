// What the doctors' small stores read and write: the goods a stock recipient
// received (stock-out and return lines of sheets without a patient), the
// uses recorded against them in resUse, and the use-change notice between
// workstations.
#pragma once

#include "bus.h"

#include <QByteArray>
#include <QList>
#include <QString>

class CResUseRecord;

namespace DoctorStoreData {

constexpr int kUse = 1;       // resUse type: the quantity leaves the holding
constexpr int kUseUndone = 2; // resUse type: a use given back

// One grouped row of the received or the used pass. The batch's
// description (brand to licence) comes with received lines in batch mode.
struct HoldingLine {
    QString res, name, size, unit, batch, validdate;
    QString brand, date, srcBatch, producer, regist, licence;
    double price = 0, priceOut = 0;
    int type = 0;
    double quantity = 0;
};

// The recipient's received lines (types 2 and 3), grouped by name, type,
// size (and batch). itemId empty: every item. False: no connection, or no row.
bool ReceivedLines(PFN_BUS_SEND busSend, const QString &receiver, const QString &itemId, bool batchMode,
                   QList<HoldingLine> *lines);
// The recipient's uses and undone uses, grouped the same way.
bool UsedLines(PFN_BUS_SEND busSend, const QString &receiver, const QString &itemId, bool batchMode,
               QList<HoldingLine> *lines);

// What the recipient holds of an item (of a batch of it): received less
// returned, less used, plus uses undone.
struct Holding {
    QString res, batch;
    double quantity = 0;
    HoldingLine first;   // the first received line counted in it
};
// Per item, in item id order, or per batch of one item (issues before
// returns); only what was received is listed. False: no connection, or
// nothing received.
bool HeldPerItem(PFN_BUS_SEND busSend, const QString &receiver, QList<Holding> *held);
bool HeldPerBatch(PFN_BUS_SEND busSend, const QString &receiver, const QString &itemId, QList<Holding> *held);

// One row of the recipient's receive or use history of an item.
struct HistoryLine {
    QString id;   // resUse rows only
    QString date, receiver, operatorId, patient;
    int type = 0;
    double quantity = 0;
};

// batch is compared only in batch mode. False without a connection.
bool ReceiveHistory(PFN_BUS_SEND busSend, const QString &itemId, const QString &batch, const QString &receiver,
                    bool batchMode, QList<HistoryLine> *lines);
bool UseHistory(PFN_BUS_SEND busSend, const QString &itemId, const QString &batch, const QString &receiver,
                bool batchMode, QList<HistoryLine> *lines);

// PatientGone, WorkerGone: the row names a patient being deleted or a worker
// being replaced (or gone); nothing was written.
enum class WriteResult { NoConnection, NotFound, AlreadyUndone, PatientGone, WorkerGone, Failed, Saved };

// Inserts the row (id, date and type already set) with its log entry.
// Touches no widget and tells no one: a stored row is announced with AnnounceUse.
WriteResult SaveUse(PFN_BUS_SEND busSend, CResUseRecord &row);
// Tells the other desks of a stored use or undo.
void AnnounceUse(PFN_BUS_SEND busSend, CResUseRecord &row);
// Reads the resUse row with that id into row (detached). NotFound when there
// is none.
WriteResult ReadUse(PFN_BUS_SEND busSend, const QString &id, CResUseRecord *row);
// Adds the undo of use row id by the operator at the given time: NotFound
// unless the row is a use (type 1), AlreadyUndone when an undo of it is
// stored (checked under the use row's lock; the unique origin key holds it
// against any other writer too). undo receives the stored undo row, to be
// announced with AnnounceUse.
WriteResult UndoUse(PFN_BUS_SEND busSend, const QString &id, const QString &operatorId, const QString &date,
                    CResUseRecord *undo);

// NET_STOCK_USE_CHANGED: the row id in a 34-byte field, then the recipient.
QByteArray BuildUseChanged(const QString &useId, const QString &receiver);
// False unless the record is such a notice; reads within its length.
bool ParseUseChanged(const NET_RECORD &record, QString *useId, QString *receiver);

} // namespace DoctorStoreData
