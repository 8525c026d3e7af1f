// Control, style and memory files of the designer, read and written through
// the project's XML document.
#include "designerformats.h"

#include "gridmgr.h"
#include "printfolders.h"
#include "printformats.h"
#include "xmldomopt.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// A missing attribute reads as "" just like an empty one, so callers can't tell the two apart.
// pugixml holds its text as UTF-8, hence the conversion.
QString FormatAttr(const pugi::xml_node &node, const char *name)
{
    return QString::fromUtf8(node.attribute(name).as_string());
}

// Styles/Print/Margin with Left and Top; Print and Margin are made when
// missing, Styles never (the grid writes it). False when there is no Styles.
bool PutMargins(CXmlDomOpt &doc, int left, int top)
{
    const pugi::xml_node root = doc.GetRoot().node();
    pugi::xml_node styles = root.select_node("//Styles").node();
    if (!root || !styles)
        return false;
    pugi::xml_node print = styles.child("Print");
    if (!print)
        print = styles.append_child("Print");
    pugi::xml_node margin = print.child("Margin");
    if (!margin)
        margin = print.append_child("Margin");
    // An existing attribute is overwritten and a missing one appended, so repeated saves don't
    // pile up duplicates. Only the document in memory changes here; the caller has to save it.
    for (const auto &[name, value] : {std::pair{"Left", left}, std::pair{"Top", top}}) {
        pugi::xml_attribute attribute = margin.attribute(name);
        if (!attribute)
            attribute = margin.append_attribute(name);
        attribute.set_value(value);
    }
    return true;
}

} // namespace

namespace DesignerFormats {

// Formats with no gmlfile, or an empty one, stay in the list; only a non-empty name that isn't
// plain drops a format. A control file that fails to load costs its own formats, not the rest of
// the list.
QList<DesignerFormat> ListKindFormats(const QString &kind)
{
    QList<DesignerFormat> formats;
    for (const QString &path : PrintFormats::ControlFilesOf(kind)) {
        CXmlDomOpt doc;
        if (!doc.LoadFile(path))
            continue;
        const QString name = QFileInfo(path).fileName();
        for (pugi::xml_node child : doc.GetRoot().node().children()) {
            if (child.type() != pugi::node_element)
                continue;
            const QString gml = FormatAttr(child, "gmlfile");
            if (!gml.isEmpty() && !PrintFolders::IsPlainFileName(gml))
                continue;
            formats.append({FormatAttr(child, "id"), name});
        }
    }
    return formats;
}

// Ids may repeat within a control file: with two entries of the same id, the first naming an
// unloadable style and the second a good one, the second's name is returned while firstName gets
// the first's.
QString StyleFileOf(const QString &controlFile, const QString &formatId, QString *firstName)
{
    if (!PrintFolders::IsPlainFileName(controlFile))
        return {};
    CXmlDomOpt doc;
    if (!doc.LoadFile(PrintFolders::CustomControls() + controlFile))
        return {};
    for (pugi::xml_node child : doc.GetRoot().node().children()) {
        if (child.type() != pugi::node_element || FormatAttr(child, "id") != formatId)
            continue;
        const QString gml = FormatAttr(child, "gmlfile");
        if (!PrintFolders::IsPlainFileName(gml))
            continue;
        // firstName is filled only while it is empty, so the caller must pass in an empty string
        // or its old content stays.
        if (firstName && firstName->isEmpty())
            *firstName = gml;
        // Loading serves purely as the test that the style is usable; the document is dropped at
        // once.
        CXmlDomOpt style;
        if (style.LoadFile(PrintFolders::CustomStyles() + gml))
            return gml;
    }
    return {};
}

void ReadMargins(const QString &styleFile, int &left, int &top)
{
    // Zeroing both on failure keeps a previous format's margins from staying in the caller's
    // variables.
    if (!PrintFormats::ReadMargins(styleFile, left, top))
        left = top = 0;
}

bool WriteStyle(CGridMgr &manager, const QString &styleFile, int marginLeft, int marginTop)
{
    const QString temporary = styleFile + QStringLiteral(".saving");
    // QFile::copy refuses an existing target, so a temporary left by an interrupted save would
    // block every later one.
    QFile::remove(temporary);
    if (QFileInfo::exists(styleFile) && !QFile::copy(styleFile, temporary))
        return false;
    CXmlDomOpt doc;
    // The order matters: the grid writes its layout over the copy first, because PutMargins fails
    // without the Styles element. Each step runs only if the one before it succeeded, and the old
    // style file is still untouched.
    const bool written = manager.OutXMLModeFile(temporary) && doc.LoadFile(temporary)
                         && PutMargins(doc, marginLeft, marginTop) && doc.SaveFile();
    doc.Close();
    if (!written || std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(styleFile).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

QString RecallFormat()
{
    CXmlDomOpt memory;
    if (!memory.LoadFile(PrintFolders::MemoryFile()))
        return {};
    return FormatAttr(memory.GetRoot().node(), "default_format_id");
}

// The whole memory file is loaded and saved back with one root attribute changed, so its other
// content is carried along.
void RememberFormat(const QString &formatId)
{
    CXmlDomOpt memory;
    if (!memory.LoadFile(PrintFolders::MemoryFile()))
        return;
    pugi::xml_node root = memory.GetRoot().node();
    if (!root)
        return;
    pugi::xml_attribute attribute = root.attribute("default_format_id");
    if (!attribute)
        attribute = root.append_attribute("default_format_id");
    attribute.set_value(formatId.toUtf8().constData());
    memory.SaveFile();
}

} // namespace DesignerFormats
