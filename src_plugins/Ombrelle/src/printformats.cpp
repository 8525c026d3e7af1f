// Control files are read and written through the project's XML document;
// attributes are set one by one, so blanks and "|" in ids survive.
#include "printformats.h"

#include "designer/paperchoice.h"
#include "printfolders.h"
#include "xmldomopt.h"

#include <QDir>

namespace {

// Selects, reads and updates the XML control files and reads page data from the style files.
// ControlFilesOf picks the files whose root names a kind, and the functions that take a kind go
// through that list again on each call, so nothing is cached between calls. A root with a
// non-empty default_format_id makes a file a memory file: ListFormats and Remember then use its
// root and skip its children, while Find looks at the children of every listed file. A missing
// attribute reads as an empty string.
QString Attr(const pugi::xml_node &node, const char *name)
{
    return QString::fromUtf8(node.attribute(name).as_string());
}

void SetAttr(pugi::xml_node node, const char *name, const QString &value)
{
    // Appending only when the attribute is missing keeps one attribute per name; an existing one
    // is overwritten in place.
    pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        attribute = node.append_attribute(name);
    attribute.set_value(value.toUtf8().constData());
}

// A missing or non-integer value counts as 0: " 2000 " gives 2000, but "12.5" gives 0 because
// toInt rejects it.
int Decimal(const pugi::xml_node &node, const char *name)
{
    bool ok = false;
    const int value = Attr(node, name).trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

namespace PrintFormats {

QStringList ControlFilesOf(const QString &kind)
{
    QStringList files;
    const QDir folder(PrintFolders::CustomControls());
    // The name order matters to the callers: Find takes the first match, and ListFormats lets the
    // last memory file win.
    for (const QString &name : folder.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        CXmlDomOpt doc;
        if (!doc.LoadFile(folder.filePath(name)))
            continue;
        if (Attr(doc.GetRoot().node(), "name") == kind)
            files << folder.filePath(name);
    }
    return files;
}

KindFormats ListFormats(const QString &kind)
{
    KindFormats result;
    for (const QString &path : ControlFilesOf(kind)) {
        CXmlDomOpt doc;
        doc.LoadFile(path);
        const pugi::xml_node root = doc.GetRoot().node();
        const QString remembered = Attr(root, "default_format_id");
        if (!remembered.isEmpty()) {
            result.preselect = remembered;
            continue;
        }
        for (pugi::xml_node child : root.children()) {
            if (child.type() != pugi::node_element)
                continue;
            const QString id = Attr(child, "id");
            if (!id.isEmpty())
                result.formats.append({id, Attr(child, "default_printer")});
        }
    }
    return result;
}

// The style path is joined as plain text, so the folder must bring its own separator. An empty
// gmlfile yields the folder itself, which Loads in the print service refuses because it is not a
// file.
FormatFiles Find(const QString &kind, const QString &formatId)
{
    for (const QString &path : ControlFilesOf(kind)) {
        CXmlDomOpt doc;
        doc.LoadFile(path);
        for (pugi::xml_node child : doc.GetRoot().node().children()) {
            if (child.type() == pugi::node_element && Attr(child, "id") == formatId)
                return {path, PrintFolders::CustomStyles() + Attr(child, "gmlfile")};
        }
    }
    return {};
}

bool ReadMargins(const QString &styleFile, int &left, int &top)
{
    CXmlDomOpt doc;
    if (!doc.LoadFile(styleFile))
        return false;
    // "//Styles" matches at any depth. pugixml returns null nodes down the chain when an element
    // is missing, so one test of the last node covers them all.
    const pugi::xml_node styles = doc.GetRoot().node().select_node("//Styles").node();
    const pugi::xml_node margin = styles.child("Print").child("Margin");
    // On failure left and top stay untouched; SetMargins relies on this to keep the grid's values.
    if (!margin)
        return false;
    left = Decimal(margin, "Left");
    top = Decimal(margin, "Top");
    return true;
}

QPageSize PaperOf(const QString &styleFile)
{
    CXmlDomOpt doc;
    const pugi::xml_node stored = doc.LoadFile(styleFile)
                                      ? doc.GetRoot().node().select_node("//Styles").node().child("Print").child("Paper")
                                      : pugi::xml_node();
    if (stored) {
        PaperChoice own;
        own.paperId = Decimal(stored, "ID");
        own.size = QSize(Decimal(stored, "Width"), Decimal(stored, "Height"));
        // A stored paper that gives no valid page size falls through to the designer's paper, just
        // like a missing one.
        if (const QPageSize page = own.PageSize(); page.isValid())
            return page;
    }
    PaperChoice designed;
    designed.Load();
    return designed.PageSize();
}

void Remember(const QString &kind, const QString &formatId, const QString &storedPrinter)
{
    for (const QString &path : ControlFilesOf(kind)) {
        CXmlDomOpt doc;
        doc.LoadFile(path);
        pugi::xml_node root = doc.GetRoot().node();
        const QString remembered = Attr(root, "default_format_id");
        // A memory file takes only the format and a list file only the printer. Both are saved
        // only when the value changes.
        if (!remembered.isEmpty()) {
            if (remembered != formatId) {
                SetAttr(root, "default_format_id", formatId);
                doc.SaveFile();
            }
            continue;
        }
        for (pugi::xml_node child : root.children()) {
            if (child.type() != pugi::node_element || Attr(child, "id") != formatId)
                continue;
            if (Attr(child, "default_printer") != storedPrinter) {
                SetAttr(child, "default_printer", storedPrinter);
                doc.SaveFile();
            }
            break;
        }
    }
}

} // namespace PrintFormats
