#include "testunzip.h"

#include <QProcess>

QString UnzipMember(const QString &archive, const QString &member)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, member});
    if (!unzip.waitForFinished(10000))
        return QString();
    return QString::fromUtf8(unzip.readAllStandardOutput());
}
