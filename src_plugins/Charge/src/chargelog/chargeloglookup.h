// The names a charge log row shows, asked of the patient, staff and
// directory services once per id within one run. Phones show "******" to a
// user without right 201.
#pragma once

#include "bus.h"
#include "chargelogqueries.h"

#include <QHash>
#include <QString>
#include <QStringList>

class CChargeLogLookup
{
public:
    struct Patient {
        QString number;
        QString name;
        QString phones;   // mobile, a blank, phone
        QString mobile, phone;
    };

    explicit CChargeLogLookup(PFN_BUS_SEND busSend);

    const Patient &PatientOf(const QString &patientId);
    // The names the patient module's cache does not hold, read at once for
    // the receipts instead of asked of the database one patient at a time;
    // the patients looked up for earlier receipts are forgotten.
    void ReadUncachedNames(IDbRecordset *rs, const QList<ChargeLogQueries::ChargeLogReceipt> &receipts);
    void ReadUncachedNames(IDbRecordset *rs, const QStringList &patientIds);
    QString BranchName(const QString &section);
    QString WorkerName(const QString &workerId);

private:
    PFN_BUS_SEND m_busSend;
    bool m_showPhones = false;
    QHash<QString, Patient> m_patients;
    QHash<QString, QString> m_knownNames;
    QHash<QString, QString> m_branches;
    QHash<QString, QString> m_workers;
};
