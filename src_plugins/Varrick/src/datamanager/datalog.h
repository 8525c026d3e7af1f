// The log of the data manager dialog as the data runs see it. While the
// dialog is open its log edit is attached and lines are appended to it;
// while it is closed lines are dropped. Lines may come from any thread: a
// worker's line is copied and handed to the user-interface thread, so no
// widget is ever touched off that thread and the worker never waits for it.
#pragma once

#include <QMutex>
#include <QPointer>
#include <QString>

class QPlainTextEdit;

class CDataLog {
public:
    void Attach(QPlainTextEdit *edit);
    void Detach(QPlainTextEdit *edit);
    bool IsOpen();

    void Append(const QString &line);
    void Clear();   // user-interface thread only

private:
    QMutex m_mutex;   // Detach waits for a worker that is handing over a line
    QPointer<QPlainTextEdit> m_edit;
};
