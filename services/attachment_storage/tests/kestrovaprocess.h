// For tests: the attachment service run as a process on loopback. Q8_BIN_DIR
// names the folder of the built programs.
#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>

inline int FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Kestrova itself on loopback with a store of its own, on a free port or
// the one given (a service started again).
class KestrovaProcess {
public:
    explicit KestrovaProcess(const QString &store, const QStringList &extra = {}, int port = 0)
        : m_port(port ? port : FreePort())
    {
        m_process.setProgram(QStringLiteral(Q8_BIN_DIR "/Kestrova"));
        m_process.setArguments(QStringList{QStringLiteral("--store"), store, QStringLiteral("--port"),
                                           QString::number(m_port), QStringLiteral("--listen"), QStringLiteral("127.0.0.1")}
                               + extra);
        m_process.start();
        QDeadlineTimer deadline(10000);
        while (!m_output.contains("serving") && !deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(100);
            m_output += m_process.readAllStandardOutput();
        }
    }
    ~KestrovaProcess()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool Serving() const { return m_output.contains("serving"); }
    QString Endpoint() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    int Port() const { return m_port; }
    qint64 Pid() const { return m_process.processId(); }

private:
    int m_port;
    QProcess m_process;
    QByteArray m_output;
};

