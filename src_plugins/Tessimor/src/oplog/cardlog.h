// The operation log's reads and writes: the rows a filter selects, their
// holders and receipts, the card's stored figures, writing the sums over them
// under the card's lock, and deleting a consumption whose receipt is gone.
#pragma once

#include "bus.h"
#include "cardlogrules.h"
#include "cardoperation.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace CardLog {

struct Filter {
    QString code;       // a typed card number: that card's rows of every branch
    QString cardId;     // the card the log was opened for
    int opType = 0;     // 0 all, CardLogRules::kOpenOrRecharge, or one type
    bool anyDate = false;
    QDate from;
    QDate to;
    // Without a card: at the head office the chosen branch (empty: all), at
    // a branch only its own rows.
    bool headOffice = false;
    QString branch;

    bool HasCard() const { return !code.isEmpty() || !cardId.isEmpty(); }
};

struct Row {
    QString id;
    QString cardId;
    QString code;
    QString operDate;
    QString patientId;
    int opType = 0;
    double fee = 0;
    double bonus = 0;
    int points = 0;
    QString note;
    QString receipt;
    QString receiptNumber;
    QString saleman;
    QString receiver;
    QString section;
    // In the order of CardOperation::kPaymentColumns: cash, bank, fact_ybcard ... other5.
    std::array<double, CardOperation::kPaymentColumns.size()> payments{};
};

// Where a receipt column's amount sits in Row::payments, -1 for a column the log does not hold.
int PaymentIndex(const QString &column);

// The card row's stored figures.
struct CardFigures {
    QString id;
    CardLogRules::Sums stored;
};

// The statement Query runs; Query puts its rows in date order.
QString Statement(const Filter &filter);
// The rows in date order. False when no connection was had; a failed statement gives no rows.
bool Query(PFN_BUS_SEND busSend, const Filter &filter, std::vector<Row> *rows);
// Holder names by card id.
QHash<QString, QString> Holders(PFN_BUS_SEND busSend, const QStringList &cardIds);
// Of the receipt ids, those that exist.
QSet<QString> ExistingReceipts(PFN_BUS_SEND busSend, const QStringList &receiptIds);
std::optional<CardFigures> Card(PFN_BUS_SEND busSend, const QString &code, const QString &cardId);

enum class Reconciled { Done, Moved, Failed, NoConnection };
struct Reconciliation {
    Reconciled result = Reconciled::Failed;
    CardLogRules::Sums before;   // what the card row held
};
// The log line of a write, on the write's connection inside its transaction
// (before: the card's figures as read under its lock); false when the log
// did not take it, and nothing is written.
using ReconcileLog = std::function<bool(IDbRecordset *, const CardLogRules::Sums &before)>;
// Writes sums over the card's figures in one transaction with its log line:
// the card row and its operations read under lock, the sums made again from
// them; Moved (nothing written) when they are no longer what the user confirmed.
Reconciliation Reconcile(PFN_BUS_SEND busSend, const QString &cardId, const CardLogRules::Sums &confirmed,
                         const ReconcileLog &logLine);

enum class Deleted { Done, NotAbnormal, Failed, NoConnection };
// Only while the row is still a consumption whose receipt does not exist;
// the row and its log line in one transaction.
Deleted DeleteAbnormal(PFN_BUS_SEND busSend, const QString &operationId, const CardOperation::LogLine &logLine);

// The card's rows that came from other branches, before the head office sends them again.
bool DropOtherBranchRows(PFN_BUS_SEND busSend, const QString &cardId);

} // namespace CardLog
