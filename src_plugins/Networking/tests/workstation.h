// One workstation under test: the driver process with the Networking module,
// optionally inside a network namespace. Commands go to its standard input;
// its output lines are collected and searched.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

class Workstation {
public:
    // driverArgs: the driver's options after --module and --dir.
    bool start(const QStringList &driverArgs, const QString &netns = QString(),
               const QStringList &environment = QStringList());
    ~Workstation();

    void command(const QString &line);
    // Waits for an output line starting with prefix that no earlier wait
    // returned; empty on time-out.
    QString waitFor(const QString &prefix, int timeoutMs = 5000);
    QString waitForTrace(const QString &text, int timeoutMs = 5000);
    // Repeats "status" until the socket is ready.
    bool waitForSocket(int timeoutMs = 8000);
    // Every output line so far that starts with prefix.
    QStringList lines(const QString &prefix);
    QString trace();
    // Sends "exit"; true when the module stopped and the process ended cleanly.
    bool finish(int timeoutMs = 3000);
    bool isRunning() const { return m_process.state() == QProcess::Running; }

private:
    bool waitUntil(const std::function<bool()> &found, int timeoutMs);
    void collect();

    QTemporaryDir m_dir;
    QProcess m_process;
    QStringList m_lines;
    QList<bool> m_taken;
    QString m_trace;
    QByteArray m_partial;
};
