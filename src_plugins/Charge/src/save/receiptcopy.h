// The negated copy of a stored receipt that a void and a refund both write:
// the receipt's amounts turned round, its lines and repayments copied with
// their branch, and the debts those repayments settled reopened. Every
// statement runs on the caller's connection, inside the caller's transaction;
// the notices and log lines follow once the caller has committed.
#pragma once

#include "bus.h"

#include <QList>
#include <QString>
#include <QStringList>

class CReceiptRecord;
class CTableRecord;

namespace ReceiptCopy {

struct WrittenLines {
    QStringList details;   // ids of the new lines
    struct Repayment {
        QString id;            // the new repayment
        QString repaidDetail;  // the line it settled
    };
    QList<Repayment> repayments;
};

// Every amount column of the receipt negated, points too.
void NegateAmounts(CReceiptRecord &receipt);
// The record's INSERT with its branch column, whatever the class-wide skip
// flags say, so that no other insert of the table changes meanwhile.
bool InsertWithSection(CTableRecord &record);
// Copies the lines and repayments of originalId to copyId, negated; lowers
// the debt of each line a repayment settled. False at the first failure.
bool WriteNegatedLines(IDbRecordset *rs, PFN_BUS_SEND busSend, const QString &originalId, const QString &copyId,
                       WrittenLines &written);
// Inside the copy's transaction, on its connection: each line's and
// repayment's log entry; false when one could not be written.
bool LogLines(IDbRecordset *rs, PFN_BUS_SEND busSend, const WrittenLines &written, const QString &patientName,
              const QString &fid);
// After the commit: each line and repayment announced.
void AnnounceLines(PFN_BUS_SEND busSend, const WrittenLines &written);
// The 136-byte receipt block: id at 0, patient at 34; its length is 102 + the patient id's.
QByteArray ReceiptBlock(const QString &receiptId, const QString &patientId);
void AnnounceReceipt(PFN_BUS_SEND busSend, uint16_t code, const QString &receiptId, const QString &patientId);
QString PatientName(PFN_BUS_SEND busSend, const QString &patientId);

} // namespace ReceiptCopy
