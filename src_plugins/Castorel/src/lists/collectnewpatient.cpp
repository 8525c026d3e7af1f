/*
 * Shows new patients by source with subtotals, paging over one order of keys that the readers
 * share. The first page's reader fills m_order and reads its figures; the readers of later pages
 * and of the count take that same order, so they depend on the first page having been read.
 * WriteListRow then tells patient rows from summary rows by the kind in column 0.
 */
#include "collectnewpatient.h"

#include "gridctrl.h"
#include "gridrowlook.h"
#include "newpatientqueries.h"

#include <memory>

namespace {

enum NewPatientColumn { kNewPatientVisits = 7, kNewPatientAmount = 8 };
const QString kSubtotalRowName = QStringLiteral("sum_row");

} // namespace

CCollectNewPatient::CCollectNewPatient(QWidget *parent)
    : CListReport(parent)
{
}

void CCollectNewPatient::OnInitialUpdate()
{
    CBaseView::OnInitialUpdate();
    SetListColumns({{"来源", 80},
                    {"建档日期", 90},
                    {"患者姓名", 70},
                    {"病历号", 90},
                    {"性别", 50},
                    {"手机号", 90},
                    {"就诊医生", 70},
                    {"就诊次数", 70},
                    {"消费金额", 80}});
    StartList();
}

// On the worker: the range's patients put in order with the first page,
// then each page's figures; the count from that order.
CListReport::Fill::Reader CCollectNewPatient::ReadList(bool countOnly, const QStringList *after, int limit) const
{
    const PFN_BUS_SEND busSend = ModuleBus();
    if (!after && !countOnly) {
        // A new object instead of clearing the old one: a reader still holding the earlier order
        // keeps it alive and unchanged.
        m_order = std::make_shared<NewPatientPages::Order>();
        const QString keys = NewPatientQueries::NewPatientKeys(BuildDateCondition(QStringLiteral("p.start_patient"), 1),
                                                               BuildDoctorCondition(QStringLiteral("p.first_doctor")));
        return [busSend, keys, limit, order = m_order] {
            // Without the order there is nothing to page over, so a failed read ends in a default
            // page before figures are asked for.
            if (!NewPatientPages::ReadOrder(busSend, keys, *order))
                return Fill::Page{};
            return NewPatientPages::ReadPage(busSend, *order, nullptr, limit);
        };
    }
    const std::shared_ptr<const NewPatientPages::Order> order = m_order;
    if (countOnly)
        return [order] { return Fill::Page{true, NewPatientPages::RowCount(*order), {}}; };
    return [busSend, order, row = *after, limit] { return NewPatientPages::ReadPage(busSend, *order, &row, limit); };
}

void CCollectNewPatient::WriteListRow(const QStringList &row, int gridRow)
{
    if (row[0] != NewPatientPages::kPatientRow) {
        // Only subtotals get the row name; the total's stays empty.
        WriteSummaryRow(gridRow, row[0] == NewPatientPages::kSubtotalRow ? kSubtotalRowName : QString(), row[1]);
        return;
    }
    // Built on the first patient row and shared by all later ones, as the look does not depend on
    // the row.
    static const auto look = [] {
        auto made = std::make_shared<CGridRowLook>();
        made->Cell(kNewPatientAmount).SetFormat(kAmountCellFormat);
        return std::shared_ptr<const CGridRowLook>(made);
    }();
    QStringList names(kNewPatientAmount + 1);
    names[0] = row[NewPatientPages::kIdColumn];
    // Column 0 is the kind, so columns 1 to 9 become cells 0 to 8; cell 6 is thus column 7, the
    // doctor's id, which is replaced by the name.
    QStringList cells = row.mid(1, kNewPatientAmount + 1);
    cells[6] = WorkerName(cells[6]);
    Grid()->SetPackedRow(gridRow, cells, names, look);
}

void CCollectNewPatient::WriteSummaryRow(int row, const QString &name, const QString &text)
{
    CGridCtrl *grid = Grid();
    grid->SetCellName(row, 0, name);
    grid->SetCellCombine(row, 0, 0, kNewPatientAmount);
    grid->SetItemFormat(row, 0, kAmountCellFormat);
    grid->SetItemText(row, 0, text);
}
