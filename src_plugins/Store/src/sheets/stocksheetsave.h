// The writing half of a stock sheet's save: header, ledger lines, batch rows,
// item totals and the served document in one transaction, then the
// announcements and log entries once it is committed.
#pragma once

#include "bus.h"

#include <QList>
#include <QString>

struct STOCK_SHEET_LINE {
    QString itemId, name, batch, brand, size, unit, validdate, srcBatch, producer, regist, licence, card;
    double price = 0, priceOut = 0, quantity = 0, gift = 0;
    QString id;   // set after the commit
};

struct STOCK_SHEET {
    int type = 0;
    QString serial, receiver, provider, date, note, patient, operatorId;
    QString operatorName;   // shown in the ledger's log lines
    double total = 0;
    QString prescriptionId, requisitionId, purchaseId;   // the document served, if any
    bool batchMode = false;
    QList<STOCK_SHEET_LINE> lines;
    QString id;   // set after the commit
};

class CStockSheetSave {
public:
    enum class Failure { None, NoConnection, NumberUsed, ShortStock, BatchMissing, AlreadyServed, PatientGone, WorkerGone, Database };

    explicit CStockSheetSave(PFN_BUS_SEND busSend);

    // The number alone, before the user confirms; no lock is held.
    bool IsNumberUsed(const QString &serial);
    // Everything or nothing; ids reach the sheet only after the commit.
    Failure Run(STOCK_SHEET &sheet);
    // Announcements and the branch queue of a committed sheet.
    void Announce(const STOCK_SHEET &sheet);

    // The user's message for a failure; the short item's name for ShortStock.
    QString Message(Failure failure) const;

private:
    Failure Write(IDbRecordset *rs, const STOCK_SHEET &sheet, QStringList &lineIds, QString &sheetId);
    bool InsertBatch(IDbRecordset *rs, const STOCK_SHEET &sheet, const STOCK_SHEET_LINE &line, const QString &batchId);
    static QString BatchUpdate(int type, const STOCK_SHEET_LINE &line, const QString &batchId);
    Failure CheckStock(IDbRecordset *rs, const STOCK_SHEET &sheet);
    Failure MarkServed(IDbRecordset *rs, const STOCK_SHEET &sheet);
    bool LogLine(IDbRecordset *rs, const STOCK_SHEET &sheet, const STOCK_SHEET_LINE &line, const QString &lineId);
    QString NewId();

    PFN_BUS_SEND m_busSend;
    QString m_shortItem;
    bool m_shippedPurchase = false;   // state 4 before this stock-in
};
