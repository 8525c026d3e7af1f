// One card movement as the card operation dialog carries it out: a row of
// tessimoroper and the matching relative change of the card row, stored
// together or not at all; then announced to every workstation and logged.
#pragma once

#include "bus.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

enum CardOpType : int {
    CARD_OP_OPEN = 1,
    CARD_OP_RECHARGE = 2,
    CARD_OP_CONSUME = 3,
    CARD_OP_CANCEL = 4,
    CARD_OP_POINTS_EXCHANGE = 7,
    CARD_OP_ADD_POINTS = 8,
    CARD_OP_VOID_REFUND = 9,
    CARD_OP_REFUND = 10,
    CARD_OP_EDIT = 11,
};

namespace CardOperation {

// cash, bank and the seven payment methods of the charge module, in this order.
constexpr std::array<const char *, 9> kPaymentColumns = {"cash",   "bank",   "fact_ybcard", "fact_gift", "other1",
                                                         "other2", "other3", "other4",      "other5"};

struct Request {
    int opType = 0;
    QString cardId;
    QString code;
    double amount = 0;
    double bonus = 0;
    int points = 0;                 // earned, used or added
    QString note;
    QString patientId;              // from a payment
    QString receipt;
    QString saleman;
    QString holder;                 // the holder's name, for the log line
    std::array<double, 9> payments{};   // recharge and refund
    // A consumption paying a receipt: amount plus bonus must be this, to the cent.
    std::optional<double> charge;
    // Modes that ask the password: the stored value the typed one was
    // checked against; another value under the lock refuses the operation.
    bool checkPassword = false;
    QString checkedPassword;
    QString rehashedPassword;   // written with the operation: an old clear text matched
};

// BeyondReceipt: a consumption paying a receipt would take more than the
// receipt's stored card part (or the receipt is not stored).
// RefundAboveMoney / RefundAboveBonus: a refund would take the balance or the
// bonus money below zero; the outcome holds the stored figures.
enum class Result { Done, NoConnection, Cancelled, ShortOfMoney, ShortOfBonus, ShortOfPoints, WrongPassword, WrongAmount,
                    BeyondReceipt, RefundAboveMoney, RefundAboveBonus, PatientGone, Failed };

struct Outcome {
    Result result = Result::Failed;
    QString rowId;
    QString operDate;
    double operFee = 0;     // as the row holds them
    double operBonus = 0;
    int points = 0;
    double storedMoney = 0;   // the card's balance and bonus money as read under the lock
    double storedBonus = 0;
};

// Reads the card row FOR UPDATE (a consumption paying a receipt the
// receipt's row before it), checks them, then stores the row, the card
// change and the movement's log line (which the transfer station carries the
// movement by) in one transaction. connection: a charge save's own
// connection inside its open transaction (null: borrowed here, with a
// transaction of its own).
Outcome Carry(PFN_BUS_SEND busSend, const Request &request, IDbRecordset *connection = nullptr);

// The action text of an operation type ("充值", "消费" ...); empty for others.
QString ActionText(int opType);

// NET_CARD_OPERATION_ADDED: the row id in its field, then the card id.
void Announce(PFN_BUS_SEND busSend, const QString &rowId, const QString &cardId);
// A record with the row id in its field and a second text after it.
QByteArray TwoIdData(const QString &first, const QString &second);
// A write's log line on the write's connection inside its transaction; false
// when the log did not take it (the write then stores nothing).
using LogLine = std::function<bool(IDbRecordset *)>;

// connection: the write's own connection inside its open transaction, which
// the line then goes with (false when the log did not take it): the transfer
// station carries cards by these lines, so none is written after a commit.
bool Log(PFN_BUS_SEND busSend, const char *action, const char *object, const QString &rowId, const QString &note,
         uint16_t token, IDbRecordset *connection);

} // namespace CardOperation
