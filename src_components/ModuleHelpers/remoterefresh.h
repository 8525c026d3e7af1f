// "远程刷新" of a patient's rows: asks the head office through the
// synchronisation service and tells the outcome in a status label. Without an
// answer within its own guard time the request reads as timed out, so a
// workstation without the service still gets an end.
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
    // kind: the add code of the rows wanted; currentKey: the current patient's
    // id, empty without one; reload: runs when the head office answered.
    CRemoteRefresh(PFN_BUS_SEND busSend, uint16_t kind, QLabel *status, std::function<QString()> currentKey,
                   std::function<void()> reload, int guardMs, QObject *parent);

    // Nothing without a current patient.
    void Start();

public slots:
    // The service's answer: a negative result is a time-out. Answers for
    // another patient than the current one are dropped.
    void syncQueryDone(QString key, int result);

private:
    PFN_BUS_SEND m_busSend;
    uint16_t m_kind;
    QLabel *m_status;
    std::function<QString()> m_currentKey;
    std::function<void()> m_reload;
    int m_guardMs;
    QTimer *m_guard;
};
