/*
 * Reads and saves bar sizes as text in the Position group of the configuration. Reading goes
 * through LeadingInteger, which accepts text with trailing characters, and then through a lower
 * limit that replaces unusable sizes with the caller's default. Saving applies no limit, so a
 * small value is stored but not used at the next read.
 */
#include "positionconfig.h"

#include "configxml.h"

#include <limits>

namespace {
const QString kPositionGroup = QStringLiteral("Position");
constexpr int kSmallestThickness = 20;
}

int LeadingInteger(const QString &text)
{
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        negative = text.at(i++) == u'-';
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        value = value * 10 + (text.at(i).unicode() - u'0');
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
        // "99999999999" gives the largest int, and with a minus sign the smallest.
        if (value > std::numeric_limits<int>::max())
            return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return static_cast<int>(negative ? -value : value);
}

int ReadPositionValue(const QString &key, int defaultValue)
{
    QString text;
    if (!ReadConfigValue(kPositionGroup, key, text))
        return defaultValue;
    const int value = LeadingInteger(text);
    // Empty or non-numeric text reads as 0 and so falls back too; 19 gives the default, 20 is
    // kept.
    return value < kSmallestThickness ? defaultValue : value;
}

void SavePositionValue(const QString &key, int value)
{
    // A file that cannot be written leaves the size unsaved; nobody is told.
    WriteConfigValues(kPositionGroup, {{key, QString::number(value)}});
}
