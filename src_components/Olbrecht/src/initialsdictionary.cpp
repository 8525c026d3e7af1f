// Loading and indexing dict.txt.
#include "initialsdictionary.h"

#include <QFile>

// Turns the raw bytes of the file into lines and the lines into two lookup tables: a flat array
// for characters below 0x10000 and a hash for the rest. Load passes the lines to AddToIndex in
// file order, and LetterOf only reads the tables. That order decides the answer, because an entry
// once set is not replaced.
bool InitialsDictionary::Load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray content = file.readAll();
    if (content.startsWith("\xEF\xBB\xBF"))
        content.remove(0, 3);

    // Old contents go only after the file has opened, so a failed Load keeps the previous letters.
    Clear();
    QByteArray line;
    for (qsizetype i = 0; i < content.size(); ++i) {
        const char byte = content.at(i);
        if (byte == '\n') {
            m_lines.append(line);
            line.clear();
        } else if (byte == '\r' && i + 1 < content.size() && content.at(i + 1) == '\n') {
            continue;
        } else if (byte != ' ') {
            line.append(byte);
        }
    }
    m_lines.append(line);
    for (const QByteArray &each : std::as_const(m_lines))
        AddToIndex(each);
    return true;
}

void InitialsDictionary::Clear()
{
    m_lines.clear();
    // One slot per value below 0x10000 lets AddToIndex index without a bounds test.
    m_basicPlane.assign(0x10000, 0);
    m_otherPlanes.clear();
}

void InitialsDictionary::AddToIndex(const QByteArray &line)
{
    const QList<uint> characters = QString::fromUtf8(line).toUcs4();
    if (characters.isEmpty())
        return;
    // A line must begin with its ASCII letter; one that does not still
    // claims its characters, as '*'.
    const char letter = characters.first() > 0 && characters.first() < 0x80 ? char(characters.first()) : '*';
    for (qsizetype i = 1; i < characters.size(); ++i) {
        const char32_t c = characters.at(i);
        if (c < 0x10000) {
            if (!m_basicPlane[c])
                m_basicPlane[c] = letter;
        } else if (!m_otherPlanes.contains(c)) {
            m_otherPlanes.insert(c, letter);
        }
    }
}

char InitialsDictionary::LetterOf(char32_t character) const
{
    if (character < 0x10000) {
        // Before the first Clear the array has no slots to index.
        if (m_basicPlane.empty())
            return '*';
        const char letter = m_basicPlane[character];
        return letter ? letter : '*';
    }
    return m_otherPlanes.value(character, '*');
}
