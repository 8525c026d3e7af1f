// Reads one member of a zip archive (an .xlsx workbook's sheet XML, say)
// so that tests can check what a module wrote.
#pragma once

#include <QString>

// The member's text, "" when the archive or the member is missing.
QString UnzipMember(const QString &archive, const QString &member);

// Every text a workbook's first sheet holds, wherever it is kept: the shared
// strings, or the sheet itself (a workbook written row by row keeps them inline).
QString WorkbookTexts(const QString &archive);
