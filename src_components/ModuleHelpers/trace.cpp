// Trace lines go to one place per process; a mutex keeps lines of several
// threads whole.
#include "trace.h"

#include <QByteArray>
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

void writeLine(QByteArray line)
{
    if (!line.endsWith('\n'))
        line.append('\n');
    QMutexLocker lock(&traceMutex);
    if (traceSink) {
        traceSink(QString::fromUtf8(line));
        return;
    }
    if (traceFile && traceFile->isOpen()) {
        traceFile->write(line);
        traceFile->flush();
        return;
    }
    fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
}

} // namespace

void Trace(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    QByteArray line(length > 0 ? length : 0, '\0');
    if (length > 0)
        vsnprintf(line.data(), static_cast<size_t>(length) + 1, format, args);
    va_end(args);
    writeLine(line);
}

void TraceText(const QString &line)
{
    writeLine(line.toUtf8());
}

void SetTraceFile(const QString &path)
{
    QMutexLocker lock(&traceMutex);
    traceFile.reset();
    if (path.isEmpty())
        return;
    auto file = std::make_unique<QFile>(path);
    if (file->open(QIODevice::Append | QIODevice::Text))
        traceFile = std::move(file);
}

void SetTraceSink(TraceSink sink)
{
    QMutexLocker lock(&traceMutex);
    traceSink = sink;
}
