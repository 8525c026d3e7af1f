// Driving one networking_driver process from a test.
#include "workstation.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QThread>

// Runs the driver as a child process and talks to it in lines: commands go to its standard input,
// while its output is gathered in m_lines and its trace in m_trace. Each wait goes through
// waitUntil, which pulls in new output with collect and then tests a condition. m_taken runs
// parallel to m_lines and remembers which lines a wait has already handed out. start() succeeds
// only when the driver answers "INIT 1", and must come before the other commands; finish() ends
// the process in order, and the destructor does so by force if needed.
bool Workstation::start(const QStringList &driverArgs, const QString &netns, const QStringList &environment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The tests read the station's trace lines, which are off by default.
    env.insert(QStringLiteral("Q8_TRACE"), QStringLiteral("1"));
    // Splits at the first '=' only, so a value may contain more of them: "A=b=c" sets A to "b=c".
    for (const QString &pair : environment)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    m_process.setProcessEnvironment(env);
    QStringList args {QStringLiteral("--module"), QStringLiteral(NETWORKING_MODULE),
                      QStringLiteral("--dir"), m_dir.path()};
    args += driverArgs;
    if (netns.isEmpty()) {
        m_process.start(QStringLiteral(NETWORKING_DRIVER), args);
    } else {
        args.prepend(QStringLiteral(NETWORKING_DRIVER));
        // Gives "ip netns exec <namespace> <driver> <options>". waitForStarted then proves only
        // that ip was started; the INIT line shows that the driver runs.
        args = QStringList {QStringLiteral("netns"), QStringLiteral("exec"), netns} + args;
        m_process.start(QStringLiteral("ip"), args);
    }
    if (!m_process.waitForStarted(5000))
        return false;
    command(QStringLiteral("init"));
    return waitFor(QStringLiteral("INIT")) == QLatin1String("INIT 1");
}

Workstation::~Workstation()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The end of its input asks the driver to stop; after 3 seconds it is killed. After a
    // successful finish() this point isn't reached.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

void Workstation::command(const QString &line)
{
    m_process.write((line + QLatin1Char('\n')).toUtf8());
    // QProcess buffers writes until the event loop runs or a wait is called, and these tests block
    // instead of running a loop.
    m_process.waitForBytesWritten(1000);
}

void Workstation::collect()
{
    // Lines are cut as bytes and decoded only when complete, so a character split between two
    // reads stays whole. An unfinished line waits in m_partial.
    m_partial += m_process.readAllStandardOutput();
    for (qsizetype end = m_partial.indexOf('\n'); end >= 0; end = m_partial.indexOf('\n')) {
        m_lines.append(QString::fromUtf8(m_partial.left(end)));
        m_taken.append(false);
        m_partial.remove(0, end + 1);
    }
    m_trace += QString::fromUtf8(m_process.readAllStandardError());
}

bool Workstation::waitUntil(const std::function<bool()> &found, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Collecting and testing come before the checks for time-out and exit, so output printed
        // just before the process ended still counts.
        collect();
        if (found())
            return true;
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return false;
        // Only standard output ends this wait early. The limit of 100 ms lets text on the error
        // channel be noticed soon as well.
        m_process.waitForReadyRead(static_cast<int>(qMin<qint64>(deadline.remainingTime(), 100)));
    }
}

QString Workstation::waitFor(const QString &prefix, int timeoutMs)
{
    QString result;
    waitUntil([&] {
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            // Takes the oldest unused match and leaves the lines it passes over for later waits.
            if (!m_taken[i] && m_lines[i].startsWith(prefix)) {
                m_taken[i] = true;
                result = m_lines[i];
                return true;
            }
        }
        return false;
    }, timeoutMs);
    return result;
}

QString Workstation::waitForTrace(const QString &text, int timeoutMs)
{
    // Trace text isn't used up, so the same message satisfies a second wait too.
    return waitUntil([&] { return m_trace.contains(text); }, timeoutMs) ? text : QString();
}

bool Workstation::waitForSocket(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        command(QStringLiteral("status"));
        // waitFor uses up each STATUS line, so an answer from an earlier try can't be taken for
        // the current one.
        if (waitFor(QStringLiteral("STATUS")).endsWith(QLatin1String("socket=1")))
            return true;
        QThread::msleep(100);
    }
    return false;
}

QStringList Workstation::lines(const QString &prefix)
{
    collect();
    QStringList found;
    for (const QString &line : m_lines)
        if (line.startsWith(prefix))
            found.append(line);
    return found;
}

QString Workstation::trace()
{
    collect();
    return m_trace;
}

bool Workstation::finish(int timeoutMs)
{
    command(QStringLiteral("exit"));
    // "EXITED but ..." when the module's library stayed mapped.
    if (waitFor(QStringLiteral("EXITED"), timeoutMs) != QLatin1String("EXITED"))
        return false;
    m_process.closeWriteChannel();
    // waitForFinished returns false for a process that has already ended, so the state is checked
    // first.
    const bool ended = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
    return ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}
