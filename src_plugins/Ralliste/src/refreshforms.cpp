#include "refreshforms.h"

#include "sqlquote.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// A value as SqlQuote writes ids, branch ids and dates: no quote, no backslash.
#define Q8_REFRESH_VALUE "'([^'\\\\]*)'"

struct RefreshForm {
    const char *table;        // null: the key's table, whichever it is
    const char *pattern;      // %1 stands for the table
    const char *condition;    // %1, %2 ... the captured values, quoted; [...] only when its values were there
};

const RefreshForm kRefreshForms[] = {
    {nullptr, "select \\* from %1", ""},
    {nullptr, "select \\* from %1 where section=" Q8_REFRESH_VALUE, "section=%1"},
    // The staff editor's refresh from the head office names no statement.
    {"worker", "", ""},
    {"worker", "select \\* from worker where section='' or instr\\(binary section," Q8_REFRESH_VALUE "\\) > 0",
     "section='' or instr(binary section,%1) > 0"},
    {"patient", "select [A-Za-z_0-9,]+ from patient where id=" Q8_REFRESH_VALUE, "id=%1"},
    {"booking",
     "select \\* from booking where section!='' and doctor=" Q8_REFRESH_VALUE " and date>=" Q8_REFRESH_VALUE
     " and date<=" Q8_REFRESH_VALUE,
     "section!='' and doctor=%1 and date>=%2 and date<=%3"},
    {"purchase", "select \\* from purchase where id=" Q8_REFRESH_VALUE, "id=%1"},
    // The quick search's remote query: name, phone and number each optional.
    {"patient",
     "select \\* from patient where 1=1(?: and instr\\(binary name," Q8_REFRESH_VALUE "\\) > 0)?"
     "(?: and \\(phone like " Q8_REFRESH_VALUE " or mobile like '\\2'\\))?(?: and str1 = " Q8_REFRESH_VALUE ")?",
     "1=1[ and instr(binary name,%1) > 0][ and (phone like %2 or mobile like %2)][ and str1 = %3]"},
    // The member cards: a patient's, one by number or id, a card's operations.
    {"tessimorbase", "select \\* from tessimorbase where patientid=" Q8_REFRESH_VALUE, "patientid=%1"},
    {"tessimorbase", "select \\* from tessimorbase where code=" Q8_REFRESH_VALUE, "code=%1"},
    {"tessimorbase", "select \\* from tessimorbase where id=" Q8_REFRESH_VALUE, "id=%1"},
    {"tessimoroper", "select \\* from tessimoroper where cardid=" Q8_REFRESH_VALUE, "cardid=%1"},
};

#undef Q8_REFRESH_VALUE

// One pass, so a value holding "%2" is never filled in again. A bracketed
// part stays out when a value it names was not in the statement.
QString FillCondition(const char *condition, const QRegularExpressionMatch &match)
{
    QString filled;
    QString part;
    bool inPart = false;
    bool partComplete = true;
    for (const char *c = condition; *c; ++c) {
        QString &to = inPart ? part : filled;
        if (c[0] == '[') {
            inPart = true;
            partComplete = true;
            part.clear();
        } else if (c[0] == ']') {
            inPart = false;
            if (partComplete)
                filled += part;
        } else if (c[0] == '%' && c[1] >= '1' && c[1] <= '9') {
            const int n = c[1] - '0';
            partComplete = partComplete && match.hasCaptured(n);
            to += SqlQuote(match.captured(n));
            ++c;
        } else {
            to += QLatin1Char(*c);
        }
    }
    return filled;
}

} // namespace

std::optional<QString> CRefreshForms::Condition(const QString &table, const QString &where)
{
    static const QRegularExpression tableName(QStringLiteral("^[A-Za-z_][A-Za-z_0-9]*$"));
    if (!tableName.match(table).hasMatch())
        return std::nullopt;
    for (const RefreshForm &form : kRefreshForms) {
        if (form.table && table.compare(QLatin1String(form.table), Qt::CaseInsensitive) != 0)
            continue;
        QString body = QString::fromLatin1(form.pattern);
        if (body.contains(QLatin1String("%1")))
            body = body.arg(QRegularExpression::escape(table));
        const QRegularExpression pattern(QStringLiteral("^%1$").arg(body), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = pattern.match(where.trimmed());
        if (!match.hasMatch())
            continue;
        return FillCondition(form.condition, match);
    }
    return std::nullopt;
}
