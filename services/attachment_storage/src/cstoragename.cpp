/*
 * Makes storage names from a date and a random id, and checks and splits names that come in. New,
 * IsValid and Parts share one form, so a change to what New writes must be matched in NamePattern.
 */
#include "cstoragename.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

// Compiled once, on first use. The fourth group takes in the optional extension, so Parts returns
// id and extension as one file name.
const QRegularExpression &NamePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4})\\(\d{2})\\(\d{2})\\([0-9A-F]{32}(?:\.[A-Za-z0-9._-]{3})?)$)"));
    return pattern;
}

// The limit of 128 keeps out accented and other non-ASCII letters, which isLetterOrNumber would
// accept but NamePattern would not.
bool IsExtensionCharacter(QChar c)
{
    return (c.unicode() < 128 && c.isLetterOrNumber()) || c == u'.' || c == u'_' || c == u'-';
}

} // namespace

QString CStorageName::New(const QDate &date, const QString &ext)
{
    quint32 id[4];
    QRandomGenerator::system()->fillRange(id);
    QString hex;
    // Four numbers of 32 bits give 8 digits each, 32 in all. The zero padding keeps that length:
    // 0x1F becomes "0000001F".
    for (quint32 part : id)
        hex += QStringLiteral("%1").arg(part, 8, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("%1\\%2\\%3\\%4%5")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(hex, ext);
}

QString CStorageName::ExtensionOf(const QString &clientName)
{
    if (clientName.size() < 3)
        return QString();
    // Takes three characters wherever the dot is: "photo.jpg" gives ".jpg", but "photo.jpeg" gives
    // ".peg".
    const QString last = clientName.right(3);
    for (QChar c : last) {
        if (!IsExtensionCharacter(c))
            return QString();
    }
    return QLatin1Char('.') + last;
}

bool CStorageName::IsValid(const QString &name)
{
    return NamePattern().match(name).hasMatch();
}

QStringList CStorageName::Parts(const QString &name)
{
    const QRegularExpressionMatch match = NamePattern().match(name);
    if (!match.hasMatch())
        return {};
    return {match.captured(1), match.captured(2), match.captured(3), match.captured(4)};
}
