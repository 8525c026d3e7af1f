// The work list "患者区" on the left bar: the patient list, today's work and
// the calls. It makes patients current, runs the registration actions of
// the module's commands and follows every workstation's changes.
#pragma once

#include "cpatientlist.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>

struct NET_RECORD;
class IDbRecordset;
class QDateTime;
struct NM_GRIDVIEW;
class CCallerList;
class CGridCtrl;
class CGridMgr;
class CPatlogRecord;
class CTodayWork;
class QTabBar;

class CWorkSpace : public QWidget {
    Q_OBJECT

public:
    // Tabs and lists in tab order.
    enum { kPatientList = 0, kTodayWork = 1, kCalls = 2 };

    explicit CWorkSpace(QWidget *parent = nullptr);
    ~CWorkSpace() override;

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

    int AddPatientRow(const PATIENT_LIST_ROW &row);
    int FillRegistrationRow(CPatlogRecord *rec, int row, bool withExtras);
    // True for no doctor, or when the user may see every doctor's patients, or it is the user.
    bool IsDoctorVisible(const QString &doctorId);

    // The timers' work: live waiting times, and the database watch.
    void UpdateWaitingTimes();
    void CheckConnection();

    CGridCtrl *List(int index) const { return m_lists[index]; }
    CTodayWork &TodayWork() const { return *m_today; }
    CPatientList &PatientList() const { return *m_patients; }
    CCallerList *Calls() const { return m_calls.get(); }
    int CurrentTab() const;
    void SetCurrentTab(int index);
    // A list's selection change or double click, as the grids report them.
    void OnGridNotify(int list, const NM_GRIDVIEW &nm);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void CreateLists();
    CGridCtrl *CreateList(int index, int id);
    void ShowList(int tab);
    void RefreshToday(IDbRecordset *rs, const QString &today);
    void MarkToday(IDbRecordset *rs, const QStringList &patients, const QString &today);
    void RefreshPatients(IDbRecordset *rs, const QDateTime &now);
    void StartTimers();
    bool MayOpen(const char *patientId);
    void FocusPatient(const QString &id, int source);
    void OnRowChosen(int list, int row);
    void ReloadRegistration(const QString &registration, int row);

    void OnPatientDeleted(const QString &id);
    void OnPatientChanged(const QString &id);
    bool ReadCurrentPatient(IDbRecordset *rs, const QString &id);
    void RereadCurrentPatient();
    void OnFirstVisitChanged(const NET_RECORD *record);
    void OnPatientAdded(const NET_RECORD *record, bool localEcho);
    void OnRegistrationChanged(const NET_RECORD *record);
    void OnFirstExam(const QString &patient, bool today);

    QTabBar *m_tab = nullptr;
    std::array<CGridCtrl *, 3> m_lists{};
    std::array<std::unique_ptr<CGridMgr>, 3> m_mgrs;
    std::unique_ptr<CPatientList> m_patients;
    std::unique_ptr<CTodayWork> m_today;
    std::unique_ptr<CCallerList> m_calls;
    QTimer m_waitTimer;        // waiting times, every minute
    QTimer m_keepAliveTimer;   // database watch, every 20 seconds
    bool m_checkConnection = true;
    bool m_connected = true;
    bool m_phoneBoxOpened = false;
};
