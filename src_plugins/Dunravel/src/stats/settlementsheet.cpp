// See settlementsheet.h.
#include "settlementsheet.h"

#include "labprint.h"

#include "gridctrl.h"
#include "xmldomopt.h"

namespace {

// Turns grid rows into the XML data of a printed sheet. Print hands LabPrint a callback, which
// adds one Rs node for each row with the cells as F1 to F11, taken from the grid as it stands, so
// edited and sorted rows print as shown.
constexpr int kSheetCells = 11;

void AddSheetRows(CXmlDomOpt &doc, const XmlNode &project, const CGridCtrl *grid, int lastRow, int toothColumn)
{
    const XmlNode report = doc.AddChild(project, QStringLiteral("Report"));
    doc.SetNodeAttributes(report, QStringLiteral("id=加工单明细"));
    const XmlNode record = doc.AddChild(report, QStringLiteral("Record"));
    // lastRow is included, so the caller must leave the total row out; a lastRow above the first
    // data row gives an empty Record.
    for (int row = grid->GetFixedRowCount(); row <= lastRow; ++row) {
        const XmlNode rs = doc.AddChild(record, QStringLiteral("Rs"));
        doc.SetNodeAttributes(rs, QStringLiteral("alias=%1|copy-alias=加工单明细").arg(row));
        for (int col = 0; col < kSheetCells && col < grid->GetColumnCount(); ++col) {
            // The tooth cell keeps its tokens in the cell name, not in its text.
            const QString text = col == toothColumn ? grid->GetCellName(row, col) : grid->GetItemText(row, col);
            doc.SetTextKeepBlanks(doc.AddChild(rs, QStringLiteral("F%1").arg(col + 1)), text);
        }
    }
}

} // namespace

namespace SettlementSheet {

bool Print(PFN_BUS_SEND busSend, const CGridCtrl *grid, int lastRow, int toothColumn)
{
    return LabPrint::PrintDataFile(busSend, kPrintKind, 0, [&](CXmlDomOpt &doc, const XmlNode &project) {
        AddSheetRows(doc, project, grid, lastRow, toothColumn);
    });
}

} // namespace SettlementSheet
