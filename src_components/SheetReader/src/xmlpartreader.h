// One part of a package read as a stream of XML events, so that what a
// reader keeps is only what it chooses to keep. Bounds are counted on the
// bytes read: the part's total, and the bytes a single event may span (a
// text or a tag longer than any sheet needs is refused, never gathered).
// Elements and attributes are matched by local name, whatever namespace
// prefix the writer chose.
#pragma once

#include <QString>
#include <QXmlStreamReader>

class CZipPackage;

class CXmlPartReader {
public:
    enum class Outcome { Reading, Read, Missing, Damaged, TooLarge };

    CXmlPartReader(CZipPackage &zip, const QString &part, qint64 maxBytes);

    // Moves to the next element start, element end or text; false at the
    // part's end or on a fault, Result() then says which.
    bool Next();
    Outcome Result() const { return m_outcome; }

    bool IsStart(const char *local) const;
    bool IsEnd(const char *local) const;
    bool IsText() const { return m_xml.tokenType() == QXmlStreamReader::Characters; }
    // The current start's attribute by local name; empty when it has none.
    QString Attribute(const char *local) const;
    QStringView Text() const { return m_xml.text(); }

    // The bytes one event may span: a cell's longest text, escaped, with room.
    static constexpr qint64 kMaxEventBytes = 8LL * 1024 * 1024;

private:
    void Feed();
    bool IsNamed(const char *local) const;

    CZipPackage &m_zip;
    QXmlStreamReader m_xml;
    qint64 m_maxBytes;
    qint64 m_read = 0;
    qint64 m_sinceEvent = 0;
    int m_depth = 0;
    bool m_rootClosed = false;
    Outcome m_outcome = Outcome::Reading;
};
