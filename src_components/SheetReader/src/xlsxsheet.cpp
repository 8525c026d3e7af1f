// Open XML workbooks (.xlsx): a zip archive read with minizip, its parts
// parsed with pugixml. Only what a plain data sheet needs: the sheet list,
// the shared strings and the cell values.
#include "sheettable.h"

#include <pugixml.hpp>
#include <unzip.h>

#include <QByteArray>

namespace {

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

    // The bytes of one member; false when it is missing or damaged.
    bool Read(const QString &name, QByteArray &data)
    {
        data.clear();
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 0) != UNZ_OK || unzOpenCurrentFile(m_zip) != UNZ_OK)
            return false;
        char buffer[16384];
        int got = 0;
        while ((got = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0)
            data.append(buffer, got);
        return unzCloseCurrentFile(m_zip) == UNZ_OK && got == 0;
    }

private:
    unzFile m_zip;
};

bool Parse(ZipArchive &zip, const QString &name, pugi::xml_document &doc)
{
    QByteArray data;
    return zip.Read(name, data) && doc.load_buffer(data.constData(), size_t(data.size()));
}

// "xl/worksheets/sheet1.xml" for the sheet of that name, empty when none.
QString SheetPart(ZipArchive &zip, const QString &sheet)
{
    pugi::xml_document book, rels;
    if (!Parse(zip, QStringLiteral("xl/workbook.xml"), book) || !Parse(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), rels))
        return QString();
    QString relId;
    for (pugi::xml_node node : book.child("workbook").child("sheets").children("sheet")) {
        if (QString::fromUtf8(node.attribute("name").value()).compare(sheet, Qt::CaseInsensitive) == 0) {
            relId = QString::fromUtf8(node.attribute("r:id").value());
            break;
        }
    }
    if (relId.isEmpty())
        return QString();
    for (pugi::xml_node node : rels.child("Relationships").children("Relationship")) {
        if (QString::fromUtf8(node.attribute("Id").value()) != relId)
            continue;
        QString target = QString::fromUtf8(node.attribute("Target").value());
        return target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
    }
    return QString();
}

// The text of an <si> or <is>: plain or split into rich-text runs.
QString RunText(pugi::xml_node node)
{
    QString text;
    for (const pugi::xpath_node &t : node.select_nodes(".//t"))
        text += QString::fromUtf8(t.node().text().get());
    return text;
}

QStringList SharedStrings(ZipArchive &zip)
{
    QStringList strings;
    pugi::xml_document doc;
    if (Parse(zip, QStringLiteral("xl/sharedStrings.xml"), doc)) {
        for (pugi::xml_node si : doc.child("sst").children("si"))
            strings << RunText(si);
    }
    return strings;
}

// "C12" -> column 2 (zero-based); -1 when the reference has no letters.
int ColumnOf(const char *reference)
{
    int column = 0;
    bool any = false;
    for (; *reference >= 'A' && *reference <= 'Z'; ++reference) {
        column = column * 26 + (*reference - 'A' + 1);
        any = true;
    }
    return any ? column - 1 : -1;
}

SheetCell CellOf(pugi::xml_node c, const QStringList &shared)
{
    SheetCell cell;
    const QString type = QString::fromUtf8(c.attribute("t").value());
    const char *value = c.child("v").text().get();
    if (type == QLatin1String("inlineStr")) {
        cell.type = SheetCell::Text;
        cell.text = RunText(c.child("is"));
    } else if (!*value) {
        return cell;
    } else if (type == QLatin1String("s")) {
        cell.type = SheetCell::Text;
        cell.text = shared.value(QByteArray(value).toInt());
    } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
        cell.type = SheetCell::Text;
        cell.text = QString::fromUtf8(value);
    } else if (type == QLatin1String("b")) {
        cell.type = SheetCell::Boolean;
        cell.number = QByteArray(value).toInt() != 0;
    } else {
        cell.type = SheetCell::Double;
        cell.number = QByteArray(value).toDouble();
    }
    return cell;
}

QVector<QVector<SheetCell>> ReadGrid(const pugi::xml_document &doc, const QStringList &shared)
{
    QVector<QVector<SheetCell>> grid;
    for (pugi::xml_node row : doc.child("worksheet").child("sheetData").children("row")) {
        const int number = row.attribute("r").as_int(int(grid.size()) + 1);
        if (number < 1 || number > 1048576)
            continue;
        grid.resize(std::max<qsizetype>(grid.size(), number));
        QVector<SheetCell> &cells = grid[number - 1];
        for (pugi::xml_node c : row.children("c")) {
            int column = ColumnOf(c.attribute("r").value());
            if (column < 0)
                column = int(cells.size());
            if (column > 16383)
                continue;
            if (cells.size() <= column)
                cells.resize(column + 1);
            cells[column] = CellOf(c, shared);
        }
    }
    return grid;
}

} // namespace

bool ReadXlsxSheet(const QString &path, const QString &sheet, SheetTable &table, QString &error)
{
    ZipArchive zip(path);
    pugi::xml_document book;
    if (!zip.IsOpen() || !Parse(zip, QStringLiteral("xl/workbook.xml"), book)) {
        error = QStringLiteral("无法打开Excel文件: %1").arg(path);
        return false;
    }
    const QString part = SheetPart(zip, sheet);
    pugi::xml_document doc;
    if (part.isEmpty()) {
        error = QStringLiteral("找不到工作表: %1").arg(sheet);
        return false;
    }
    if (!Parse(zip, part, doc)) {
        error = QStringLiteral("无法读取工作表: %1").arg(sheet);
        return false;
    }
    table = SheetTable::FromGrid(ReadGrid(doc, SharedStrings(zip)));
    return true;
}

QStringList ListXlsxSheets(const QString &path)
{
    QStringList names;
    ZipArchive zip(path);
    pugi::xml_document book;
    if (!zip.IsOpen() || !Parse(zip, QStringLiteral("xl/workbook.xml"), book))
        return names;
    for (pugi::xml_node node : book.child("workbook").child("sheets").children("sheet"))
        names << QString::fromUtf8(node.attribute("name").value());
    return names;
}
