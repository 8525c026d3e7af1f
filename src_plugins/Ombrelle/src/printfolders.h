// The print folders under the program's folder: the delivered formats
// (print/default, never written), the working copies (print/custom) and the
// print data files that senders write. Q8_PRINT_ROOT names another folder in
// place of the program's (tests).
#pragma once

#include <QString>

namespace PrintFolders {

QString Home();   // the folder that holds "print/", with a trailing "/"
QString DefaultStyles();
QString DefaultControls();
QString Custom();
QString CustomStyles();
QString CustomControls();
QString DataFiles();

// The control file that remembers a kind's last format.
QString MemoryFile();

// Start-up: makes every missing working folder, copies each delivered file
// that the working folder lacks, and empties the memory file's root.
void Prepare();

// "Data_" + an upper-case GUID + ".xml" in the data folder (not created).
QString NewDataFilePath();

// A bare file name that stays inside the folder it is joined to: not
// empty, no separator, not "." or "..". Names from control files and
// packages pass this before any file is written under them.
bool IsPlainFileName(const QString &name);

// Whether path resolves to a file inside the data folder: only such files
// are deleted after printing.
bool IsDataFile(const QString &path);

} // namespace PrintFolders
