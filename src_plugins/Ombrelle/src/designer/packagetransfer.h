// Export and import of format packages for the designer: a format's
// control and style file into one ".sgp", and a package's files into the
// working print folders. Every name a package brings is used only as a
// plain file name inside the import folder and the two working folders.
#pragma once

#include <QString>

namespace PackageTransfer {

// Writes the package of the two working files (an empty name is left out)
// and tells the user how it went; a file that cannot be read or stored
// fails the export and leaves no package.
bool Export(const QString &package, const QString &controlFile, const QString &styleFile);

// Unpacks into "<package>-DIR", copies the control files over the working
// ones, the style files after asking when one exists, removes the folder,
// and tells the user. True when the package could be opened.
bool Import(const QString &package);

} // namespace PackageTransfer
