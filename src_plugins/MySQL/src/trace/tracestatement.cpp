// Masks the literal after IDENTIFIED BY [PASSWORD] and inside PASSWORD(...),
// and what CSecretMask finds. The cheap test keeps ordinary statements off
// both.
#include "tracestatement.h"

#include "secretmask.h"

#include <QRegularExpression>
#include <QString>

#include <cstring>
#include <strings.h>

namespace {

bool MayCarryPassword(const char *sql)
{
    static const char *const words[] = {"password", "identified", "pwd", "psw", "passwd", "sms_template"};
    for (const char *p = sql; *p; ++p) {
        for (const char *word : words) {
            if (strncasecmp(p, word, strlen(word)) == 0)
                return true;
        }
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
    const QString statement = QString::fromUtf8(sql);
    QString text = CSecretMask(statement).Masked();
    text.replace(secret, QStringLiteral("\\1'***'"));
    return text.toUtf8();
}
