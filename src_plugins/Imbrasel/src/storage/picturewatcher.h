// The watched picture folder: every picture file that appears in it belongs
// to the patient current when it is first seen (it is moved into that
// patient's waiting folder at once), is imported for that patient and then
// deleted. A file is taken once its size and time held for a pass (a device
// may still be writing it). One whose import failed waits in its owner's
// folder and is tried again for that owner, never for whoever is current
// then; the user is told which files wait. A file that does not decode as a
// picture is moved aside and told. One whose row is in but that will not
// delete is marked imported beside it and not taken again, in this run or a later one.
// The current patient is handed in as a copy (SetPatient) by the thread that
// switches patients; the watcher's thread never asks for the interface
// thread's record.
#pragma once

#include "bus.h"
#include "settledfiles.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CPictureWatcher {
public:
    struct Timing {
        int passMs = 1000;       // between passes
        int noPatientMs = 3000;  // while nobody is current
    };

    explicit CPictureWatcher(PFN_BUS_SEND busSend);
    ~CPictureWatcher();
    CPictureWatcher(const CPictureWatcher &) = delete;
    CPictureWatcher &operator=(const CPictureWatcher &) = delete;

    // The folder of a setting: the path itself when it is a folder, else the
    // part before its last name, which is then a name pattern.
    static QString FolderOf(const QString &autoPath);
    static QString PatternOf(const QString &autoPath);

    // Starts the thread when the folder of the setting exists.
    bool Start(Timing timing);
    // Ends and joins the thread; waits for a pass in progress.
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }

    // The patient the next passes import for; an empty id: nobody.
    void SetPatient(const PATIENT_ID_NAME &patient);
    // One pass on the calling thread: new files for the current patient,
    // then the waiting ones for their owners. False when nobody is current
    // (no new file is looked at).
    bool RunPass();

    // Removing a file from the folder; tests put one in that fails.
    std::function<bool(const QString &)> removeFile;
    // Tells the user; by default a box on the interface thread.
    std::function<void(const QString &)> notify;
    // After a failed import the waiting files rest this long.
    int retryMs = 10000;

private:
    enum class Taken { Saved, NotSaved, Stuck };

    QStringList Candidates(const QString &autoPath);
    void HoldNewFiles(const QString &autoPath, const PATIENT_ID_NAME &patient);
    void RetryWaiting(const QString &folder);
    Taken Take(const QString &path, const QString &owner);
    void Loop(Timing timing);
    // False when stopped during the wait.
    bool Wait(int ms);

    PFN_BUS_SEND m_busSend;
    CSettledFiles m_settled;
    QSet<QString> m_givenUp;
    QSet<QString> m_toldWaiting;
    qint64 m_retryAt = 0;   // msecs since epoch
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_stop{false};
    std::mutex m_patientMutex;   // guards m_patient
    PATIENT_ID_NAME m_patient;
};
