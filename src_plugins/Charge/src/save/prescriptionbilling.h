// An unpaid receipt made from a prescription of the stock module: its lines
// priced as written, the receipt numbered and noted on the prescription,
// the patient's charge total recomputed, all in one transaction. The log
// entry the numbering counts is written before the commit; the
// announcements follow it.
#pragma once

#include "bus.h"
#include "receiptrecord.h"

#include <QString>

#include <optional>

class CChargeModule;
class CRecordsetLease;

class CPrescriptionBilling {
public:
    explicit CPrescriptionBilling(CChargeModule &module);

    enum class Outcome { Billed, NotBilled, PatientGone, WorkerGone, Failed };
    // NotBilled: no such prescription, no lines, or billed already;
    // PatientGone: the patient is gone or being deleted, WorkerGone: the
    // doctor is gone or being replaced (nothing stored either way); Failed:
    // no connection or a statement failed (nothing is stored). No widget:
    // a wait's worker may run it. The announcements follow with Announce.
    Outcome Write(const QString &prescriptionId);
    void Announce(const QString &prescriptionId);

private:
    struct Line {
        QString resid, name, unit;
        int type = 0;
        double quantity = 0, price = 0;
    };
    Outcome WriteReceipt(CRecordsetLease &rs, const QString &prescriptionId, const QList<Line> &lines,
                         const QString &patientName);
    // Nothing when the prescription could not be read.
    std::optional<bool> Unbilled(CRecordsetLease &rs, const QString &prescriptionId);
    bool Store(IDbRecordset *rs, const QList<Line> &lines);
    QString NewId();

    CChargeModule &m_module;
    PFN_BUS_SEND m_busSend;
    CReceiptRecord m_receipt;
};
