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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Longer pieces end the number lists.
constexpr int kLongestNumber = 7;

// Left unset until given (a record's field table is filled in part).
template <typename Ch>
struct Span {
    const Ch *begin;
    const Ch *end;
    qsizetype size() const { return end - begin; }
};

template <typename Ch>
Ch LowerAscii(Ch c)
{
    return (c >= Ch('A') && c <= Ch('Z')) ? Ch(c + ('a' - 'A')) : c;
}

// An empty or shorter field never matches; one as long as the text matches
// at 0 when equal ignoring ASCII case; in a longer one the text is looked
// for in the field lowered. The text is used as given (the typed text
// arrives lowered, a filter aim does not). No lowered copy is made: the
// fields are short and this runs for every record a keystroke checks.
template <typename Ch>
int MatchSpan(Span<Ch> field, std::basic_string_view<Ch> text)
{
    const qsizetype length = field.size();
    const qsizetype wanted = qsizetype(text.size());
    if (length == 0 || length < wanted)
        return -1;
    if (length == wanted) {
        for (qsizetype i = 0; i < length; ++i) {
            if (LowerAscii(field.begin[i]) != LowerAscii(text[size_t(i)]))
                return -1;
        }
        return 0;
    }
    if (wanted == 0)
        return 0;
    const Ch first = text[0];
    for (qsizetype at = 0; at + wanted <= length; ++at) {
        if (LowerAscii(field.begin[at]) != first)
            continue;
        qsizetype i = 1;
        while (i < wanted && LowerAscii(field.begin[at + i]) == text[size_t(i)])
            ++i;
        if (i == wanted)
            return int(at);
    }
    return -1;
}

// A text looked for in fields, with what the quick test of a short field
// needs made once.
template <typename Ch>
struct Needle {
    explicit Needle(std::basic_string_view<Ch> t)
        : text(t)
    {
#if defined(__SSE2__)
        if constexpr (sizeof(Ch) == 1) {
            if (!t.empty()) {
                first = _mm_set1_epi8(t.front());
                last = _mm_set1_epi8(t.back());
            }
        }
#endif
    }

    std::basic_string_view<Ch> text;
#if defined(__SSE2__)
    __m128i first{};
    __m128i last{};
#endif
};

#if defined(__SSE2__)
// MatchSpan for a field longer than the text and no longer than sixteen
// bytes, with sixteen bytes readable from its start: the places where the
// text's first and last bytes stand in the lowered field are found at once,
// and only those compared in full.
inline int MatchShortField(const char *field, qsizetype length, const Needle<char> &needle)
{
    const std::string_view text = needle.text;
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(field));
    const __m128i capitals = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('A' - 1)),
                                           _mm_cmplt_epi8(bytes, _mm_set1_epi8('Z' + 1)));
    const __m128i lowered = _mm_or_si128(bytes, _mm_and_si128(capitals, _mm_set1_epi8(0x20)));
    const size_t last = text.size() - 1;
    unsigned places = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(lowered, needle.first)));
    places &= unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(lowered, needle.last))) >> last;
    places &= (1u << (length - qsizetype(last))) - 1;
    for (; places; places &= places - 1) {
        const int at = __builtin_ctz(places);
        size_t i = 1;
        while (i < last && LowerAscii(field[at + int(i)]) == text[i])
            ++i;
        if (i >= last)
            return at;
    }
    return -1;
}
#endif

// The fields of a record up to a given one, found in one pass.
template <typename Ch>
class RecordFields
{
public:
    RecordFields(Span<Ch> record, int lastField)
        : m_end(record.end)
    {
        const int wanted = std::min(lastField + 1, int(RecordSearch::MaxFields));
        const Ch *start = record.begin;
        const Ch *p = record.begin;
#if defined(__SSE2__)
        // Sixteen bytes looked at a time for the bars.
        if constexpr (sizeof(Ch) == 1) {
            const __m128i bar = _mm_set1_epi8('|');
            for (; m_count < wanted && record.end - p >= 16; p += 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
                for (unsigned bars = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, bar))); bars && m_count < wanted;
                     bars &= bars - 1) {
                    const Ch *at = p + __builtin_ctz(bars);
                    m_fields[size_t(m_count++)] = {start, at};
                    start = at + 1;
                }
            }
            p = std::max(p, start);
        }
#endif
        for (; m_count < wanted; ++p) {
            if (p == record.end || *p == Ch('|')) {
                m_fields[size_t(m_count++)] = {start, p};
                if (p == record.end)
                    break;
                start = p + 1;
            }
        }
    }

    int Match(const Needle<Ch> &needle, int field) const
    {
        if (field < 0 || field >= m_count)
            return -1;
        const Span<Ch> span = m_fields[size_t(field)];
#if defined(__SSE2__)
        if constexpr (sizeof(Ch) == 1) {
            const qsizetype length = span.size();
            if (!needle.text.empty() && length > qsizetype(needle.text.size()) && length <= 16
                && m_end - span.begin >= 16)
                return MatchShortField(span.begin, length, needle);
        }
#endif
        return MatchSpan(span, needle.text);
    }

private:
    std::array<Span<Ch>, RecordSearch::MaxFields> m_fields;
    const Ch *m_end;
    int m_count = 0;
};

template <typename Ch>
int MatchRecordField(Span<Ch> record, std::basic_string_view<Ch> text, int field)
{
    return RecordFields<Ch>(record, field).Match(Needle<Ch>(text), field);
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
        m_lastField = *std::max_element(order.begin(), order.begin() + m_orderCount + (m_orderCount == 0));
        if (!aim.empty()) {
            for (int field : rules.FilterFields())
                m_lastField = std::max(m_lastField, field);
        }
    }

    // False once enough records were found.
    bool Visit(Span<Ch> record)
    {
        return !m_scanner.Occurs(record.begin, record.end) || VisitHolder(record);
    }

    // The same without scanning the whole record first, for records that
    // most likely hold the typed text (the block scanner's finds, an index's
    // candidates): the fields are checked either way.
    bool VisitHolder(Span<Ch> record)
    {
        const RecordFields<Ch> fields(record, m_lastField);
        if (!PassesFilter(fields))
            return true;
        for (int i = 0; i < m_orderCount; ++i) {
            const int position = fields.Match(m_typed, m_rules.SearchOrder()[size_t(i)]);
            if (position < 0)
                continue;
            (position == 0 ? m_front : m_back).push_back(record);
            break;
        }
        return int(m_front.size() + m_back.size()) <= m_maxMatches;
    }

    void Result(RecordMatches &matches) const
    {
        matches.Begin(sizeof(Ch) == 1);
        for (auto it = m_front.rbegin(); it != m_front.rend(); ++it)
            matches.Append(it->begin, it->size());
        for (const Span<Ch> &record : m_back)
            matches.Append(record.begin, record.size());
    }

private:
    bool PassesFilter(const RecordFields<Ch> &fields) const
    {
        if (m_aim.text.empty())
            return true;
        for (int field : m_rules.FilterFields()) {
            if (fields.Match(m_aim, field) >= 0)
                return true;
        }
        return false;
    }

    const RecordSearch &m_rules;
    Needle<Ch> m_typed;
    Needle<Ch> m_aim;
    int m_maxMatches;
    TextScanner<Ch> m_scanner;
    int m_orderCount = 0;
    int m_lastField = 0;
    // A keystroke's matches fit on the stack.
    QVarLengthArray<Span<Ch>, 32> m_front;
    QVarLengthArray<Span<Ch>, 32> m_back;
};

// A text as UTF-8, as QString::toUtf8 gives it, without a heap copy for the
// short texts a keystroke searches.
class Utf8Text
{
public:
    explicit Utf8Text(const QString &text)
    {
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u < 0x80) {
                m_bytes.append(char(u));
            } else if (u < 0x800) {
                m_bytes.append(char(0xC0 | (u >> 6)));
                m_bytes.append(char(0x80 | (u & 0x3F)));
            } else if (!QChar::isSurrogate(u)) {
                m_bytes.append(char(0xE0 | (u >> 12)));
                m_bytes.append(char(0x80 | ((u >> 6) & 0x3F)));
                m_bytes.append(char(0x80 | (u & 0x3F)));
            } else {
                const QByteArray utf8 = text.toUtf8();
                m_bytes.clear();
                m_bytes.append(utf8.constData(), utf8.size());
                return;
            }
        }
    }
    std::string_view View() const { return std::string_view(m_bytes.constData(), size_t(m_bytes.size())); }

private:
    QVarLengthArray<char, 64> m_bytes;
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
    m_searched.clear();
    for (int field : m_order) {
        if (field < 0)
            break;
        m_searched.push_back(field);
    }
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

QString RecordMatches::at(qsizetype i) const
{
    const qsizetype start = Start(i);
    return m_utf8 ? QString::fromUtf8(m_bytes.constData() + start, m_ends[size_t(i)] - start)
                  : m_text.mid(start, m_ends[size_t(i)] - start);
}

QStringList RecordMatches::Fields(qsizetype i, int most) const
{
    QStringList fields;
    if (!m_utf8) {
        for (const QStringView field : RecordSearch::Fields(QStringView(m_text).mid(Start(i), m_ends[size_t(i)] - Start(i)))) {
            if (fields.size() == most)
                break;
            fields << field.toString();
        }
        return fields;
    }
    // A '|' byte is never part of a longer character, so each field decodes
    // on its own as it does in the whole record.
    const char *p = m_bytes.constData() + Start(i);
    const char *end = m_bytes.constData() + m_ends[size_t(i)];
    while (fields.size() < most) {
        const char *bar = static_cast<const char *>(std::memchr(p, '|', size_t(end - p)));
        fields << QString::fromUtf8(p, (bar ? bar : end) - p);
        if (!bar)
            break;
        p = bar + 1;
    }
    return fields;
}

QStringList RecordMatches::ToList() const
{
    QStringList list;
    list.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        list << at(i);
    return list;
}

QStringList RecordSearch::Search(const RecordBlock &block, const QString &typed, int maxMatches) const
{
    RecordMatches matches;
    Search(block, typed, maxMatches, matches);
    return matches.ToList();
}

QStringList RecordSearch::Search(const char *block, const QStringList *list, const QString &typed, int maxMatches) const
{
    RecordMatches matches;
    Search(block, list, typed, maxMatches, matches);
    return matches.ToList();
}

void RecordSearch::Search(const RecordBlock &block, const QString &typedText, int maxMatches,
                          RecordMatches &matches) const
{
    const char *records = block.Block();
    if (!records) {
        matches.Begin(true);
        return;
    }
    const QString typed = block.TypedForm(typedText);
    const Utf8Text typedUtf8(typed);
    const std::string_view typedView = typedUtf8.View();
    if (!typedView.empty() && typedView.find('\0') == std::string_view::npos) {
        const Utf8Text aimUtf8(m_filterAim);
        Walk<char> walk(*this, typedView, aimUtf8.View(), maxMatches);
        const auto visit = [&walk](const char *record) {
            return walk.VisitHolder({record, record + std::strlen(record)});
        };
        if (block.Candidates(typedView, m_searched, visit))
            return walk.Result(matches);
    }
    Search(records, nullptr, typed, maxMatches, matches);
}

void RecordSearch::Search(const char *block, const QStringList *list, const QString &typed, int maxMatches,
                          RecordMatches &matches) const
{
    if (block) {
        const Utf8Text typedUtf8(typed);
        const Utf8Text aimUtf8(m_filterAim);
        const std::string_view typedView = typedUtf8.View();
        Walk<char> walk(*this, typedView, aimUtf8.View(), maxMatches);
        if (typedView.empty() || typedView.find('\0') != std::string_view::npos) {
            for (const char *record = block; *record;) {
                const size_t length = std::strlen(record);
                if (!walk.Visit({record, record + length}))
                    break;
                record += length + 1;
            }
            return walk.Result(matches);
        }
        const BlockScanner scanner(typedView);
        for (const char *record = block; (record = scanner.NextRecord(record));) {
            const size_t length = std::strlen(record);
            if (!walk.VisitHolder({record, record + length}))
                break;
            record += length + 1;
        }
        return walk.Result(matches);
    }
    Walk<char16_t> walk(*this, View(typed), View(m_filterAim), maxMatches);
    for (qsizetype i = 0; list && i < list->size(); ++i) {
        const char16_t *begin = reinterpret_cast<const char16_t *>(list->at(i).utf16());
        if (!walk.Visit({begin, begin + list->at(i).size()}))
            break;
    }
    walk.Result(matches);
}

QList<QStringView> RecordSearch::Fields(QStringView record)
{
    return record.split(QLatin1Char('|'));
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
