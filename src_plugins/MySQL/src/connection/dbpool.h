// The pool of open connections lent by PM_DB_GET_RECORDSET. Idle connections
// are lent oldest first; when none is idle a new one is made, so the pool
// grows with the number of simultaneous borrowers and never shrinks except
// when a connection is found dead.
#pragma once

#include "bus.h"
#include "dbsettingsstore.h"

#include <mysql.h>

#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>

class CMyDBConn;

class CDbPool {
public:
    // Shown when a connection cannot be made: may edit the settings; true
    // means try again with them, false means the user gave up on this one
    // action (the next borrow tries again). LastFailure() says why.
    using SettingsQuestion = std::function<bool(DbSettings &settings)>;
    // The error text for a host without user interface.
    using ErrorReport = std::function<void(const QString &text)>;
    // A borrow or a read found no server: the user is told once until the
    // server answers again.
    using Unreachable = std::function<void()>;
    // Whether the settings question can be asked on the calling thread now;
    // when not, a failed connect fails the borrow without refusing later ones.
    using QuestionPossible = std::function<bool()>;

    explicit CDbPool(CDbSettingsStore &settings);
    ~CDbPool();   // closes every connection; borrowers must be done
    CDbPool(const CDbPool &) = delete;
    CDbPool &operator=(const CDbPool &) = delete;

    void SetSettingsQuestion(SettingsQuestion question) { m_askSettings = std::move(question); }
    void SetErrorReport(ErrorReport report) { m_reportError = std::move(report); }
    void SetQuestionPossible(QuestionPossible possible) { m_questionPossible = std::move(possible); }
    void SetInitialised() { m_initialised = true; }
    void SetUnreachableReport(Unreachable report) { m_reportUnreachable = std::move(report); }
    void Refuse() { m_refused = true; }   // at exit: no request is answered for the rest of the run
    QString LastFailure() const;          // the client's text of the last failed connect

    // A fresh handle with the stored settings, without asking anybody;
    // null when the server does not answer.
    MYSQL *Reopen();
    // Told by a connection whose statement found the server gone.
    void NoteUnreachable();

    // An idle live connection or a new one, marked in use; nullptr when none
    // can be had (not started, refused by the user, or no connection).
    IDbRecordset *Acquire();
    // Closes idle connections that no longer answer a ping.
    void DropDeadIdle();
    int Size();

private:
    CMyDBConn *TakeIdle();
    IDbRecordset *Connect();
    IDbRecordset *Adopt(MYSQL *handle);
    MYSQL *NewHandle(const DbSettings &settings);
    bool OpenHandle(MYSQL *handle, const DbSettings &settings);
    void NoteFailure(MYSQL *handle);
    void NoteReachable() { m_toldUnreachable = false; }
    static void SetTimeouts(MYSQL *handle, const DbSettings &settings);

    CDbSettingsStore &m_settings;
    QMutex m_mutex;
    QList<CMyDBConn *> m_connections;   // oldest first, owned
    std::atomic<bool> m_initialised{false};
    std::atomic<bool> m_refused{false};
    SettingsQuestion m_askSettings;
    ErrorReport m_reportError;
    QuestionPossible m_questionPossible;
    Unreachable m_reportUnreachable;
    std::atomic<bool> m_toldUnreachable{false};
    mutable QMutex m_failureMutex;
    QString m_lastFailure;
};
