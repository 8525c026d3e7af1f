// One client session kept open across statements, for what must hold between
// them: a lock, or a statement left waiting while another session acts.
// Statements run in batch mode, so the first error ends the session.
#pragma once

#include "sqlclient.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

class CHeldSession {
public:
    explicit CHeldSession(const CSqlClient &client);
    ~CHeldSession();
    CHeldSession(const CHeldSession &) = delete;
    CHeldSession &operator=(const CHeldSession &) = delete;

    // Sends the statements and returns without waiting for them.
    bool Send(const QString &sql);
    // Waits until what was sent has run; rows of its last result.
    bool Wait(QList<QStringList> *rows = nullptr, int timeoutMs = -1);
    bool Run(const QString &sql, QList<QStringList> *rows = nullptr);
    // Whether the statements sent have all run (without waiting).
    bool IsDone();
    bool IsOpen() const { return m_process.state() != QProcess::NotRunning; }
    const QString &LastError() const { return m_lastError; }

private:
    bool Failed();

    QProcess m_process;
    QByteArray m_output;
    QByteArray m_marker;
    int m_sent = 0;
    QString m_lastError;
};
