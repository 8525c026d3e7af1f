/*
 * Works out the picture folder, creates it and finds unused names in it. A name is only tested,
 * not reserved, so the caller has to create the file before it asks for the next one.
 */
#include "capturefile.h"

#include <QDir>
#include <QFileInfo>

#include <chrono>

QString CaptureFolder(const QString &programDir)
{
    return QDir(programDir).filePath(QStringLiteral("Camera"));
}

void EnsureCaptureFolder(const QString &programDir)
{
    QDir dir(programDir);
    if (!dir.entryList({QStringLiteral("Camera*")}, QDir::AllEntries | QDir::Hidden | QDir::System).isEmpty())
        return;
    dir.mkdir(QStringLiteral("Camera"));
}

qint32 CaptureTick()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
    return qint32(quint32(quint64(ms)));
}

QString FreeCaptureFile(const QString &folder, qint32 tick)
{
    const QDir dir(folder);
    qint32 number = tick;
    for (;;) {
        const QString path = dir.filePath(QString::number(number) + QStringLiteral(".bmp"));
        if (!QFileInfo::exists(path))
            return path;
        // Counting in quint32 makes the wrap defined: 2147483647 is followed by -2147483648.
        number = qint32(quint32(number) + 1);
    }
}
