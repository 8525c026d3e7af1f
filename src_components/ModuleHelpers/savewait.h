// A save that may wait for the database (a table locked by another client,
// a server gone) runs on a worker thread while its window stays painted:
// after a second the busy cursor and "正在保存…" show; input waits until the
// save ends. A failure is told by cause: the server busy or unreachable and
// nothing saved, or the usual save failure (a value too long, a refusal).
//
//   CSaveWait wait(this, m_busSend);
//   if (!wait.Run([&] { return store.Save(values); }))   // no widget inside
//       ShowWarning(wait.FailureText(), windowTitle());
#pragma once

#include "bus.h"

#include <QString>

#include <functional>

class CTableRecord;
class QWidget;

class CSaveWait {
public:
    // record: its field captions name a refused column.
    CSaveWait(QWidget *window, PFN_BUS_SEND busSend, CTableRecord *record = nullptr);

    // True when saved. The save must not touch widgets (it runs on a worker
    // thread); announce and refresh after Run returns.
    bool Run(const std::function<bool()> &save);
    // After a failed Run: what to tell the user.
    QString FailureText() const { return m_failure; }
    bool ServerTrouble() const { return m_serverTrouble; }

    void SetShowAfter(int milliseconds) { m_showAfterMs = milliseconds; }
    // A failure after this long counts as a wait for the server (a lock wait
    // or a read time-out), whatever the server answers afterwards.
    void SetBusyAfter(int milliseconds) { m_busyAfterMs = milliseconds; }

private:
    bool ServerAnswers() const;

    QWidget *m_window;
    PFN_BUS_SEND m_busSend;
    CTableRecord *m_record;
    int m_showAfterMs = 1000;
    int m_busyAfterMs = 5000;
    QString m_failure;
    bool m_serverTrouble = false;
};
