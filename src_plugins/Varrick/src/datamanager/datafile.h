// The XML data file of export and import: root "Root", the element
// Varrick_INFO with the date range, then one "<table>_list" element per
// table holding one element per row and one per column. Dates in the file
// have one fixed form ("yyyy-MM-dd", a time after a blank), whatever the
// user's locale, and values keep every blank they have in the database.
#pragma once

#include "tableregistry.h"
#include "xmldomopt.h"

#include <QDateTime>
#include <QString>

// The date range of an export, import or clean-up. No begin: no range.
struct DATA_RANGE {
    QDateTime begin;
    QDateTime end;
    bool IsLimited() const { return begin.isValid(); }
};

class CDataFile {
public:
    // What the import's file page reads from a file.
    struct Info {
        QString begin;   // "yyyy-MM-dd", or as stored when it is not eight digits
        QString end;
        TABLE_DESC_LIST tables;   // registered tables with a list in the file, in registration order
    };

    // Opens the file for an export (a new document when it is no XML file)
    // and starts it afresh: the info element carries the range, or is empty
    // for a file of chosen patients (range null). Returns the message that
    // stops the export, or "".
    static QString Start(CXmlDomOpt &document, const QString &path, const DATA_RANGE *range);
    // Reads the range and the known tables of a file to import; returns the
    // message that refuses the file, or "".
    static QString Inspect(const QString &path, const TABLE_DESC_LIST &registered, Info &info);

    // Writes a value as the element's text, blanks and all.
    static void WriteText(const XmlNode &element, const QString &value);
    // A NULL: the element marked null="1", no text.
    static void WriteNull(const XmlNode &element);
    static bool IsNull(const XmlNode &element);
    // A date (and time) in the file's form; eight digits count as a date.
    // Invalid when the text is none.
    static QDateTime ParseDate(const QString &text);
    // The eight digits "yyyyMMdd" made into "yyyy-MM-dd"; other texts as they are.
    static QString DashedDate(const QString &text);

    // The last data file of this workstation, in Config.xml.
    static QString RememberedPath();
    static void RememberPath(const QString &path);
};
