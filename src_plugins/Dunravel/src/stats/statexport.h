// "导出Excel" of the lab statistics: the tooth cells draw their tokens from
// the hidden name and have no text, so for the export each gets its tokens
// as text (blanks for the asterisks), emptied again afterwards.
#pragma once

class CGridCtrl;
class CGridMgr;

namespace StatExport {

// Rows from the first data row to the last; false when nothing was written.
bool ExportWithTeeth(CGridCtrl *grid, CGridMgr *mgr, int toothColumn);

} // namespace StatExport
