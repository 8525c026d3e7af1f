/*
 * Starts, inspects and fills the XML data file and brings its dates into one form. Start leaves a
 * document with a new root and the info element, to which an export adds its table lists; Inspect
 * reads that element back and looks for the lists of registered tables. WriteNull and IsNull share
 * an attribute that keeps a NULL apart from an empty text.
 */
#include "datafile.h"

#include "varricktexts.h"

#include "configxml.h"
#include "tablerecord.h"

namespace {

const char kDateForm[] = "yyyy-MM-dd";
const char kConfigGroup[] = "Varrick";
const char kConfigKey[] = "filename";

QString InfoPath(const char *child)
{
    return QString::fromUtf8(VarrickText::kInfoElement) + QLatin1Char('/') + QLatin1String(child);
}

} // namespace

QString CDataFile::Start(CXmlDomOpt &document, const QString &path, const DATA_RANGE *range)
{
    if (!document.LoadFile(path) && !document.CreateDocument(path))
        return QString::fromUtf8(VarrickText::kCannotCreateFile);
    if (!CXmlDomOpt::IsInitialComSuccess())
        return QString::fromUtf8(VarrickText::kNoDataEnvironment);
    // Whatever was loaded goes, so lists of an earlier export cannot stay beside the new ones.
    document.RemoveRoot();
    if (!document.CreateRoot(QStringLiteral("Root")))
        return QString::fromUtf8(VarrickText::kCannotCreateFile);
    const XmlNode info = document.AddChild(document.GetRoot(), QString::fromUtf8(VarrickText::kInfoElement));
    if (range) {
        // Without a begin a fixed text stands in its place, while the end date is written all the
        // same.
        const QString begin = range->IsLimited() ? range->begin.toString(QLatin1String(kDateForm))
                                                 : QString::fromUtf8(VarrickText::kNoRangeBegin);
        WriteText(document.AddChild(info, QStringLiteral("begin")), begin);
        WriteText(document.AddChild(info, QStringLiteral("end")), range->end.toString(QLatin1String(kDateForm)));
    }
    return {};
}

QString CDataFile::Inspect(const QString &path, const TABLE_DESC_LIST &registered, Info &info)
{
    CXmlDomOpt document;
    if (!document.LoadFile(path) || !document.NodeExists(QString::fromUtf8(VarrickText::kInfoElement)))
        return QString::fromUtf8(VarrickText::kWrongFormat);
    document.GetValue(info.begin, InfoPath("begin"));
    document.GetValue(info.end, InfoPath("end"));
    info.begin = DashedDate(info.begin);
    info.end = DashedDate(info.end);
    info.tables.clear();
    for (TABLE_DESC *desc : registered) {
        if (desc->record && document.NodeExists(desc->record->GetTableName() + QStringLiteral("_list")))
            info.tables.push_back(desc);
    }
    return {};
}

// The document class takes the blanks out of a text; the data must keep
// them. A value of blanks only would not survive parsing as plain text.
void CDataFile::WriteText(const XmlNode &element, const QString &value)
{
    pugi::xml_node node = element.node();
    if (!node)
        return;
    // Old content goes first, so writing an element twice replaces its text.
    node.remove_children();
    if (value.isEmpty())
        return;
    const QByteArray bytes = value.toUtf8();
    if (value.trimmed().isEmpty())
        node.append_child(pugi::node_cdata).set_value(bytes.constData());
    else
        node.text().set(bytes.constData());
}

void CDataFile::WriteNull(const XmlNode &element)
{
    pugi::xml_node node = element.node();
    if (!node)
        return;
    node.remove_children();
    node.append_attribute("null").set_value("1");
}

bool CDataFile::IsNull(const XmlNode &element)
{
    // In pugixml a missing attribute or a null node reads as false, so ordinary values need no
    // mark.
    return element.node().attribute("null").as_bool();
}

QDateTime CDataFile::ParseDate(const QString &text)
{
    // "20240305" becomes "2024-03-05" and parses as midnight of that day; in "2024-03-05 14:30:00"
    // the blank at index 10 becomes the ISO "T". Texts under ten characters give an invalid date.
    QString t = DashedDate(text.trimmed());
    if (t.size() > 10 && t.at(10) == QLatin1Char(' '))
        t[10] = QLatin1Char('T');
    if (t.size() < 10)
        return {};
    return QDateTime::fromString(t, Qt::ISODateWithMs);
}

QString CDataFile::DashedDate(const QString &text)
{
    if (text.size() != 8)
        return text;
    // "20240305" is cut into "2024", "03" and "05".
    return text.left(4) + QLatin1Char('-') + text.mid(4, 2) + QLatin1Char('-') + text.mid(6);
}

QString CDataFile::RememberedPath()
{
    QString path;
    ReadConfigValue(QLatin1String(kConfigGroup), QLatin1String(kConfigKey), path);
    return path;
}

void CDataFile::RememberPath(const QString &path)
{
    WriteConfigValues(QLatin1String(kConfigGroup), {{QLatin1String(kConfigKey), path}});
}
