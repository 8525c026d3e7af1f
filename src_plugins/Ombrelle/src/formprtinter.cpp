// Fields are drawn in the painter's font, scaled so that one logical unit
// is a tenth of a millimetre on the device.
#include "formprtinter.h"

#include "messagebox.h"
#include "printtexts.h"
#include "xmldomopt.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <memory>

namespace {

// Prints one page by joining two XML files: the control file says where each field goes, the data
// file what it says. Both entry points load the pair first and stop at the first file that fails,
// so nothing is drawn from half a pair. DrawFields then works purely in tenths of a millimetre.
// PrintPage relies on the caller's painter for that scale, while Print sets up the printer, scale
// and font itself.
struct FormFiles {
    CXmlDomOpt control;
    CXmlDomOpt data;
};

// Loads both, with the message of the one that fails.
bool LoadBoth(FormFiles &files, const QString &controlFile, const QString &dataFile)
{
    if (!files.control.LoadFile(controlFile)) {
        ShowMessageBox(QString::fromUtf8(PrintText::kNoStyleFile).arg(controlFile), QString());
        return false;
    }
    if (!files.data.LoadFile(dataFile)) {
        ShowMessageBox(QString::fromUtf8(PrintText::kNoDataFile).arg(dataFile), QString());
        return false;
    }
    return true;
}

int Millimetres(const pugi::xml_node &node, const char *name)
{
    bool ok = false;
    // Only a whole number counts: a missing attribute or "12.5" fails to convert and places the
    // field at 0.
    const int value = QString::fromUtf8(node.attribute(name).as_string()).trimmed().toInt(&ok);
    return ok ? value : 0;
}

void DrawFields(FormFiles &files, QPainter &painter)
{
    // pugixml answers a lookup on an empty node with another empty node, so a missing level needs
    // no check of its own here.
    const pugi::xml_node data = files.data.GetRoot().node().child("Project");
    const pugi::xml_node format = files.control.GetRoot().node().child("Format");
    const pugi::xml_node fields = format.child("Project");
    if (!fields)
        return;
    for (pugi::xml_node field : fields.children()) {
        if (field.type() != pugi::node_element)
            continue;
        const pugi::xml_node value = data.child(field.name());
        // A field the data file does not mention is left out; the others still print.
        if (!value)
            continue;
        const QString text = QString::fromUtf8(value.child_value());
        // Millimetres become units here: a Left of 25 is drawn at 250.
        const QPointF topLeft(Millimetres(field, "Left") * 10, Millimetres(field, "Top") * 10);
        // The rectangle is far larger than a page so that long text is neither wrapped nor aligned
        // against an edge.
        painter.drawText(QRectF(topLeft, QSizeF(1e5, 1e5)), Qt::AlignLeft | Qt::AlignTop, text);
    }
}

} // namespace

bool CFormPrtinter::PrintPage(const QString &controlFile, const QString &dataFile, QPainter &painter)
{
    FormFiles files;
    if (!LoadBoth(files, controlFile, dataFile))
        return false;
    DrawFields(files, painter);
    return true;
}

bool CFormPrtinter::Print(const QString &controlFile, const QString &dataFile, QPrinter *printer)
{
    auto files = std::make_unique<FormFiles>();
    if (!LoadBoth(*files, controlFile, dataFile))
        return false;
    // Declared outside the if and before the painter, because printer may point at it until
    // painting ends.
    QPrinter own(QPrinter::HighResolution);
    if (!printer) {
        QPrintDialog dialog(&own);
        dialog.setOptions(QAbstractPrintDialog::PrintDialogOptions());
        if (dialog.exec() != QDialog::Accepted)
            return false;
        printer = &own;
    }
    // Keeps the origin at the printable area's corner, from which the field positions are
    // measured.
    printer->setFullPage(false);
    printer->setFromTo(1, 1);
    QPainter painter;
    if (!painter.begin(printer)) {
        ShowMessageBox(QString::fromUtf8(PrintText::kPrinterFailed).arg(printer->printerName()), QString());
        return false;
    }
    // One unit = 0.1 mm; the font keeps its true size on paper.
    const double perUnit = printer->resolution() / 254.0;
    QFont font = painter.font();
    // A font set in pixels reports a point size of -1, so 10 points stand in for it.
    font.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() : 10);
    // The painter's scale enlarges the font too, so its size is given in units: 10 points are 10 /
    // 72 * 254, about 35 units or 3.5 mm.
    font.setPixelSize(qRound(font.pointSizeF() / 72.0 * 254.0));
    painter.scale(perUnit, perUnit);
    painter.setFont(font);
    DrawFields(*files, painter);
    return painter.end();
}
