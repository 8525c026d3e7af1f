// Escaping as the client library does for a multi-byte character set: only
// the seven ASCII characters below are touched. Text here is UTF-16 and goes
// to the server as UTF-8, where no byte of a multi-byte sequence is ASCII, so
// a per-character replacement gives exactly the library's bytes.
#include "sqlquote.h"

QString SqlQuote(const QString &value)
{
    QString out;
    out.reserve(value.size() + 8);
    out += QLatin1Char('\'');
    for (const QChar c : value) {
        switch (c.unicode()) {
        case 0: out += QLatin1String("\\0"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\'': out += QLatin1String("\\'"); break;
        case '"': out += QLatin1String("\\\""); break;
        case 0x1a: out += QLatin1String("\\Z"); break;
        default: out += c;
        }
    }
    out += QLatin1Char('\'');
    return out;
}

QString SqlQuoteList(const QStringList &values)
{
    if (values.isEmpty())
        return QStringLiteral("NULL");
    QStringList quoted;
    quoted.reserve(values.size());
    for (const QString &value : values)
        quoted << SqlQuote(value);
    return quoted.join(QLatin1Char(','));
}

QString SqlLikeEscape(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return escaped;
}

QString SqlLikeContains(const QString &text)
{
    return SqlQuote(QLatin1Char('%') + SqlLikeEscape(text) + QLatin1Char('%'));
}

QString SqlQuoteName(const QString &name)
{
    QString out = name;
    out.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + out + QLatin1Char('`');
}
