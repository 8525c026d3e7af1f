/*
 * Reads the first sheet of a written workbook back into a map from cell reference to kind and
 * value. The style sheet and the shared strings are unpacked first, because a cell holds only
 * indexes into them: its style number decides between date and number, and a shared string is
 * looked up by position. The sheet is then streamed once, the attributes of each cell being
 * remembered until its value element follows. Cells without a value get no entry.
 */
#include "workbookcells.h"

#include "testunzip.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QXmlStreamReader>

namespace {

// Whether each cell style (by index) shows its number as a date.
QList<bool> DateStyles(const QString &styles)
{
    QMap<int, QString> codes;
    QList<bool> dates;
    // Other parts of the style sheet hold xf elements too, but a cell's style number counts only
    // those inside cellXfs, so the others must not be added.
    bool inCellXfs = false;
    QXmlStreamReader xml(styles);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        if (!xml.isStartElement())
            continue;
        const auto attributes = xml.attributes();
        if (xml.name() == QLatin1String("numFmt")) {
            codes.insert(attributes.value(QLatin1String("numFmtId")).toInt(),
                         attributes.value(QLatin1String("formatCode")).toString());
        } else if (xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = true;
        } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
            const int id = attributes.value(QLatin1String("numFmtId")).toInt();
            const QString code = codes.value(id).toLower();
            // Ids 14 to 22 are built-in date and time formats that need no numFmt entry. A custom
            // code counts when it has a y or d, such as "yyyy-mm-dd".
            dates << ((id >= 14 && id <= 22) || code.contains(u'y') || code.contains(u'd'));
        }
    }
    return dates;
}

QStringList SharedStrings(const QString &text)
{
    QStringList strings;
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) {
        // Each si is one entry, even an empty one, so the positions stay right. Formatted text
        // splits into several t elements, which are joined.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
            strings << QString();
        else if (xml.isStartElement() && xml.name() == QLatin1String("t") && !strings.isEmpty())
            strings.last() += xml.readElementText();
    }
    return strings;
}

} // namespace

QMap<QString, WorkbookCell> WorkbookCells(const QString &path)
{
    const QList<bool> dateStyles = DateStyles(UnzipMember(path, QStringLiteral("xl/styles.xml")));
    const QStringList shared = SharedStrings(UnzipMember(path, QStringLiteral("xl/sharedStrings.xml")));
    QMap<QString, WorkbookCell> cells;
    QXmlStreamReader xml(UnzipMember(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref;
    QString type;
    int style = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("c")) {
            ref = xml.attributes().value(QLatin1String("r")).toString();
            type = xml.attributes().value(QLatin1String("t")).toString();
            style = xml.attributes().value(QLatin1String("s")).toInt();
        } else if (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("t")) {
            const QString value = xml.readElementText();
            WorkbookCell cell;
            if (type == QLatin1String("s")) {
                cell.value = shared.value(value.toInt());
            } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str")) {
                cell.value = value;
            } else if (dateStyles.value(style)) {
                cell.kind = WorkbookCell::Date;
                // Serial days count from 1899-12-30: 45356 gives 2024-03-05, and 45356.5 gives the
                // same day because the cast drops the time.
                cell.value = QDate(1899, 12, 30).addDays(qint64(value.toDouble())).toString(QStringLiteral("yyyy-MM-dd"));
            } else {
                cell.kind = WorkbookCell::Number;
                cell.value = value;
            }
            cells.insert(ref, cell);
        }
    }
    return cells;
}
