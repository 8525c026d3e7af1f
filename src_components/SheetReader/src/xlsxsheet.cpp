// Open XML workbooks (.xlsx): a zip archive read with minizip, its parts
// parsed with pugixml. Only what a plain data sheet needs: the sheet list,
// the shared strings, the cell values, which styles show dates and the date
// system. Parts are found through the package's relationships, their names
// in any letter case; elements are matched by local name, whatever namespace
// prefix the writer chose.
#include "sheettable.h"

#include <pugixml.hpp>
#include <unzip.h>

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QHash>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// What a damaged or hostile file may not make this reader hold. A sheet's
// cells are counted in its bytes before it is parsed: its parsed tree takes
// about ten times them.
constexpr qint64 kMaxMemberBytes = 200LL * 1024 * 1024;
constexpr qint64 kMaxSheetBytes = 96LL * 1024 * 1024;
constexpr qint64 kMaxCells = 1000000;

class ZipArchive {
public:
    explicit ZipArchive(const QString &path) : m_zip(unzOpen64(path.toLocal8Bit().constData())) {}
    ~ZipArchive()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool IsOpen() const { return m_zip != nullptr; }
    // A member was bigger than any plain workbook needs.
    bool TooLarge() const { return m_tooLarge; }

    // The bytes of one member; false when it is missing, damaged or too
    // large (its stated size is not trusted: reading stops at the bound).
    bool Read(const QString &name, QByteArray &data, qint64 maxBytes = kMaxMemberBytes)
    {
        data.clear();
        unz_file_info64 info{};
        // Part names are case-blind: 2 is minizip's "any case".
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 2) != UNZ_OK
            || unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        if (info.uncompressed_size > quint64(maxBytes)) {
            m_tooLarge = true;
            return false;
        }
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return false;
        char buffer[16384];
        int got = 0;
        while ((got = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0) {
            if (data.size() + got > maxBytes) {
                m_tooLarge = true;
                unzCloseCurrentFile(m_zip);
                return false;
            }
            data.append(buffer, got);
        }
        return unzCloseCurrentFile(m_zip) == UNZ_OK && got == 0;
    }

private:
    unzFile m_zip;
    bool m_tooLarge = false;
};

bool Parse(ZipArchive &zip, const QString &name, pugi::xml_document &doc)
{
    QByteArray data;
    return zip.Read(name, data) && doc.load_buffer(data.constData(), size_t(data.size()));
}

// Elements and attributes by local name: a workbook may write "x:row".
bool IsNamed(const char *qualified, const char *local)
{
    const char *colon = std::strrchr(qualified, ':');
    return std::strcmp(colon ? colon + 1 : qualified, local) == 0;
}

pugi::xml_node Child(pugi::xml_node node, const char *local)
{
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_element && IsNamed(child.name(), local))
            return child;
    }
    return {};
}

std::vector<pugi::xml_node> Children(pugi::xml_node node, const char *local)
{
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_element && IsNamed(child.name(), local))
            found.push_back(child);
    }
    return found;
}

// The first root element of that local name.
pugi::xml_node Root(const pugi::xml_document &doc, const char *local)
{
    return Child(doc, local);
}

pugi::xml_attribute Attribute(pugi::xml_node node, const char *local)
{
    for (pugi::xml_attribute attribute : node.attributes()) {
        if (IsNamed(attribute.name(), local) && std::strncmp(attribute.name(), "xmlns", 5) != 0)
            return attribute;
    }
    return {};
}

// A relationship's target as a part name: absolute ("/xl/...") or relative
// to the folder of the part that names it.
QString ResolvePart(const QString &source, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    const qsizetype slash = source.lastIndexOf(QLatin1Char('/'));
    return QDir::cleanPath(slash < 0 ? target : source.left(slash + 1) + target);
}

struct Relationship {
    QString id;
    QString type;   // its last word: "officeDocument", "worksheet", "sharedStrings", ...
    QString part;
};

// The relationships of a part ("" for the package's own).
QList<Relationship> RelationshipsOf(ZipArchive &zip, const QString &source)
{
    const qsizetype slash = source.lastIndexOf(QLatin1Char('/'));
    const QString rels = source.left(slash + 1) + QStringLiteral("_rels/") + source.mid(slash + 1) + QStringLiteral(".rels");
    QList<Relationship> found;
    pugi::xml_document doc;
    if (!Parse(zip, rels, doc))
        return found;
    for (pugi::xml_node node : Children(Root(doc, "Relationships"), "Relationship")) {
        const QString type = QString::fromUtf8(Attribute(node, "Type").value());
        found.append({QString::fromUtf8(Attribute(node, "Id").value()), type.mid(type.lastIndexOf(QLatin1Char('/')) + 1),
                      ResolvePart(source, QString::fromUtf8(Attribute(node, "Target").value()))});
    }
    return found;
}

// Where the workbook's parts are, as its relationships name them; the usual
// names where a writer left a relationship out.
struct BookParts {
    QString workbook = QStringLiteral("xl/workbook.xml");
    QList<Relationship> related;

    QString Of(const char *type, const char *usual) const
    {
        for (const Relationship &relationship : related) {
            if (relationship.type.compare(QLatin1String(type), Qt::CaseInsensitive) == 0)
                return relationship.part;
        }
        return QString::fromLatin1(usual);
    }
};

BookParts FindBookParts(ZipArchive &zip)
{
    BookParts parts;
    for (const Relationship &relationship : RelationshipsOf(zip, QString())) {
        if (relationship.type.compare(QLatin1String("officeDocument"), Qt::CaseInsensitive) == 0) {
            parts.workbook = relationship.part;
            break;
        }
    }
    parts.related = RelationshipsOf(zip, parts.workbook);
    return parts;
}

// The sheet's part, empty when the workbook has no sheet of that name.
QString SheetPart(const BookParts &parts, const pugi::xml_document &book, const QString &sheet)
{
    QString relId;
    for (pugi::xml_node node : Children(Child(Root(book, "workbook"), "sheets"), "sheet")) {
        if (QString::fromUtf8(Attribute(node, "name").value()).compare(sheet, Qt::CaseInsensitive) == 0) {
            relId = QString::fromUtf8(Attribute(node, "id").value());
            break;
        }
    }
    for (const Relationship &relationship : parts.related) {
        if (!relId.isEmpty() && relationship.id == relId)
            return relationship.part;
    }
    return QString();
}

// The cells of a sheet's bytes, counted before any parsing: "<c" or "<x:c"
// opening an element.
qint64 CellTags(const QByteArray &xml)
{
    qint64 count = 0;
    const char *at = xml.constData();
    const char *end = at + xml.size();
    while ((at = static_cast<const char *>(std::memchr(at, '<', size_t(end - at)))) != nullptr) {
        const char *local = ++at;
        while (at < end && (std::isalnum(static_cast<unsigned char>(*at)) || *at == ':' || *at == '_' || *at == '-' || *at == '.')) {
            if (*at == ':')
                local = at + 1;
            ++at;
        }
        if (at - local == 1 && *local == 'c')
            ++count;
    }
    return count;
}

// The text of an <si> or <is>: plain or split into rich-text runs; the
// phonetic runs are no part of it.
QString RunText(pugi::xml_node node)
{
    QString text;
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (IsNamed(child.name(), "t"))
            text += QString::fromUtf8(child.text().get());
        else if (IsNamed(child.name(), "r"))
            text += RunText(child);
    }
    return text;
}

QStringList SharedStrings(ZipArchive &zip, const BookParts &book)
{
    QStringList strings;
    pugi::xml_document doc;
    if (Parse(zip, book.Of("sharedStrings", "xl/sharedStrings.xml"), doc)) {
        for (pugi::xml_node si : Children(Root(doc, "sst"), "si"))
            strings << RunText(si);
    }
    return strings;
}

// How a number format shows a serial day: not at all, as a date, a date and
// time, or a time of day.
enum class DateShape { None, Date, DateTime, Time };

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

// The date shape of every cell style (the s attribute), in style order.
std::vector<DateShape> StyleShapes(ZipArchive &zip, const BookParts &book)
{
    std::vector<DateShape> shapes;
    pugi::xml_document doc;
    if (!Parse(zip, book.Of("styles", "xl/styles.xml"), doc))
        return shapes;
    const pugi::xml_node sheet = Root(doc, "styleSheet");
    QHash<int, DateShape> custom;
    for (pugi::xml_node format : Children(Child(sheet, "numFmts"), "numFmt"))
        custom.insert(Attribute(format, "numFmtId").as_int(), ShapeOfFormat(QString::fromUtf8(Attribute(format, "formatCode").value())));
    for (pugi::xml_node xf : Children(Child(sheet, "cellXfs"), "xf")) {
        const int id = Attribute(xf, "numFmtId").as_int();
        shapes.push_back(custom.contains(id) ? custom.value(id) : ShapeOfBuiltIn(id));
    }
    return shapes;
}

// A serial day as the .xls reader gives it: "yyyy-MM-dd", with the time, or
// the time alone. In the 1900 system days below 61 count the 1900 leap day
// that never was; the 1904 system counts from 1904-01-01.
QString SerialText(double serial, DateShape shape, bool date1904)
{
    const qint64 days = qint64(std::floor(serial));
    const qint64 seconds = std::llround((serial - double(days)) * 86400.0);
    const QDate first = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, days < 61 ? 31 : 30);
    const QDate date = first.addDays(days).addDays(seconds / 86400);
    const QTime time = QTime(0, 0).addSecs(int(seconds % 86400));
    switch (shape) {
    case DateShape::Date: return date.toString(QStringLiteral("yyyy-MM-dd"));
    case DateShape::DateTime: return date.toString(QStringLiteral("yyyy-MM-dd")) + time.toString(QStringLiteral(" HH:mm:ss"));
    case DateShape::Time: return time.toString(QStringLiteral("HH:mm:ss"));
    case DateShape::None: break;
    }
    return {};
}

// "C12" -> column 2 (zero-based); -1 when the reference has no letters.
int ColumnOf(const char *reference)
{
    int column = 0;
    bool any = false;
    for (; *reference >= 'A' && *reference <= 'Z' && column <= 16384; ++reference) {
        column = column * 26 + (*reference - 'A' + 1);
        any = true;
    }
    return any ? column - 1 : -1;
}

struct SheetParts {
    QStringList shared;
    std::vector<DateShape> styles;
    bool date1904 = false;
};

SheetCell CellOf(pugi::xml_node c, const SheetParts &parts)
{
    SheetCell cell;
    const QString type = QString::fromUtf8(Attribute(c, "t").value());
    const char *value = Child(c, "v").text().get();
    if (type == QLatin1String("inlineStr")) {
        cell.type = SheetCell::Text;
        cell.text = RunText(Child(c, "is"));
    } else if (!*value) {
        return cell;
    } else if (type == QLatin1String("s")) {
        cell.type = SheetCell::Text;
        cell.text = parts.shared.value(QByteArray(value).toInt());
    } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
        cell.type = SheetCell::Text;
        cell.text = QString::fromUtf8(value);
    } else if (type == QLatin1String("b")) {
        cell.type = SheetCell::Boolean;
        cell.number = QByteArray(value).toInt() != 0;
    } else {
        cell.type = SheetCell::Double;
        cell.number = QByteArray(value).toDouble();
        const int style = Attribute(c, "s").as_int(-1);
        const DateShape shape = style >= 0 && size_t(style) < parts.styles.size() ? parts.styles[size_t(style)] : DateShape::None;
        if (shape != DateShape::None && cell.number >= 0 && cell.number < 2958466) {
            cell.type = SheetCell::Text;
            cell.text = SerialText(cell.number, shape, parts.date1904);
        }
    }
    return cell;
}

// Where a cell goes: its r, else after the one before.
struct CellPlace {
    pugi::xml_node node;
    int row;
    int column;
};

// The cells in place, or false when the sheet's extent (rows by its widest
// row) is more than a plain data sheet holds: a damaged file's r attributes
// must not size the grid.
bool ReadGrid(const pugi::xml_document &doc, const SheetParts &parts, QVector<QVector<SheetCell>> &grid)
{
    std::vector<CellPlace> places;
    int rows = 0;
    int columns = 0;
    for (pugi::xml_node row : Children(Child(Root(doc, "worksheet"), "sheetData"), "row")) {
        const int number = Attribute(row, "r").as_int(rows + 1);
        if (number < 1 || number > 1048576)
            continue;
        rows = std::max(rows, number);
        int next = 0;
        for (pugi::xml_node c : Children(row, "c")) {
            int column = ColumnOf(Attribute(c, "r").value());
            if (column < 0)
                column = next;
            next = column + 1;
            if (column > 16383)
                continue;
            columns = std::max(columns, column + 1);
            places.push_back({c, number - 1, column});
        }
    }
    if (qint64(rows) * std::max(columns, 1) > kMaxCells)
        return false;
    grid.resize(rows);
    for (const CellPlace &place : places) {
        QVector<SheetCell> &cells = grid[place.row];
        if (cells.size() <= place.column)
            cells.resize(place.column + 1);
        cells[place.column] = CellOf(place.node, parts);
    }
    return true;
}

} // namespace

bool ReadXlsxSheet(const QString &path, const QString &sheet, SheetTable &table, QString &error)
{
    ZipArchive zip(path);
    const BookParts book = FindBookParts(zip);
    pugi::xml_document workbook;
    const QString damaged = QStringLiteral("Excel文件过大或已损坏，无法导入: %1").arg(path);
    if (!zip.IsOpen() || !Parse(zip, book.workbook, workbook)) {
        error = zip.TooLarge() ? damaged : QStringLiteral("无法打开Excel文件: %1").arg(path);
        return false;
    }
    const QString part = SheetPart(book, workbook, sheet);
    if (part.isEmpty()) {
        error = QStringLiteral("找不到工作表: %1").arg(sheet);
        return false;
    }
    QByteArray bytes;
    if (!zip.Read(part, bytes, kMaxSheetBytes) || CellTags(bytes) > kMaxCells) {
        error = zip.TooLarge() || !bytes.isEmpty() ? damaged : QStringLiteral("无法读取工作表: %1").arg(sheet);
        return false;
    }
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.constData(), size_t(bytes.size()))) {
        error = QStringLiteral("无法读取工作表: %1").arg(sheet);
        return false;
    }
    bytes = QByteArray();
    const bool date1904 = Attribute(Child(Root(workbook, "workbook"), "workbookPr"), "date1904").as_bool();
    const SheetParts parts{SharedStrings(zip, book), StyleShapes(zip, book), date1904};
    QVector<QVector<SheetCell>> grid;
    if (zip.TooLarge() || !ReadGrid(doc, parts, grid)) {
        error = damaged;
        return false;
    }
    table = SheetTable::FromGrid(grid);
    return true;
}

QStringList ListXlsxSheets(const QString &path)
{
    QStringList names;
    ZipArchive zip(path);
    pugi::xml_document book;
    if (!zip.IsOpen() || !Parse(zip, FindBookParts(zip).workbook, book))
        return names;
    for (pugi::xml_node node : Children(Child(Root(book, "workbook"), "sheets"), "sheet"))
        names << QString::fromUtf8(Attribute(node, "name").value());
    return names;
}
