// The charge log's statements, shared by the window and its workbook: the
// receipts a filter selects, their amount columns, the item and card texts
// of each receipt (ids asked in chunks so no id list grows without bound) and
// the patients' names, each read once per run instead of once per row.
#pragma once

#include "bus.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace ChargeLogQueries {

// What the window's filters chose.
struct ChargeLogFilter {
    QDate begin, end;
    bool byPricingDate = false;   // `date` ("%Y%m%d") instead of `oper_time`
    QString staffColumn;          // fixed by the window: Server, Business, assist_server, Receiver
    bool oneStaff = false;        // false: every staff member
    QString staffId;              // "" is the quick-charge pseudo doctor
    QString branchCondition;      // from StatisticScope, on `section`
};

// The statement; its rows come by branch, then receipt number.
QString BuildChargeLogQuery(const ChargeLogFilter &filter, const QList<PAY_METHOD> &methods);

struct ChargeLogReceipt {
    QString id, section, client, fid, date, operTime, note, plan;
    QString receiver, server, assistServer, business;
    bool paid = false;
    bool refund = false;
    double total = 0, need = 0, payBefore = 0, fact = 0;
    double cash = 0, creditCard = 0, card = 0, bonus = 0;
    std::vector<double> methods;   // each enabled method's column, in list order
};
// The current row as a receipt.
ChargeLogReceipt ReadReceipt(IDbRecordset *rs, const QList<PAY_METHOD> &methods);
bool ReadReceipts(IDbRecordset *rs, const QString &sql, const QList<PAY_METHOD> &methods,
                  QList<ChargeLogReceipt> &receipts);
// The receipts as the server sends them, handed on in batches of batchSize
// (the last one shorter), so that a year is never held whole; take runs
// while rs still streams and may not use it. False when the statement
// failed, broke off or take said stop.
bool StreamReceipts(IDbRecordset *rs, const QString &sql, const QList<PAY_METHOD> &methods, qsizetype batchSize,
                    const std::function<bool(const QList<ChargeLogReceipt> &batch)> &take);

// The amount columns from 本单总额 on: total, discount, debt, due, need,
// repaid debt, received, cash, bank card, card principal, card bonus, the methods.
std::vector<double> Amounts(const ChargeLogReceipt &receipt);
constexpr int kFixedAmountCount = 11;
// Shown pink: paid, but received and due differ.
bool PaidOtherThanDue(const ChargeLogReceipt &receipt);

// Each receipt's "name*quantity" entries joined by " , " and its card codes
// joined the same way, by receipt id.
struct ChargeLogTexts {
    QHash<QString, QString> items;
    QHash<QString, QString> cards;
};
constexpr int kIdChunk = 1000;
QStringList ReceiptIds(const QList<ChargeLogReceipt> &receipts);
ChargeLogTexts ReadTexts(IDbRecordset *rs, const QStringList &receiptIds);
// The stored name of each patient by id; empty without the patient table.
QHash<QString, QString> ReadPatientNames(IDbRecordset *rs, const QStringList &patientIds);

// One run of the log: the receipts and their texts.
struct ChargeLogRun {
    QList<ChargeLogReceipt> receipts;
    ChargeLogTexts texts;
};
bool ReadChargeLog(IDbRecordset *rs, const ChargeLogFilter &filter, const QList<PAY_METHOD> &methods,
                   ChargeLogRun &run);

} // namespace ChargeLogQueries
