/*
 * Answers id-to-name questions for the rows of a charge log and remembers each answer. Branch and
 * staff names stay for the life of the object, while patients last until the next batch is
 * announced through ReadUncachedNames. That call should come before PatientOf for the same rows,
 * since it loads in bulk the names PatientOf would otherwise request one by one.
 */
#include "chargeloglookup.h"

#include "checkright.h"
#include "workername.h"

#include <QSet>

namespace {

constexpr int kChargeLogRightPhones = 201;
const char kChargeLogHiddenPhones[] = "******";

} // namespace

// The phone right is asked once, so one run shows or hides the numbers throughout.
CChargeLogLookup::CChargeLogLookup(PFN_BUS_SEND busSend)
    : m_busSend(busSend)
    , m_showPhones(CheckRight(busSend, kChargeLogRightPhones, false) != 0)
{
}

// The reference points into the cache. Use it before looking up another patient or starting a new
// batch, as either can move or remove the entry.
const CChargeLogLookup::Patient &CChargeLogLookup::PatientOf(const QString &patientId)
{
    auto found = m_patients.constFind(patientId);
    if (found != m_patients.constEnd())
        return *found;
    Patient patient;
    const QByteArray id = patientId.toUtf8();
    BusSend<PM_PATIENT_GET_NUMBER>(m_busSend, id.constData(), &patient.number);
    // A name from the bulk read comes first; the service is asked only for a patient that read did
    // not return.
    const auto known = m_knownNames.constFind(patientId);
    if (known != m_knownNames.constEnd())
        patient.name = *known;
    else
        BusSend<PM_PATIENT_GET_NAME>(m_busSend, id.constData(), &patient.name);
    if (m_showPhones) {
        BusSend<PM_PATIENT_GET_MOBILE>(m_busSend, id.constData(), &patient.mobile);
        BusSend<PM_PATIENT_GET_PHONE>(m_busSend, id.constData(), &patient.phone);
        patient.phones = patient.mobile + QLatin1Char(' ') + patient.phone;
    } else {
        // Without the right the numbers are not even requested, and all three fields hold the
        // mask.
        patient.phones = patient.mobile = patient.phone = QString::fromLatin1(kChargeLogHiddenPhones);
    }
    return *m_patients.insert(patientId, patient);
}

void CChargeLogLookup::ReadUncachedNames(IDbRecordset *rs, const QList<ChargeLogQueries::ChargeLogReceipt> &receipts)
{
    QStringList clients;
    clients.reserve(receipts.size());
    for (const ChargeLogQueries::ChargeLogReceipt &receipt : receipts)
        clients << receipt.client;
    ReadUncachedNames(rs, clients);
}

void CChargeLogLookup::ReadUncachedNames(IDbRecordset *rs, const QStringList &patientIds)
{
    // A new batch of rows: the patients of the rows before go, so a year's
    // workbook keeps what one batch needs.
    m_patients.clear();
    QSet<QString> seen;
    QStringList uncached;
    for (const QString &patientId : patientIds) {
        // A patient with several receipts in the batch is asked about once.
        if (seen.contains(patientId))
            continue;
        seen.insert(patientId);
        // The record number comes from the patient module's cache only.
        QString number;
        const QByteArray id = patientId.toUtf8();
        BusSend<PM_PATIENT_GET_NUMBER>(m_busSend, id.constData(), &number);
        // An empty number is taken as the sign that the patient is not cached, and the name is
        // then read from the database.
        if (number.isEmpty())
            uncached << patientId;
    }
    m_knownNames = ChargeLogQueries::ReadPatientNames(rs, uncached);
}

QString CChargeLogLookup::BranchName(const QString &section)
{
    auto found = m_branches.constFind(section);
    if (found != m_branches.constEnd())
        return *found;
    QString name;
    const QByteArray id = section.toUtf8();
    BusSend<PM_ORG_GET_NAME>(m_busSend, id.constData(), &name);
    // An empty answer is kept too, so an unknown branch is not asked for again.
    return *m_branches.insert(section, name);
}

QString CChargeLogLookup::WorkerName(const QString &workerId)
{
    auto found = m_workers.constFind(workerId);
    if (found != m_workers.constEnd())
        return *found;
    return *m_workers.insert(workerId, GetWorkerName(m_busSend, workerId));
}
