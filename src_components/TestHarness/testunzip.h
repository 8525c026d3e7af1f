// Reads one member of a zip archive (an .xlsx workbook's sheet XML, say)
// so that tests can check what a module wrote.
#pragma once

#include <QString>

// The member's text, "" when the archive or the member is missing.
QString UnzipMember(const QString &archive, const QString &member);
