#include "refreshforms.h"

#include "sqlquote.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// A value as SqlQuote writes it: a quote, a backslash and the few control
// characters only in its escaped forms.
#define Q8_REFRESH_VALUE "'((?:[^'\\\\]|\\\\[0nrZ'\"\\\\])*)'"

struct RefreshForm {
    const char *table;        // null: the key's table, whichever it is
    const char *pattern;      // %1 stands for the table
    const char *condition;    // %1, %2 ... the captured values, quoted; [...] only when its values were there
    int containsPattern = 0;  // the value that is a LIKE pattern of "contains this text"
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
     "1=1[ and instr(binary name,%1) > 0][ and (phone like %2 or mobile like %2)][ and str1 = %3]", 2},
    // The member cards: a patient's, one by number or id, a card's operations.
    {"tessimorbase", "select \\* from tessimorbase where patientid=" Q8_REFRESH_VALUE, "patientid=%1"},
    {"tessimorbase", "select \\* from tessimorbase where code=" Q8_REFRESH_VALUE, "code=%1"},
    {"tessimorbase", "select \\* from tessimorbase where id=" Q8_REFRESH_VALUE, "id=%1"},
    {"tessimoroper", "select \\* from tessimoroper where cardid=" Q8_REFRESH_VALUE, "cardid=%1"},
};

#undef Q8_REFRESH_VALUE

// The value SqlQuote wrote between the quotes.
QString Unquoted(const QString &quoted)
{
    QString value;
    value.reserve(quoted.size());
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        if (quoted[i] != QLatin1Char('\\') || i + 1 == quoted.size()) {
            value += quoted[i];
            continue;
        }
        switch (quoted[++i].unicode()) {
        case '0': value += QChar(0); break;
        case 'n': value += QLatin1Char('\n'); break;
        case 'r': value += QLatin1Char('\r'); break;
        case 'Z': value += QChar(0x1a); break;
        default: value += quoted[i];
        }
    }
    return value;
}

// The text of a pattern SqlLikeContains wrote: '%', the text with \, % and _
// escaped, '%'. Nothing for any other pattern (an empty text too), so a
// wildcard never travels.
std::optional<QString> ContainedText(const QString &pattern)
{
    if (pattern.size() < 3 || !pattern.startsWith(QLatin1Char('%')) || !pattern.endsWith(QLatin1Char('%')))
        return std::nullopt;
    QString text;
    const QString inner = pattern.mid(1, pattern.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner[i];
        if (c == QLatin1Char('%') || c == QLatin1Char('_'))
            return std::nullopt;
        if (c == QLatin1Char('\\')) {
            if (++i == inner.size())
                return std::nullopt;
            const QChar escaped = inner[i];
            if (escaped != QLatin1Char('\\') && escaped != QLatin1Char('%') && escaped != QLatin1Char('_'))
                return std::nullopt;
            text += escaped;
            continue;
        }
        text += c;
    }
    return text;
}

// One pass, so a value holding "%2" is never filled in again. A bracketed
// part stays out when a value it names was not in the statement. values[n]
// is the n-th value, already written as SQL.
QString FillCondition(const char *condition, const QList<std::optional<QString>> &values)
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
            const std::optional<QString> &value = values.value(c[1] - '0');
            partComplete = partComplete && value.has_value();
            to += value.value_or(QString());
            ++c;
        } else {
            to += QLatin1Char(*c);
        }
    }
    return filled;
}

// Each captured value unquoted and written again by this side's quoting;
// nothing when the contains-pattern holds a wildcard of its own.
std::optional<QList<std::optional<QString>>> RequotedValues(const RefreshForm &form, const QRegularExpressionMatch &match)
{
    QList<std::optional<QString>> values(match.lastCapturedIndex() + 1);
    for (int n = 1; n <= match.lastCapturedIndex(); ++n) {
        if (!match.hasCaptured(n))
            continue;
        const QString value = Unquoted(match.captured(n));
        if (n != form.containsPattern) {
            values[n] = SqlQuote(value);
            continue;
        }
        const std::optional<QString> text = ContainedText(value);
        if (!text)
            return std::nullopt;
        values[n] = SqlLikeContains(*text);
    }
    return values;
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
        const std::optional<QList<std::optional<QString>>> values = RequotedValues(form, match);
        if (!values)
            return std::nullopt;
        return FillCondition(form.condition, *values);
    }
    return std::nullopt;
}
