/*
 * Runs the unzip program with -p, which writes a member to standard output, and returns that as
 * text; a failed start or a run over ten seconds gives "".
 */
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

QString WorkbookTexts(const QString &archive)
{
    return UnzipMember(archive, QStringLiteral("xl/sharedStrings.xml")) +
           UnzipMember(archive, QStringLiteral("xl/worksheets/sheet1.xml"));
}
