// An unpaid receipt made from a prescription of the stock module: its lines
// priced as written, the receipt numbered and noted on the prescription,
// the patient's charge total recomputed, all in one transaction. The log
// entry the numbering counts is written before the commit; the
// announcements follow it.
#pragma once

#include "bus.h"
#include "receiptrecord.h"

#include <QString>

class CChargeModule;
class CRecordsetLease;

class CPrescriptionBilling {
public:
    explicit CPrescriptionBilling(CChargeModule &module);

    // False when nothing was billed: no connection, no such prescription,
    // no lines, billed already, or a statement failed (then nothing is stored).
    bool Run(const QString &prescriptionId);

private:
    struct Line {
        QString resid, name, unit;
        int type = 0;
        double quantity = 0, price = 0;
    };
    bool Unbilled(CRecordsetLease &rs, const QString &prescriptionId);
    bool Store(IDbRecordset *rs, const QList<Line> &lines);
    QString NewId();

    CChargeModule &m_module;
    PFN_BUS_SEND m_busSend;
    CReceiptRecord m_receipt;
};
