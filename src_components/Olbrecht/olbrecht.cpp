// The initials converter: text conversion, the dictionary beside the
// library and the fixed GB2312 range table.
#include "olbrecht.h"

#include "initialsdictionary.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <dlfcn.h>

namespace {

// The limit the spell columns were made for: 99 bytes, two per Chinese
// character.
constexpr int kConvertedBytes = 99;

// The mutex guards the folder and the loading. The flag is set only after the dictionary is
// filled, so a reader that sees it true also sees the entries.
struct DictionaryState {
    QMutex mutex;
    std::atomic<bool> loaded{false};
    QString folder;
    InitialsDictionary dictionary;
};

DictionaryState &State()
{
    static DictionaryState state;
    return state;
}

QString LibraryFolder()
{
    Dl_info info{};
    // Looks up the module that contains this very function, so the folder is that of the library
    // and not of the program using it.
    if (dladdr(reinterpret_cast<void *>(&LibraryFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QString();
}

struct GbRange {
    char letter;
    quint16 first;
    quint16 last;
};

// The ranges are in ascending order and do not overlap. The letters i, u and v are absent because
// no pinyin syllable begins with them.
constexpr GbRange kLevelOneRanges[] = {
    {'a', 0xB0A1, 0xB0C4}, {'b', 0xB0C5, 0xB2C0}, {'c', 0xB2C1, 0xB4ED}, {'d', 0xB4EE, 0xB6E9},
    {'e', 0xB6EA, 0xB7A1}, {'f', 0xB7A2, 0xB8C0}, {'g', 0xB8C1, 0xB9FD}, {'h', 0xB9FE, 0xBBF6},
    {'j', 0xBBF7, 0xBFA5}, {'k', 0xBFA6, 0xC0AB}, {'l', 0xC0AC, 0xC2E7}, {'m', 0xC2E8, 0xC4C2},
    {'n', 0xC4C3, 0xC5B5}, {'o', 0xC5B6, 0xC5BD}, {'p', 0xC5BE, 0xC6D9}, {'q', 0xC6DA, 0xC8BA},
    {'r', 0xC8BB, 0xC8F5}, {'s', 0xC8F6, 0xCBF9}, {'t', 0xCBFA, 0xCDD9}, {'w', 0xCDDA, 0xCEF3},
    {'x', 0xCEF4, 0xD1B8}, {'y', 0xD1B9, 0xD4D0}, {'z', 0xD4D1, 0xD7F9},
};

// The dictionary once it is loaded, else null (an unloaded dictionary may be
// being filled by another thread, so it is not read).
const InitialsDictionary *LoadedDictionary()
{
    // Tries to load on each call, so a dictionary file that was not there at first is picked up
    // later. Until then the result is null and LetterOf answers '*'.
    COlbrecht::LoadDict();
    const DictionaryState &state = State();
    return state.loaded.load(std::memory_order_acquire) ? &state.dictionary : nullptr;
}

char LetterOf(const InitialsDictionary *dictionary, char32_t c)
{
    return dictionary ? dictionary->LetterOf(c) : '*';
}

// Decodes the code point at i (a lone surrogate stands for itself) and
// moves i past it.
char32_t NextCharacter(const QString &text, qsizetype &i)
{
    const QChar c = text.at(i++);
    if (c.isHighSurrogate() && i < text.size() && text.at(i).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(i++));
    return c.unicode();
}

} // namespace

COlbrecht::~COlbrecht() = default;

QString COlbrecht::C2E(const QString &text)
{
    return C2EDict(text);
}

QString COlbrecht::SearchKey(const QString &text, int maxLength)
{
    return CutToColumn(C2E(text), maxLength);
}

QString COlbrecht::CutToColumn(const QString &text, int maxLength)
{
    // Zero or a negative length means no limit.
    if (maxLength <= 0)
        return text;
    qsizetype end = 0;
    // Counts characters, not UTF-16 units: a surrogate pair advances by two but counts once, so
    // the cut never splits it.
    for (int count = 0; end < text.size() && count < maxLength; ++count)
        end += text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate() ? 2 : 1;
    return text.left(end);
}

QString COlbrecht::C2EDict(const QString &text)
{
    const InitialsDictionary *dictionary = LoadedDictionary();
    QString result;
    result.reserve(text.size());
    int bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        const char32_t c = NextCharacter(text, i);
        // A null character ends the text, as in a C string.
        if (c == 0)
            break;
        if (c < 0x80) {
            if (bytes + 1 > kConvertedBytes)
                break;
            result.append(QChar(char16_t(c)));
            bytes += 1;
        } else {
            // After 49 Chinese characters 98 bytes are used. An ASCII character still fits as the
            // 99th, but another Chinese one would need 100 and leaves a single '*'. With all 99
            // used, nothing is added.
            if (bytes + 2 > kConvertedBytes) {
                if (bytes < kConvertedBytes)
                    result.append(QLatin1Char('*')); // cut after its first byte
                break;
            }
            result.append(QLatin1Char(LetterOf(dictionary, c)));
            bytes += 2;
        }
    }
    return result;
}

char COlbrecht::C2EDictWord(const QString &character)
{
    if (character.isEmpty())
        return '*';
    const InitialsDictionary *dictionary = LoadedDictionary();
    qsizetype i = 0;
    // Only the first character counts; the rest of the string is ignored.
    return LetterOf(dictionary, NextCharacter(character, i));
}

char COlbrecht::C2E(quint16 gbCode)
{
    // Both ends belong to the range: 0xB0C4 is still 'a' and 0xB0C5 already 'b'. Codes outside the
    // table give '*'.
    for (const GbRange &range : kLevelOneRanges) {
        if (gbCode >= range.first && gbCode <= range.last)
            return range.letter;
    }
    return '*';
}

void COlbrecht::LoadDict()
{
    DictionaryState &state = State();
    if (state.loaded.load(std::memory_order_acquire))
        return;
    QMutexLocker lock(&state.mutex);
    // Another thread may have finished loading while this one waited for the mutex.
    if (state.loaded.load(std::memory_order_relaxed))
        return;
    const QString folder = state.folder.isEmpty() ? LibraryFolder() : state.folder;
    // A failed load leaves the flag false, so the next call tries again.
    if (state.dictionary.Load(folder + QStringLiteral("/dict.txt")))
        state.loaded.store(true, std::memory_order_release);
}

void COlbrecht::SetDictFolder(const QString &folder)
{
    DictionaryState &state = State();
    QMutexLocker lock(&state.mutex);
    state.folder = folder;
    state.dictionary.Clear();
    // Makes the next conversion load from the new folder; an empty name leads back to the
    // library's own folder.
    state.loaded.store(false, std::memory_order_release);
}
