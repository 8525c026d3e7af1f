// The files behind the format designer: which formats a kind has and in
// which control file, a format's style file and its margins, and the format
// the memory file remembers.
#pragma once

#include <QList>
#include <QString>

class CGridMgr;

struct DesignerFormat {
    QString id;
    QString controlFile;   // file name in the working control folder
    bool operator==(const DesignerFormat &o) const { return id == o.id && controlFile == o.controlFile; }
};

namespace DesignerFormats {

// Every format of the kind, control file by control file (name order), in
// document order. A format whose style file name would leave the style
// folder is left out, so nothing can be saved outside it.
QList<DesignerFormat> ListKindFormats(const QString &kind);

// The style file name of the first format of the control file with this id
// whose style file loads; empty when none does. firstName takes the first
// plain name met even when its file does not load.
QString StyleFileOf(const QString &controlFile, const QString &formatId, QString *firstName = nullptr);

// Margins in hundredths of a millimetre; both 0 when the file lacks them.
void ReadMargins(const QString &styleFile, int &left, int &top);

// Writes the grid's layout and the margins as the style file in one go: a
// temporary beside it, renamed over it, so an interrupted save leaves the
// old format. The Print element of the old file stays. False writes nothing.
bool WriteStyle(CGridMgr &manager, const QString &styleFile, int marginLeft, int marginTop);

// The memory file's remembered format ("" when it has none or is missing),
// and remembering one (nothing when the memory file is missing).
QString RecallFormat();
void RememberFormat(const QString &formatId);

} // namespace DesignerFormats
