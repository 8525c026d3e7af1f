// The search walk of the search edit. Block records are matched as UTF-8
// bytes, list records as UTF-16 units; in both a text found by a plain
// substring search always starts on a character boundary, so a character is
// never matched by half. A text block is read in one pass for the records
// that hold the typed text (any field match is such an occurrence); only
// those get the field work.
#include "recordsearch.h"

#include "blockscanner.h"
#include "textscanner.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Longer pieces end the number lists; fields below this length are lowered
// on the stack.
constexpr int kLongestNumber = 7;
constexpr int kShortField = 128;

template <typename Ch>
struct Span {
    const Ch *begin = nullptr;
    const Ch *end = nullptr;
    qsizetype size() const { return end - begin; }
};

template <typename Ch>
Ch LowerAscii(Ch c)
{
    return (c >= Ch('A') && c <= Ch('Z')) ? Ch(c + ('a' - 'A')) : c;
}

const char *FindBar(const char *from, const char *end)
{
    const void *bar = std::memchr(from, '|', size_t(end - from));
    return bar ? static_cast<const char *>(bar) : end;
}

const char16_t *FindBar(const char16_t *from, const char16_t *end)
{
    return std::find(from, end, u'|');
}

template <typename Ch>
bool FieldAt(Span<Ch> record, int field, Span<Ch> &out)
{
    const Ch *start = record.begin;
    for (int i = 0; i < field; ++i) {
        const Ch *bar = FindBar(start, record.end);
        if (bar == record.end)
            return false;
        start = bar + 1;
    }
    out = {start, FindBar(start, record.end)};
    return true;
}

// An empty or shorter field never matches; one as long as the text matches
// at 0 when equal ignoring ASCII case; a longer one is lowered and searched.
// The text is used as given (the typed text arrives lowered, a filter aim
// does not).
template <typename Ch>
int MatchSpan(Span<Ch> field, std::basic_string_view<Ch> text)
{
    const qsizetype length = field.size();
    if (length == 0 || length < qsizetype(text.size()))
        return -1;
    if (length == qsizetype(text.size())) {
        for (qsizetype i = 0; i < length; ++i) {
            if (LowerAscii(field.begin[i]) != LowerAscii(text[size_t(i)]))
                return -1;
        }
        return 0;
    }
    QVarLengthArray<Ch, kShortField> lowered(length);
    std::transform(field.begin, field.end, lowered.data(), LowerAscii<Ch>);
    const size_t found = std::basic_string_view<Ch>(lowered.data(), size_t(length)).find(text);
    return found == std::basic_string_view<Ch>::npos ? -1 : int(found);
}

template <typename Ch>
int MatchRecordField(Span<Ch> record, std::basic_string_view<Ch> text, int field)
{
    Span<Ch> span;
    if (field < 0 || !FieldAt(record, field, span))
        return -1;
    return MatchSpan(span, text);
}

QString ToQString(Span<char> record)
{
    return QString::fromUtf8(record.begin, record.size());
}

QString ToQString(Span<char16_t> record)
{
    return QString(reinterpret_cast<const QChar *>(record.begin), record.size());
}

// One search over records of one code unit type.
template <typename Ch>
class Walk
{
public:
    Walk(const RecordSearch &rules, std::basic_string_view<Ch> typed, std::basic_string_view<Ch> aim, int maxMatches)
        : m_rules(rules), m_typed(typed), m_aim(aim), m_maxMatches(maxMatches), m_scanner(typed)
    {
        const auto &order = rules.SearchOrder();
        m_orderCount = int(std::find_if(order.begin(), order.end(), [](int f) { return f < 0; }) - order.begin());
    }

    // False once enough records were found.
    bool Visit(Span<Ch> record)
    {
        return !m_scanner.Occurs(record.begin, record.end) || VisitHolder(record);
    }

    // The same for a record known to hold the typed text.
    bool VisitHolder(Span<Ch> record)
    {
        if (!PassesFilter(record))
            return true;
        for (int i = 0; i < m_orderCount; ++i) {
            const int position = MatchRecordField(record, m_typed, m_rules.SearchOrder()[size_t(i)]);
            if (position < 0)
                continue;
            (position == 0 ? m_front : m_back).push_back(record);
            break;
        }
        return int(m_front.size() + m_back.size()) <= m_maxMatches;
    }

    QStringList Result() const
    {
        QStringList result;
        result.reserve(qsizetype(m_front.size() + m_back.size()));
        for (auto it = m_front.rbegin(); it != m_front.rend(); ++it)
            result << ToQString(*it);
        for (const Span<Ch> &record : m_back)
            result << ToQString(record);
        return result;
    }

private:
    bool PassesFilter(Span<Ch> record) const
    {
        if (m_aim.empty())
            return true;
        for (int field : m_rules.FilterFields()) {
            if (field >= 0 && field < RecordSearch::MaxFields && MatchRecordField(record, m_aim, field) >= 0)
                return true;
        }
        return false;
    }

    const RecordSearch &m_rules;
    std::basic_string_view<Ch> m_typed;
    std::basic_string_view<Ch> m_aim;
    int m_maxMatches;
    TextScanner<Ch> m_scanner;
    int m_orderCount = 0;
    std::vector<Span<Ch>> m_front;
    std::vector<Span<Ch>> m_back;
};

std::u16string_view View(const QString &text)
{
    return std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
}

int LeadingNumber(QStringView piece)
{
    piece = piece.trimmed();
    qsizetype i = 0;
    int sign = 1;
    if (i < piece.size() && (piece[i] == u'-' || piece[i] == u'+'))
        sign = piece[i++] == u'-' ? -1 : 1;
    int value = 0;
    for (; i < piece.size() && piece[i] >= u'0' && piece[i] <= u'9'; ++i)
        value = value * 10 + (piece[i].unicode() - u'0');
    return sign * value;
}

} // namespace

QString RecordSearch::FieldText(const QString &value)
{
    return value.contains(QLatin1Char('|')) ? QString(value).replace(QLatin1Char('|'), QChar(0xFF5C)) : value;
}

QByteArray RecordSearch::FieldText(const QByteArray &utf8)
{
    return utf8.contains('|') ? QByteArray(utf8).replace('|', "\xEF\xBD\x9C") : utf8;
}

RecordSearch::RecordSearch()
{
    m_order.fill(NoField);
    m_filterFields.fill(NoField);
}

void RecordSearch::SetSearchOrder(const QString &numbers)
{
    ParseNumberList(numbers, m_order.data(), MaxFields, NoField, -1);
}

void RecordSearch::SetFilterString(const QString &numbers)
{
    ParseNumberList(numbers, m_filterFields.data(), 2, NoField, -1);
}

void RecordSearch::SetWidthString(const QString &numbers)
{
    ParseNumberList(numbers, m_widths.data(), MaxFields, 0, 0);
}

int RecordSearch::ParseNumberList(const QString &numbers, int *target, int capacity, int resetValue, int delta)
{
    std::fill(target, target + capacity, resetValue);
    int count = 0;
    qsizetype from = 0;
    while (count < capacity && from <= numbers.size()) {
        const qsizetype bar = numbers.indexOf(QLatin1Char('|'), from);
        const QStringView piece = QStringView(numbers).mid(from, (bar < 0 ? numbers.size() : bar) - from);
        // An over-long piece ends the list, the last piece included.
        if (piece.size() > kLongestNumber)
            break;
        if (bar < 0 && piece.isEmpty())
            break;
        target[count++] = LeadingNumber(piece) + delta;
        if (bar < 0)
            break;
        from = bar + 1;
    }
    return count;
}

QStringList RecordSearch::Search(const RecordBlock &block, const QString &typed, int maxMatches) const
{
    const char *records = block.Block();
    if (!records)
        return {};
    const QByteArray typedUtf8 = typed.toUtf8();
    const std::string_view typedView(typedUtf8.constData(), size_t(typedUtf8.size()));
    if (!typedView.empty() && typedView.find('\0') == std::string_view::npos) {
        std::vector<int> fields;
        for (int field : m_order) {
            if (field < 0)
                break;
            fields.push_back(field);
        }
        const QByteArray aimUtf8 = m_filterAim.toUtf8();
        Walk<char> walk(*this, typedView, std::string_view(aimUtf8.constData(), size_t(aimUtf8.size())), maxMatches);
        const auto visit = [&walk](const char *record) { return walk.Visit({record, record + std::strlen(record)}); };
        if (block.Candidates(typedView, fields, visit))
            return walk.Result();
    }
    return Search(records, nullptr, typed, maxMatches);
}

QStringList RecordSearch::Search(const char *block, const QStringList *list, const QString &typed, int maxMatches) const
{
    if (block) {
        const QByteArray typedUtf8 = typed.toUtf8();
        const QByteArray aimUtf8 = m_filterAim.toUtf8();
        const std::string_view typedView(typedUtf8.constData(), size_t(typedUtf8.size()));
        Walk<char> walk(*this, typedView, std::string_view(aimUtf8.constData(), size_t(aimUtf8.size())), maxMatches);
        if (typedView.empty() || typedView.find('\0') != std::string_view::npos) {
            for (const char *record = block; *record;) {
                const size_t length = std::strlen(record);
                if (!walk.Visit({record, record + length}))
                    break;
                record += length + 1;
            }
            return walk.Result();
        }
        const BlockScanner scanner(typedView);
        for (const char *record = block; (record = scanner.NextRecord(record));) {
            const size_t length = std::strlen(record);
            if (!walk.VisitHolder({record, record + length}))
                break;
            record += length + 1;
        }
        return walk.Result();
    }
    if (!list)
        return {};
    Walk<char16_t> walk(*this, View(typed), View(m_filterAim), maxMatches);
    for (const QString &record : *list) {
        const char16_t *begin = reinterpret_cast<const char16_t *>(record.utf16());
        if (!walk.Visit({begin, begin + record.size()}))
            break;
    }
    return walk.Result();
}

QStringList RecordSearch::Fields(const QString &record)
{
    return record.split(QLatin1Char('|'));
}

int RecordSearch::MatchField(const QString &record, const QString &text, int field)
{
    const char16_t *begin = reinterpret_cast<const char16_t *>(record.utf16());
    return MatchRecordField<char16_t>({begin, begin + record.size()}, View(text), field);
}

QString RecordSearch::ReturnText(const QString &record) const
{
    const QStringList fields = Fields(record);
    if (m_returnField < 0 || m_returnField >= fields.size())
        return QString();
    QString text = fields.at(m_returnField);
    if (m_returnField == fields.size() - 1) {
        qsizetype end = text.size();
        while (end > 0 && text.at(end - 1).isSpace())
            --end;
        text.truncate(end);
    }
    return text;
}
