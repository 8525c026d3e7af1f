// Masks the literal after IDENTIFIED BY [PASSWORD] and inside PASSWORD(...).
// The cheap test keeps ordinary statements off the regular expression.
#include "tracestatement.h"

#include <QRegularExpression>
#include <QString>

#include <strings.h>

namespace {

bool MayCarryPassword(const char *sql)
{
    for (const char *p = sql; *p; ++p) {
        if ((*p == 'p' || *p == 'P' || *p == 'i' || *p == 'I')
            && (strncasecmp(p, "password", 8) == 0 || strncasecmp(p, "identified", 10) == 0))
            return true;
    }
    return false;
}

} // namespace

QByteArray TraceStatement(const char *sql)
{
    if (!sql)
        return {};
    if (!MayCarryPassword(sql))
        return QByteArray(sql);
    static const QRegularExpression secret(
        QStringLiteral(R"((identified\s+by\s+(?:password\s+)?|password\s*\(\s*)('(?:[^'\\]|\\.|'')*'|"(?:[^"\\]|\\.|"")*"))"),
        QRegularExpression::CaseInsensitiveOption);
    QString text = QString::fromUtf8(sql);
    text.replace(secret, QStringLiteral("\\1'***'"));
    return text.toUtf8();
}
