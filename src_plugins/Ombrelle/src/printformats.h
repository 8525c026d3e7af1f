// The control files of the printable kinds: which formats a kind has, which
// files belong to a format, the format and printer each kind remembers, and
// the page margins of a style file.
#pragma once

#include <QList>
#include <QPageSize>
#include <QString>

// A format as the print dialog lists it, with the printer last used for it
// (spaces stored as "&nbsp;").
struct KindFormat {
    QString id;
    QString printer;
};

// What the dialog offers for a kind: its formats and the one to preselect
// (empty: the first in the list's order).
struct KindFormats {
    QList<KindFormat> formats;
    QString preselect;
};

// Full paths; both empty when no control file of the kind holds the format.
struct FormatFiles {
    QString controlFile;
    QString styleFile;
    bool IsFound() const { return !controlFile.isEmpty(); }
};

namespace PrintFormats {

constexpr char kNbsp[] = "&nbsp;";

// The loadable control files whose root names the kind, in name order.
QStringList ControlFilesOf(const QString &kind);
KindFormats ListFormats(const QString &kind);
FormatFiles Find(const QString &kind, const QString &formatId);
// The style file's left and top margins (hundredths of a millimetre);
// false when the file or its Styles/Print/Margin is missing.
bool ReadMargins(const QString &styleFile, int &left, int &top);
// The paper a format prints on: the style file's Styles/Print/Paper (ID, the
// printer settings' paper code; Width and Height in hundredths of a
// millimetre), else the paper the designer shows the formats on.
QPageSize PaperOf(const QString &styleFile);
// After OK: the memory file of the kind takes the format, the format's
// entry the printer (as stored, with "&nbsp;").
void Remember(const QString &kind, const QString &formatId, const QString &storedPrinter);

} // namespace PrintFormats
