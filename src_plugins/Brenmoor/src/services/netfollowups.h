// What the patient module does with workstation records (PM_NET_RECEIVED):
// on this workstation's own echo the database follow-ups of a registration,
// a charge receipt and a finished treatment, each announcing its change
// again; then every record goes on to the open work list and form.
#pragma once

#include <QObject>
#include <QString>

struct NET_RECORD;
class CPatientModule;

class CNetFollowUps : public QObject {
    Q_OBJECT

public:
    explicit CNetFollowUps(CPatientModule *module);

    // localEcho: this workstation's own record. A record that arrives on
    // another thread is copied and handled on the user-interface thread.
    void OnNetReceived(const NET_RECORD *record, bool localEcho);

private:
    void Handle(const NET_RECORD &record, bool localEcho);
    // False when no database connection could be had.
    bool RegistrationChanged(const NET_RECORD &record);
    void ReceiptSaved(const NET_RECORD &record);
    void TreatmentFinished(const NET_RECORD &record);
    void PatchCurrentPatient(const QString &patient, const QString &doctor, const QString &favorit,
                             const QString &today, bool firstVisit);
    void PassToWindows(const NET_RECORD &record, bool localEcho);

    CPatientModule *m_module;
};
