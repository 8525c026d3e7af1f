// The writing half of a charge save: the card debit, the receipt's lines,
// its repayments, the receipt row with its number, the patient's charge
// total and the log lines of all these, in one transaction on one
// connection. The dialog checks what the user typed and collects it here;
// nothing is announced until the transaction has committed, so a failed save
// leaves nothing behind and can simply be retried.
#pragma once

#include "bus.h"
#include "receiptrecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

class CChargeModule;
class CReceiptNumberLock;
class QWidget;
namespace PlanQueries {
struct LinkedPlan;
}

// A line of the items grid as it is written.
struct ChargeSaveLine {
    int row = 0;
    QString id;                 // empty: a new line
    QString name, alias, unit, finance, finance2, no, stdid, description;
    double price = 0, quantity = 0, ratio = 0, fee = 0, discountFee = 0, factPay = 0;
    int bBlock = 0;
    bool changed = false;       // rewrite the priced columns
    bool factChanged = false;   // strict: rewrite the actual payment and flags
    QString newId;              // set by the save for a new line
};

// A debt repaid now.
struct ChargeSaveRepayment {
    QString detailId, category, finance, alias, name, repay, finance2;
    double amount = 0;
    QString newId;
};

struct ChargeSaveInput {
    // Every column as it is to be stored but fid of a new receipt. A receipt
    // loaded from the table remembers its load: any column found different
    // under the lock means another desk changed it, and only the columns
    // changed since the load are written. A save leaves it loaded as stored.
    CReceiptRecord receipt;
    bool isNew = false;
    bool strict = false;
    bool makeNumber = false;    // a new receipt numbered automatically
    QList<ChargeSaveLine> lines;
    QStringList deletedDetails;
    QStringList deletedRepayments;
    QList<ChargeSaveRepayment> repayments;
    QString planId;             // the treatment plan whose items are charged
    QStringList planItems;      // its items this receipt charges, linked in the save
    const CARD_CONTEXT *card = nullptr;   // the card and promotion priced: their uses stored in the save
    QString refusal;            // out: the promotion or item whose uses ran out; "内容过长：<field>" (TooLong); the card's refusal (Card)
    double cardPay = 0;         // taken from the card now
    QString cardId;
    QString now;                // "%Y-%m-%d %H:%M:%S"
    QWidget *waitWindow = nullptr;   // stays painted and shows the wait once the card is chosen; null: nothing shown
};

class CChargeSave {
public:
    // ServerTrouble: a statement failed as the server waited for locks until
    // it gave up or was lost (as the window's wait tells), or the save's
    // connection was lost. Nothing is stored
    // and the same save may be tried again. Card with a refusal: the card
    // refused (its balance, the receipt's card part already paid).
    // CardClosed: the card window was closed without a payment; it told the
    // cashier what it refused, so nothing more is told.
    enum class Failure { None, NoConnection, Changed, Reversal, Card, CardClosed, Details, Repayments, Receipt, Log,
                         PlanItemCharged, PlanChanged, UsesSpent, ServerTrouble, TooLong,
                         PatientGone, WorkerGone };

    explicit CChargeSave(CChargeModule &module);
    ~CChargeSave();

    // Writes everything or nothing. On success the input holds the new ids,
    // the receipt's number and the card's points and bonus. writeLog writes
    // the receipt's log line on the connection it is given, inside the
    // transaction (for a new receipt the entry the numbering counts, while
    // no other desk can number one); the lines' log entries follow it there.
    // A log line that cannot be written fails the save.
    Failure Run(ChargeSaveInput &input, const std::function<bool(IDbRecordset *)> &writeLog);
    // The text shown for a failure (UsesSpent, TooLong: the input's refusal).
    static QString Message(Failure failure);
    // What the user is told after Run: the refusal when one was given.
    static QString Told(Failure failure, const ChargeSaveInput &input);

private:
    Failure Store(IDbRecordset *rs, CReceiptNumberLock &numberLock, ChargeSaveInput &input,
                  const std::function<bool(IDbRecordset *)> &writeLog);
    Failure Write(IDbRecordset *rs, ChargeSaveInput &input);
    Failure CheckStored(IDbRecordset *rs, ChargeSaveInput &input);
    bool PayByCard(IDbRecordset *rs, ChargeSaveInput &input);
    Failure StoreCardUses(IDbRecordset *rs, ChargeSaveInput &input);
    bool SaveDetails(IDbRecordset *rs, ChargeSaveInput &input);
    bool SaveRepayments(IDbRecordset *rs, ChargeSaveInput &input);
    Failure SaveReceipt(IDbRecordset *rs, ChargeSaveInput &input);
    Failure WriteReceipt(IDbRecordset *rs, ChargeSaveInput &input, bool insert);
    Failure LinkPlanItems(IDbRecordset *rs, ChargeSaveInput &input);
    bool LogLines(IDbRecordset *rs, ChargeSaveInput &input);
    QString NewId();
    static bool StatementFailed(Failure failure, const ChargeSaveInput &input);
    Failure RefusedValue(Failure failure, ChargeSaveInput &input);

    CChargeModule &m_module;
    PFN_BUS_SEND m_busSend;
    // The card payment the user confirmed before the transaction opened; its
    // texts live as long as the payment.
    struct CardChoice {
        QByteArray card, receipt, patient;
        CARD_PAYMENT payment;
    };
    Failure ChooseCard(ChargeSaveInput &input);
    std::unique_ptr<CardChoice> m_cardChoice;
    std::function<void()> m_cardAfterCommit;      // the card module's, once committed
    std::function<void()> m_usesAfterCommit;      // the card module's uses, once committed
    std::unique_ptr<PlanQueries::LinkedPlan> m_linkedPlan;   // announced once committed
};

// After a failed save: "内容过长：<field>" when the server refused a value
// that does not fit its column (the field by the caption of the first of the
// save's records that has the column), else otherwise.
QString RefusedValueOr(PFN_BUS_SEND busSend, std::initializer_list<CTableRecord *> records, const QString &otherwise);
// The same for a failure text already taken (a wait's FailureText, with no
// record given to the wait).
QString RefusedTextOr(const QString &text, std::initializer_list<CTableRecord *> records, const QString &otherwise);

// Recomputes the patient's charge_total row from his local receipts on the
// given connection; false when a statement failed.
bool UpdateChargeTotal(IDbRecordset *rs, const QString &patientId, PFN_BUS_SEND busSend);
