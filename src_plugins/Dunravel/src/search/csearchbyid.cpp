// See csearchbyid.h.
#include "csearchbyid.h"

#include "labcatalogue.h"
#include "labsearchgrid.h"
#include "labsearchstore.h"

#include "gridctrl.h"
#include "listdate.h"
#include "workername.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Fills the search window's grid with one page of orders found by a piece of the lab's order
// number. Run clears the grid, asks the bus for the staff scope, reads the page through
// LabSearchStore, then writes rows and footer through LabSearchGrid. The captions here must line
// up with the texts Run builds: column 0 is the check box, so the first text goes to column 1.
const ListGridColumn kSearchByIdColumns[] = {{"", 30},       {"加工单号", 90}, {"患者", 70}, {"订单类型", 70},
                                             {"修复体", 70}, {"加工厂", 80},   {"医生", 70}, {"送件日", 70}};

} // namespace

CSearchByID::CSearchByID(PFN_BUS_SEND busSend, QWidget *parent)
    : CSearchWindowPage(parent)
    , m_busSend(busSend)
    , m_number(new QLineEdit(this))
{
    setWindowFlags(Qt::Widget);
    // The module holds this page in a unique_ptr, so closing it must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_number->setObjectName(QStringLiteral("1100"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请输入加工所单号（加工所提供的加工单号）"), this));
    layout->addWidget(m_number);
    layout->addStretch();
}

void CSearchByID::Run(int32_t &pageNumber)
{
    // Prepared before the text is checked, so an empty number leaves only the header and not the
    // last result.
    CGridCtrl *grid = LabSearchGrid::Prepare(m_busSend, kSearchByIdColumns);
    const QString text = m_number->text();
    if (!grid || text.isEmpty())
        return;
    QString scope;
    BusSend<PM_STAFF_GET_SCOPE_CONDITION>(m_busSend, "doctor", &scope);
    QList<LabSearchOrder> orders;
    if (!LabSearchStore::ByNumber(m_busSend, text, scope, pageNumber, orders))
        return;
    const int rows = int(orders.size());
    LabSearchGrid::SetResultRows(grid, rows, pageNumber);
    for (int row = 1; row <= rows; ++row) {
        // Row 0 is the header, so orders[0] goes to row 1.
        const LabSearchOrder &order = orders[row - 1];
        LabSearchGrid::PutPatient(grid, row, order.patient);
        const QString texts[] = {order.shownNumber,
                                 order.patName,
                                 LabCatalogue::GetTaskTermName(order.category, 0),
                                 LabCatalogue::GetTaskTermName(order.type, 1),
                                 LabCatalogue::GetLabName(order.plant),
                                 GetWorkerName(m_busSend, order.doctor),
                                 ListDate(order.dateSend)};
        for (int col = 1; col <= int(std::size(texts)); ++col)
            grid->SetItemText(row, col, texts[col - 1]);
    }
    LabSearchGrid::PutFooter(grid, rows, QStringLiteral("合 计"));
}
