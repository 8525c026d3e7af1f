// Trace lines go to one place per process; a mutex keeps lines of several
// threads whole.
#include "trace.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cstdarg>
#include <cstdio>
#include <memory>

namespace {

QMutex traceMutex;
std::unique_ptr<QFile> traceFile;
TraceSink traceSink = nullptr;
int traceLevel = 0;
QString tracePath;
qint64 traceMaxBytes = 0;

// The stamp is taken when the line is written, under the mutex, so times in the file follow the
// order of the lines unless the clock is set back.
QByteArray Stamped(const QByteArray &line)
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")).toUtf8() + line;
}

// Called with the mutex held: one old file is kept beside the current one.
void RotateIfFull()
{
    // Tested after each write, so a file may pass the bound by its last line before it is renamed.
    if (!traceFile || traceFile->size() < traceMaxBytes)
        return;
    traceFile->close();
    // QFile::rename does not overwrite, so the older file has to go first.
    QFile::remove(tracePath + QStringLiteral(".1"));
    QFile::rename(tracePath, tracePath + QStringLiteral(".1"));
    // The QFile object still holds the original path, so this starts a new file there. If that
    // fails, the reset sends later trace lines to standard error.
    if (!traceFile->open(QIODevice::Append | QIODevice::Text))
        traceFile.reset();
    else
        traceFile->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void writeStderr(const QByteArray &line)
{
    fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
}

enum class LineKind { Trace, Notice };

// A sink takes the line unstamped and ends the matter, whatever the level. Otherwise a notice goes
// to standard error at any level, and also to the file when one is open; a trace line goes to the
// file or, without one, to standard error.
void writeLine(QByteArray line, LineKind kind)
{
    if (!line.endsWith('\n'))
        line.append('\n');
    QMutexLocker lock(&traceMutex);
    if (traceSink) {
        // Runs with the mutex held, so a sink must not call Trace, LogNotice or SetTraceSink: the
        // mutex is not recursive.
        traceSink(QString::fromUtf8(line));
        return;
    }
    if (kind == LineKind::Notice)
        writeStderr(Stamped(line));
    if (traceLevel <= 0)
        return;
    if (traceFile && traceFile->isOpen()) {
        traceFile->write(Stamped(line));
        traceFile->flush();
        RotateIfFull();
    } else if (kind == LineKind::Trace) {
        writeStderr(line);
    }
}

// Formats twice: once to measure, on a copy because vsnprintf uses up its va_list, then into the
// buffer. For "%d" with 42 the length is 2 and the second call may write 3 bytes, the last being
// the terminator QByteArray keeps room for. A format error gives an empty line.
QByteArray Formatted(const char *format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int length = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    QByteArray line(length > 0 ? length : 0, '\0');
    if (length > 0)
        vsnprintf(line.data(), static_cast<size_t>(length) + 1, format, args);
    return line;
}

} // namespace

void Trace(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const QByteArray line = Formatted(format, args);
    va_end(args);
    writeLine(line, LineKind::Trace);
}

void LogNotice(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const QByteArray line = Formatted(format, args);
    va_end(args);
    writeLine(line, LineKind::Notice);
}

// The text is not taken as a format, so a percent sign in it stays as it is.
void TraceText(const QString &line)
{
    writeLine(line.toUtf8(), LineKind::Trace);
}

void SetTraceLevel(int level, const QString &path, qint64 maxBytes)
{
    QMutexLocker lock(&traceMutex);
    // Closes the former file first, so level 0 or an empty path also ends writing to it.
    traceFile.reset();
    traceLevel = level;
    tracePath = path;
    traceMaxBytes = maxBytes;
    if (level <= 0 || path.isEmpty())
        return;
    auto file = std::make_unique<QFile>(path);
    // Opening does not create folders; TraceFilePath makes its own. If opening fails, the level
    // stays set and trace lines go to standard error.
    if (file->open(QIODevice::Append | QIODevice::Text)) {
        file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        traceFile = std::move(file);
    }
}

bool TraceOn()
{
    QMutexLocker lock(&traceMutex);
    // A sink counts as on even at level 0, since writeLine serves it before it looks at the level.
    return traceLevel > 0 || traceSink;
}

QString TraceFilePath(const QString &program)
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty())
        state = QDir::homePath() + QStringLiteral("/.local/state");
    const QString folder = state + QStringLiteral("/q8");
    QDir().mkpath(folder);
    return folder + u'/' + program + QStringLiteral(".log");
}

void SetTraceSink(TraceSink sink)
{
    QMutexLocker lock(&traceMutex);
    traceSink = sink;
}
