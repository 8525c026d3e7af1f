// One reading of the two ways tables keep a day (eight digits or dashed).
#include "listdate.h"

#include <QDate>

namespace {

const QString kListDayFormat = QStringLiteral("yyyy-MM-dd");

// The day at the start of stored and how many characters it took; an invalid
// date when it starts with none.
QDate LeadingDay(const QString &stored, qsizetype &taken)
{
    for (const auto &[format, length] : {std::pair{QStringLiteral("yyyy-MM-dd"), 10}, std::pair{QStringLiteral("yyyyMMdd"), 8}}) {
        if (stored.size() < length)
            continue;
        const QDate day = QDate::fromString(stored.left(length), format);
        const bool ends = stored.size() == length || stored.at(length).isSpace();
        if (day.isValid() && ends) {
            taken = length;
            return day;
        }
    }
    return {};
}

} // namespace

QString ListDate(const QString &stored)
{
    qsizetype taken = 0;
    const QDate day = LeadingDay(stored, taken);
    if (!day.isValid())
        return stored;
    return day.toString(kListDayFormat) + stored.mid(taken);
}
