// Parts are found through the package's relationships, their names in any
// letter case. These parts are small in any real workbook: each is bounded
// well below a sheet.
#include "xlsxbook.h"

#include "xmlpartreader.h"
#include "zippackage.h"

#include <QDir>
#include <QHash>

namespace {

// Finds the parts of a workbook and gathers what is needed to read a sheet. Read goes from the
// package's own relationships to the workbook part, then to that part's relationships, and stores
// the sheet list, the part names and the date system. PartOf and ReadStyleShapes work on what Read
// stored, so Read has to come first. The archive has one current member at a time, which is why
// each relationships part is read to its end into a list before the next part is opened.
constexpr qint64 kMaxBookPartBytes = 32LL * 1024 * 1024;

// A relationship's target as a part name: absolute ("/xl/...") or relative
// to the folder of the part that names it.
QString ResolvePart(const QString &source, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    const qsizetype slash = source.lastIndexOf(QLatin1Char('/'));
    // From "xl/workbook.xml" the target "worksheets/sheet1.xml" becomes
    // "xl/worksheets/sheet1.xml"; cleanPath also folds any "../", since archive names are matched
    // as plain text.
    return QDir::cleanPath(slash < 0 ? target : source.left(slash + 1) + target);
}

struct Relationship {
    QString id;
    QString type;   // its last word: "officeDocument", "worksheet", "sharedStrings", ...
    QString part;
};

// The relationships of a part ("" for the package's own); a missing or
// damaged relationships part names nothing.
QList<Relationship> RelationshipsOf(CZipPackage &zip, const QString &source)
{
    const qsizetype slash = source.lastIndexOf(QLatin1Char('/'));
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". With an empty source slash is -1, both
    // halves are empty and the result is "_rels/.rels".
    const QString rels = source.left(slash + 1) + QStringLiteral("_rels/") + source.mid(slash + 1) + QStringLiteral(".rels");
    QList<Relationship> found;
    CXmlPartReader xml(zip, rels, kMaxBookPartBytes);
    while (xml.Next()) {
        if (!xml.IsStart("Relationship"))
            continue;
        const QString type = xml.Attribute("Type");
        found.append({xml.Attribute("Id"), type.mid(type.lastIndexOf(QLatin1Char('/')) + 1),
                      ResolvePart(source, xml.Attribute("Target"))});
    }
    return xml.Result() == CXmlPartReader::Outcome::Read ? found : QList<Relationship>();
}

QString PartOfType(const QList<Relationship> &related, const char *type, const char *usual)
{
    for (const Relationship &relationship : related) {
        if (relationship.type.compare(QLatin1String(type), Qt::CaseInsensitive) == 0)
            return relationship.part;
    }
    return QString::fromLatin1(usual);
}

bool IsTrue(QStringView value)
{
    return value == QLatin1StringView("1") || value.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0;
}

DateShape ShapeOfFormat(const QString &code)
{
    QString bare;
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('['))
            ++bracket;
        else if (!quoted && c == QLatin1Char(']'))
            --bracket;
        else if (!quoted && c == QLatin1Char('\\'))
            ++i;
        else if (!quoted && bracket == 0)
            bare += c.toLower();
    }
    const bool day = bare.contains(QLatin1Char('y')) || bare.contains(QLatin1Char('d'));
    const bool time = bare.contains(QLatin1Char('h')) || bare.contains(QLatin1Char('s'));
    return day && time ? DateShape::DateTime : day ? DateShape::Date : time ? DateShape::Time : DateShape::None;
}

// Built-in formats are known by id alone, with no format code to examine: 14 gives Date, 22
// DateTime, 45 Time, and 0 falls through to None.
DateShape ShapeOfBuiltIn(int id)
{
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return DateShape::Date;
    if (id == 22)
        return DateShape::DateTime;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 33) || (id >= 45 && id <= 47))
        return DateShape::Time;
    return DateShape::None;
}

} // namespace

XlsxBook::Outcome XlsxBook::Read(CZipPackage &zip)
{
    if (!zip.IsOpen())
        return Outcome::Unreadable;
    const QList<Relationship> package = RelationshipsOf(zip, QString());
    const QString workbook = PartOfType(package, "officeDocument", "xl/workbook.xml");
    const QList<Relationship> related = RelationshipsOf(zip, workbook);
    sharedStringsPart = PartOfType(related, "sharedStrings", "xl/sharedStrings.xml");
    stylesPart = PartOfType(related, "styles", "xl/styles.xml");
    CXmlPartReader xml(zip, workbook, kMaxBookPartBytes);
    while (xml.Next()) {
        if (xml.IsStart("workbookPr")) {
            date1904 = IsTrue(xml.Attribute("date1904"));
        } else if (xml.IsStart("sheet")) {
            const QString id = xml.Attribute("id");
            QString part;
            for (const Relationship &relationship : related) {
                // Without the test for an empty id, a sheet lacking one would be tied to a
                // relationship that also lacks one.
                if (!id.isEmpty() && relationship.id == id)
                    part = relationship.part;
            }
            // A sheet without a part is still added, so it appears in the list of names, while
            // PartOf returns an empty string for it.
            sheets.append({xml.Attribute("name"), part});
        }
    }
    switch (xml.Result()) {
    case CXmlPartReader::Outcome::Read: return Outcome::Read;
    case CXmlPartReader::Outcome::TooLarge: return Outcome::TooLarge;
    default: return Outcome::Unreadable;
    }
}

QString XlsxBook::PartOf(const QString &sheet) const
{
    for (const Sheet &entry : sheets) {
        if (entry.name.compare(sheet, Qt::CaseInsensitive) == 0)
            return entry.part;
    }
    return QString();
}

bool XlsxBook::ReadStyleShapes(CZipPackage &zip, std::vector<DateShape> &shapes) const
{
    shapes.clear();
    QHash<int, DateShape> custom;
    bool inCellFormats = false;
    CXmlPartReader xml(zip, stylesPart, kMaxBookPartBytes);
    while (xml.Next()) {
        if (xml.IsStart("numFmt")) {
            custom.insert(xml.Attribute("numFmtId").toInt(), ShapeOfFormat(xml.Attribute("formatCode")));
        } else if (xml.IsStart("cellXfs") || xml.IsEnd("cellXfs")) {
            // The styles part also holds xf elements outside cellXfs, such as those of named
            // styles; counting them would shift every index that a cell's s attribute refers to.
            inCellFormats = xml.IsStart("cellXfs");
        } else if (inCellFormats && xml.IsStart("xf")) {
            const int id = xml.Attribute("numFmtId").toInt();
            // One entry is pushed for every xf, plain numbers included, to keep position equal to
            // style index. A format code given in the file wins over the built-in meaning of its
            // id.
            shapes.push_back(custom.contains(id) ? custom.value(id) : ShapeOfBuiltIn(id));
        }
    }
    // A workbook without a styles part shows every number as a number.
    return xml.Result() == CXmlPartReader::Outcome::Read || xml.Result() == CXmlPartReader::Outcome::Missing;
}
