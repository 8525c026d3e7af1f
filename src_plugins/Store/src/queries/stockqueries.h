// The read-only queries of the stock ledger behind the history, statistic,
// expiry and sheet list windows: each borrows a recordset, reads its rows
// into plain values and gives the recordset back.
#pragma once

#include "bus.h"

#include <QDate>
#include <QList>
#include <QString>

namespace StockQueries {

// One ledger line of an item, with its stock after the line.
struct LedgerLine {
    QString date, provider, receiver, operatorId;
    int type = 0;
    double price = 0, priceOut = 0, quantity = 0, gift = 0;
    double stockAfter = 0;
};
// The item's lines (of one batch in batch mode) of the main branch in date
// order. False without a connection.
bool ItemHistory(PFN_BUS_SEND busSend, const QString &itemId, const QString &batch, bool batchMode,
                 QList<LedgerLine> *lines);
// What a line does to the stock: stock-in counts its gift too.
double StockEffect(int type, double quantity, double gift);

// Stock-in of a period per supplier: merged (per supplier and item name) or
// line by line.
struct SupplyLine {
    QString provider, name, unit, size, date, batch, validdate;
    double quantity = 0, price = 0;
};
bool SupplierStatistic(PFN_BUS_SEND busSend, const QDate &from, const QDate &to, bool merged, QList<SupplyLine> *lines);

// Batches of the main branch still in stock whose expiry, cut to the length
// of the given text, is at or before it. An empty text finds none.
struct ExpiringBatch {
    QString item, no, brand, size, unit, date, validdate, srcBatch, producer, regist, licence;
    double price = 0, quantity = 0;
};
bool ExpiringBatches(PFN_BUS_SEND busSend, const QString &until, QList<ExpiringBatch> *batches);
// The reminder's batches: of every branch, holding more than 0.001 after
// rounding, expiring on or before the day (yyyyMMdd); latest first.
bool ExpiringByDay(PFN_BUS_SEND busSend, const QString &day, QList<ExpiringBatch> *batches);

// Stock sheets and their lines.
struct Sheet {
    QString id, number, date, receiver, provider, operatorId, note;
    int type = 0;
    double total = 0;
};
// type 0: every type. False without a connection; a failed query finds none.
bool SheetsInRange(PFN_BUS_SEND busSend, const QDate &from, const QDate &to, int type, QList<Sheet> *sheets);
bool SheetsOfPatient(PFN_BUS_SEND busSend, const QString &patientId, QList<Sheet> *sheets);

struct SheetLine {
    QString name, batch, brand, size, unit;
    double price = 0, priceOut = 0, quantity = 0;
};
bool LinesOfSheet(PFN_BUS_SEND busSend, const QString &sheetId, QList<SheetLine> *lines);

// A sheet number as the lists show it: six digits of its integer value.
QString SheetNumber(const QString &number);

} // namespace StockQueries
