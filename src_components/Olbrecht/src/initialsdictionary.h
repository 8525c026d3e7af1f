// The lines of dict.txt and an index from character to the letter of the
// first line that lists it (the same answer as scanning the lines in file
// order, without the scan).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <vector>

class InitialsDictionary
{
public:
    // Reads the file as the loader always did: a line feed ends a line, a
    // carriage return before it and every space are dropped, and the last
    // line counts even when empty. False when the file cannot be opened.
    bool Load(const QString &path);
    void Clear();
    bool IsEmpty() const { return m_lines.isEmpty(); }
    const QList<QByteArray> &Lines() const { return m_lines; }

    // '*' when no line lists the character.
    char LetterOf(char32_t character) const;

private:
    void AddToIndex(const QByteArray &line);

    QList<QByteArray> m_lines;
    std::vector<char> m_basicPlane; // 0 = not listed
    QHash<char32_t, char> m_otherPlanes;
};
