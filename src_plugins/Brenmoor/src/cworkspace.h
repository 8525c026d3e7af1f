// The work list "患者区" on the left bar: the patient list, today's work and
// the calls. It makes patients current and runs the registration actions of
// the module's commands.
#pragma once

#include <QWidget>

struct NET_RECORD;

class CWorkSpace : public QWidget {
    Q_OBJECT

public:
    explicit CWorkSpace(QWidget *parent = nullptr);

    // Reloads today's work; todayOnly false also reloads the patient list,
    // todayOnly true then brings the quick-lookup cache up to date.
    void Refresh(bool todayOnly);
    // Makes the patient current (source: the list the choice came from, 0-2, or 99).
    void SelectPatient(const char *patientId, int source);
    // Fills CurrentPatient from the database.
    bool LoadCurrentPatient(const char *patientId);
    // Accept 10, return 11, delete 12, finish 14, referral 15.
    void DoRegistrationAction(int action);
    void SendSmsToMarked();
    void NewBooking();
    void Triage();
    void Dial(const char *number);
    // A workstation record (WM_NET_RECORD); localEcho true for this workstation's own.
    void OnNetRecord(const NET_RECORD *record, bool localEcho);

private:
    bool MayOpen(const char *patientId);
};
