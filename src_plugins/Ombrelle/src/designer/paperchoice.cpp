// Each value is found by its name anywhere in Config.xml, as the old
// settings file had it; missing ones are appended under Print.
#include "paperchoice.h"

#include "configxml.h"
#include "xmldomopt.h"

#include <QFileInfo>

namespace {

// The order is shared with the values arrays in Load and Save: index 0 is the code, 1 the width, 2
// the height. Changing it here alone would mix up the stored numbers.
const char *const kPaperElements[] = {"PaperID", "PaperSizeX", "PaperSizeY"};

pugi::xml_node FirstNamed(pugi::xml_node root, const char *name)
{
    // The "//" makes the XPath search the whole document and gives the first match in document
    // order, or a null node when there is none.
    return root.select_node((QByteArray("//") + name).constData()).node();
}

} // namespace

bool PaperChoice::Load()
{
    CXmlDomOpt config;
    if (!config.LoadFile(ConfigXmlPath()))
        return false;
    const pugi::xml_node root = config.GetRoot().node();
    // The current values are the starting point, so an absent element leaves its value alone. One
    // that is present but not a number becomes 0: " 9 " reads as 9, "x" as 0.
    int values[] = {paperId, size.width(), size.height()};
    for (int i = 0; i < 3; ++i) {
        const pugi::xml_node node = FirstNamed(root, kPaperElements[i]);
        if (node)
            values[i] = QString::fromUtf8(node.text().as_string()).trimmed().toInt();
    }
    paperId = values[0];
    size = QSize(values[1], values[2]);
    return true;
}

bool PaperChoice::Save() const
{
    // A desk without settings keeps the default paper without a file made for it.
    if (!QFileInfo::exists(ConfigXmlPath()))
        return false;
    CXmlDomOpt config;
    if (!OpenConfigForWrite(config))
        return false;
    pugi::xml_node root = config.GetRoot().node();
    if (!root)
        return false;
    pugi::xml_node print = FirstNamed(root, "Print");
    if (!print)
        print = root.append_child("Print");
    const int values[] = {paperId, size.width(), size.height()};
    for (int i = 0; i < 3; ++i) {
        pugi::xml_node node = FirstNamed(root, kPaperElements[i]);
        if (!node)
            node = print.append_child(kPaperElements[i]);
        // Leaving here skips SaveConfig, so a partly filled document is not saved.
        if (!node)
            return false;
        node.text().set(QByteArray::number(values[i]).constData());
    }
    return SaveConfig(config);
}

QPageSize PaperChoice::PageSize() const
{
    const QPageSize::PageSizeId id = QPageSize::id(paperId);
    if (id != QPageSize::Custom)
        return QPageSize(id);
    // Dividing by 100.0 keeps the fraction: 21590 gives 215.9 mm, where integer division would
    // give 215.
    return QPageSize(QSizeF(size.width() / 100.0, size.height() / 100.0), QPageSize::Millimeter);
}

void PaperChoice::Take(const QPageSize &page)
{
    const QSizeF mm = page.size(QPageSize::Millimeter);
    // Rounding absorbs floating-point error, as 215.9 * 100 need not be exactly 21590.
    size = QSize(qRound(mm.width() * 100), qRound(mm.height() * 100));
    // A page without a Windows number gives 0 here. PageSize then finds no page for the code and
    // falls back on the size stored above.
    paperId = page.windowsId();
}
