/*
 * Walks the template with one index, trying the listed tags at each "<" and keeping every value it
 * has asked for, so a tag that occurs twice costs one call.
 */
#include "smsfields.h"

#include <optional>
#include <vector>

namespace SmsFields {

QString Expand(const QString &text, const QList<Field> &fields)
{
    std::vector<std::optional<QString>> values(fields.size());
    QString expanded;
    expanded.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype matched = -1;
        if (text.at(at) == u'<') {
            for (qsizetype i = 0; i < fields.size() && matched < 0; ++i) {
                // The first listed tag that fits wins, so the order of the list decides when two
                // tags are equal.
                if (QStringView(text).mid(at).startsWith(QLatin1String(fields.at(i).tag)))
                    matched = i;
            }
        }
        if (matched < 0) {
            expanded += text.at(at++);
            continue;
        }
        std::optional<QString> &value = values[matched];
        if (!value)
            value = fields.at(matched).value();
        expanded += *value;
        at += qsizetype(qstrlen(fields.at(matched).tag));
    }
    return expanded;
}

} // namespace SmsFields
