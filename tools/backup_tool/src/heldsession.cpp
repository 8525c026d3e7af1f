/*
 * Feeds SQL to one long-running mariadb client through its standard input and learns from a marker
 * row when the statements are through. Send writes them followed by a SELECT of a new marker,
 * IsDone gathers output until it ends with that marker, and Wait repeats this and splits the rows.
 * Each Send drops the output gathered before, so wait for one before the next.
 */
#include "heldsession.h"

#include "backuptexts.h"

#include <QElapsedTimer>

namespace {

constexpr int kHeldPollMs = 200;

} // namespace

CHeldSession::CHeldSession(const CSqlClient &client)
{
    client.Start(m_process, QStringLiteral("mariadb"),
                 {QStringLiteral("--batch"), QStringLiteral("--skip-column-names"), QStringLiteral("--unbuffered")});
    if (!m_process.waitForStarted(-1))
        m_lastError = m_process.errorString();
}

CHeldSession::~CHeldSession()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Ending the client ends the session and with it whatever it holds.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(30000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool CHeldSession::Send(const QString &sql)
{
    if (!IsOpen())
        return Failed();
    // The running number keeps a late marker of an earlier Send from passing for this one.
    m_marker = "sorvandt-done-" + QByteArray::number(++m_sent);
    const QByteArray text = sql.toUtf8() + ";\nSELECT '" + m_marker + "';\n";
    if (m_process.write(text) != text.size())
        return Failed();
    m_output.clear();
    return true;
}

bool CHeldSession::IsDone()
{
    if (m_marker.isEmpty())
        return true;
    // Without an event loop only a wait reads the pipe.
    m_process.waitForReadyRead(0);
    m_output += m_process.readAllStandardOutput();
    return m_output.endsWith(m_marker + '\n');
}

bool CHeldSession::Wait(QList<QStringList> *rows, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!IsDone()) {
        // Looked at only after IsDone, so a client that answered and then ended still succeeds.
        if (m_process.state() == QProcess::NotRunning)
            return Failed();
        if (timeoutMs >= 0 && timer.elapsed() > timeoutMs) {
            // Marker and output stay, so Wait can be called again for the same statements.
            m_lastError = QString::fromUtf8(BackupTexts::kNoAnswer).arg(timeoutMs / 1000);
            return false;
        }
        // Returns early when output arrives; otherwise a timeout is noticed up to 200 ms late.
        m_process.waitForReadyRead(kHeldPollMs);
    }
    if (rows) {
        rows->clear();
        QList<QByteArray> lines = m_output.split('\n');
        lines.removeAll(QByteArray());
        lines.removeLast();   // the marker
        for (const QByteArray &line : lines) {
            QStringList row;
            for (const QByteArray &field : line.split('\t'))
                row << QString::fromUtf8(field);
            rows->append(row);
        }
    }
    m_marker.clear();
    return true;
}

bool CHeldSession::Run(const QString &sql, QList<QStringList> *rows)
{
    return Send(sql) && Wait(rows);
}

bool CHeldSession::Failed()
{
    // Gives an ending client time to write its error before stderr is read.
    m_process.waitForFinished(5000);
    m_lastError = QString::fromUtf8(m_process.readAllStandardError()).trimmed();
    if (m_lastError.isEmpty())
        m_lastError = QString::fromUtf8(BackupTexts::kSessionEnded);
    return false;
}
