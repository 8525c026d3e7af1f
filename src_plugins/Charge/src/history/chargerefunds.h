// Refunds: a paid receipt is given back in two steps. The request writes a
// refund receipt (type 3) that mirrors the receipt with negated amounts and
// waits; a reviewer then approves it, choosing how the money goes back, or
// rejects it. Each step is one transaction that checks the stored state
// again under a row lock, so two desks cannot both refund or both decide.
#pragma once

#include "bus.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

class CChargeModule;
class CRecordsetLease;
class CReceiptRecord;

class CChargeRefunds {
public:
    // The review list's focused row.
    struct RefundRow {
        QString refundId;
        QString patientId;
        QString refundedId;
        QString fid;       // the refund's number
        QString cashier;   // the name in its cashier column
    };
    // CardPending: stored, but the card module did not give back the card
    // part; the repair pass asks it again. Busy: the server kept the write
    // waiting or is gone; nothing stored.
    enum class Stored { Done, CardPending, Decided, Gone, Failed, Busy };

    explicit CChargeRefunds(CChargeModule &module);

    // Why the receipt may not be refunded now, "" when it may; the row is
    // locked when the connection is inside a transaction.
    QString Refusal(IDbRecordset *rs, const QString &receiptId);
    // Writes the refund receipt with its lines and repayments; false with a
    // message (when showErrors) when nothing was written.
    bool CreateRefundRequest(const QString &refundedId, const QString &reason, bool showErrors);
    // "通 过" and "驳 回" of the review list.
    bool ApproveRefund(const RefundRow &row);
    bool RejectRefund(const RefundRow &row);
    // The payment dialog's confirmation: the refund as paid, the refunded
    // receipt marked refunded, the patient's totals and the card part given
    // back on the same connection, in one transaction with the approval's
    // log lines (cashier: the name the review list shows) and only while
    // the refund is still undecided.
    Stored StorePayment(CReceiptRecord &refund, const QString &cashier);

    // With a window the writes run on a worker while it stays painted, and
    // a busy or unreachable database is told.
    QWidget *waitWindow = nullptr;

    // Runs the payment dialog on the refund and returns its result (tests
    // put their own in).
    std::function<int(const RefundRow &row)> runPayment;

private:
    Stored LockUndecided(CRecordsetLease &lease, const QString &refundId);
    Stored StoreRejection(const RefundRow &row, const QString &patientName, QStringList &restoredDetails);
    Stored StorePaymentRows(CReceiptRecord &refund, const QString &cashier, const QString &patientName,
                            std::function<void()> &cardAfterCommit, bool &cardDone);
    Stored WritePayment(CRecordsetLease &lease, CReceiptRecord &refund, const QString &cashier,
                        const QString &patientName, std::function<void()> &cardAfterCommit, bool &cardDone);
    Stored RunWaiting(const std::function<Stored()> &write);
    bool ReverseCard(CRecordsetLease &lease, CReceiptRecord &refund, std::function<void()> &afterCommit);
    // The refund's state; false with the message when it cannot be decided.
    bool Undecided(const QString &refundId, const char *decidedText);
    QString Now(const char *format);

    CChargeModule &m_module;
    PFN_BUS_SEND m_busSend;
};
