// The writing half of stock-taking: one counted row (a batch or an item) in
// one transaction. The difference is taken against the exact quantity the
// row was filled with, and only when the stored quantity still is that one,
// so two windows or a stock movement in between cannot count it twice.
#pragma once

#include "bus.h"

#include <QString>

struct STOCK_COUNT_ROW {
    bool batchMode = false;
    QString itemId, batchId, itemName;
    QString batch, brand, size, unit, date, validdate, srcBatch, producer, regist, licence, card;
    double book = 0;       // the exact quantity when the row was filled
    double counted = 0;
    bool quantityEdited = false;
    double price = 0, priceOut = 0;   // in- and out-price; the batch keeps its in-price
};

class CStockTakingSave {
public:
    // WorkerGone: the operator is gone or being replaced; nothing was written.
    enum class Result { Saved, Stale, WorkerGone, Failed };

    explicit CStockTakingSave(PFN_BUS_SEND busSend);

    // Writes the row with its ledger line's log entry; on Saved, lineId holds
    // the ledger line (empty when the count equalled the book) and the row's
    // book is the count. On Stale, current holds the stored quantity and
    // nothing was written.
    Result Save(STOCK_COUNT_ROW &row, const QString &operatorId, const QString &operatorName, const QString &date);
    QString LineId() const { return m_lineId; }
    double Current() const { return m_current; }
    double Difference() const { return m_difference; }

    // Tells the workstations of a written line.
    void Announce() const;

private:
    Result Write(IDbRecordset *rs, STOCK_COUNT_ROW &row, const QString &operatorId, const QString &date);
    bool LogLine(IDbRecordset *rs, const STOCK_COUNT_ROW &row, const QString &operatorName) const;

    PFN_BUS_SEND m_busSend;
    QString m_lineId;
    double m_current = 0;
    double m_difference = 0;
};
