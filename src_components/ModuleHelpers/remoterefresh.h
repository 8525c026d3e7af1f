// "远程刷新": asks the head office through the synchronisation service for
// rows to be brought into the local database and tells the outcome. Without
// an answer within its own guard time the request reads as timed out, so a
// workstation without the service still gets an end.
//
// A patient's rows (PM_SYNC_QUERY): the first constructor does it all and
// shows the state in a status label. Other rows (a purchase order, a doctor's
// appointments, the staff list, pictures): the window sends its own request
// with this object as its notify right after Begin(), and shows each state
// its own way; answers with no request under way (late after a time-out)
// are dropped.
#pragma once

#include "bus.h"

#include <QObject>
#include <QString>

#include <functional>

class QLabel;
class QTimer;

class CRemoteRefresh : public QObject {
    Q_OBJECT
public:
    enum class State { Asking, TimedOut, Answered };

    // kind: the add code of the rows wanted; currentKey: the current patient's
    // id, empty without one; reload: runs when the head office answered.
    CRemoteRefresh(PFN_BUS_SEND busSend, uint16_t kind, QLabel *status, std::function<QString()> currentKey,
                   std::function<void()> reload, int guardMs, QObject *parent);
    // currentKey: the key the answer of the request under way carries;
    // show: each state as the window tells it, with the service's result.
    CRemoteRefresh(std::function<QString()> currentKey, std::function<void(State, int result)> show, int guardMs,
                   QObject *parent);

    // Nothing without a current patient.
    void Start();
    // A window's own request is about to be sent.
    void Begin();
    bool Asking() const { return m_asking; }
    // The status label's text of a state: "请求处理中...", "请求超时！", "请求已完成！".
    static QString StatusText(State state);
    void SetGuardMs(int ms) { m_guardMs = ms; }
    // An answer after the time-out is still taken (a patient's own rows).
    void KeepLateAnswers() { m_dropLate = false; }

public slots:
    // The service's answer: a negative result is a time-out. Answers for
    // another key than the current one are dropped.
    void syncQueryDone(QString key, int result);
    // The answer of a PM_SYNC_REFRESH request, taken the same way.
    void syncRefreshDone(QString key, int result);

private:
    PFN_BUS_SEND m_busSend = nullptr;
    uint16_t m_kind = 0;
    std::function<QString()> m_currentKey;
    std::function<void(State, int)> m_show;
    int m_guardMs;
    QTimer *m_guard;
    bool m_asking = false;
    bool m_dropLate = true;
};
