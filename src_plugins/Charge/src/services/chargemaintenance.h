// Charge data changed in bulk for other modules: the data manager's repair
// pass (balances, standard codes, orphan lines, strict-mode debts, voids), the
// cascade once a patient is deleted, deleting one treatment plan, and the
// rewrite of staff ids when one employee replaces another. Rows of other
// branches (a non-empty section) are changed but never logged or announced.
#pragma once

#include "bus.h"
#include "chargeevents.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CRecordsetLease;

class CChargeMaintenance {
public:
    explicit CChargeMaintenance(PFN_BUS_SEND busSend) : m_busSend(busSend) {}

    // PM_TABLE_MAINTAIN: nothing at the head office.
    void Repair();
    // A deleted patient's row announced once committed.
    struct DeletedCharge {
        uint16_t code;
        QString id;
    };
    // PM_PATIENT_DELETING's database work (no widget): his receipts with their
    // lines, his plans with their items and his total, all in one transaction.
    // patientName: as the patient module read it, since his row is gone by now.
    // gone: this branch's rows to announce.
    bool DeletePatientCharges(const QString &patientId, const QString &patientName, QList<DeletedCharge> &gone);
    // The plan view's delete (no widget, no announcement: it may run on a
    // worker). patientName: for the log line, read before on the interface thread.
    enum class PlanDeletion { Deleted, Charged, Gone, Failed };
    PlanDeletion DeletePlan(const QString &planId, const QString &patientName);
    void AnnouncePlanDeleted(const QString &planId);
    // PM_PATIENT_GET_NAME (interface thread).
    QString PatientName(const QString &patientId);
    // PM_STAFF_REPLACED's database work: every charge row of oldId becomes
    // newId's, in one transaction with its log line; false changes nothing.
    bool ReplaceWorker(const QString &oldId, const QString &newId);
    // The bus messages as sent: a null patient or record, or another a, does nothing.
    void OnPatientDeleting(const char *patientId, const char8_t *patientName);
    void OnStaffReplaced(intptr_t kind, const STAFF_REPLACEMENT *replacement);
    // The repaid sums (strict mode) and the voids of one patient's receipts,
    // as the repair pass mends everyone's. Touches no widget (it may run on a
    // save's worker). False when a statement failed; Mended counts what was
    // committed meanwhile. A card side the card module leaves undone is
    // asked again by the next pass and is no failure.
    bool RepairPatient(const QString &patientId);
    int Mended() const { return m_mended; }

private:
    struct PlanRow {
        QString id, name, counselor, date, section;
    };

    void Progress(const char *text);
    void RepairBalances(CRecordsetLease &rs);
    void RepairStandardCodes(CRecordsetLease &rs);
    void DeleteOrphans(CRecordsetLease &rs, const char *table, const char *object, const char *note, uint16_t code,
                       uint16_t token);
    // patientId "": every patient's.
    void RepairDebts(CRecordsetLease &rs, CRecordsetLease &second, const QString &patientId = QString());
    void CheckVoids(CRecordsetLease &rs, CRecordsetLease &second, const QString &patientId = QString());
    void CheckRefunds(CRecordsetLease &rs, const QString &patientId = QString());
    // A table of the patient's rows: its log lines' object and token, its
    // announcement and the statement that deletes its children.
    struct PatientTable {
        const char *name;
        const char *object;
        uint16_t token;
        uint16_t code;
        const char *children;
    };
    bool DeleteLockedRows(CRecordsetLease &rs, const PatientTable &table, const QString &lockSql,
                          const QStringList &columns,
                          const std::function<QString(const QHash<QString, QString> &)> &note,
                          QList<DeletedCharge> &logged);
    bool DeleteReceiptBelongings(CRecordsetLease &rs, const QString &patientId);
    bool DeleteReceiptsOf(CRecordsetLease &rs, const QString &patientId, const QString &patientName,
                          QList<DeletedCharge> &logged);
    bool DeletePlansOf(CRecordsetLease &rs, const QString &patientId, const QString &patientName,
                       QList<DeletedCharge> &logged);
    static QStringList PlanDeletes(const QString &planId);
    QString PlanNote(const PlanRow &plan, const QString &patientName);
    PlanDeletion DeletePlanRows(CRecordsetLease &rs, const QString &planId, const QString &patientName);
    bool LogPlanDeleted(IDbRecordset *rs, const PlanRow &plan, const QString &patientName);

    // A change committed (counted) or failed (noted) during a patient's repair.
    void Stored(bool stored);

    PFN_BUS_SEND m_busSend;
    int m_mended = 0;
    bool m_failed = false;
};
