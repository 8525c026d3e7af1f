// See csearchbytime.h.
#include "csearchbytime.h"

#include "labcatalogue.h"
#include "labsearchgrid.h"
#include "labsearchstore.h"

#include "asktext.h"
#include "checkright.h"
#include "formatamount.h"
#include "gridctrl.h"
#include "listdate.h"
#include "workername.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// Lists one page of the orders sent between two dates for the chosen doctor, with fees masked for
// users without the fee right. FillDoctors must have run and a doctor must be chosen before Run
// reads anything; the doctor's id travels from the combo box's item data into the query. Run
// prepares the grid, asks for right and scope, reads the page, sizes the grid, then fills rows and
// footer. The right's number is also in the module's table of rights, and the two must stay equal.
constexpr int kSearchRightFee = 947;

const ListGridColumn kSearchByTimeColumns[] = {
    {"", 30},      {"加工单", 70}, {"病历号", 70}, {"姓名", 70},   {"修复体类型", 90}, {"医生", 70},        {"送件日", 80},
    {"试戴日", 80}, {"完成日", 80}, {"加工所", 80}, {"比色", 80},   {"加工费", 80},     {"加工所单号", 100}, {"备注", 100}};

} // namespace

CSearchByTime::CSearchByTime(PFN_BUS_SEND busSend, QWidget *parent)
    : CSearchWindowPage(parent)
    , m_busSend(busSend)
    , m_from(new QDateEdit(QDate::currentDate(), this))
    , m_to(new QDateEdit(QDate::currentDate(), this))
    , m_doctors(new QComboBox(this))
{
    setWindowFlags(Qt::Widget);
    m_from->setObjectName(QStringLiteral("2003"));
    m_to->setObjectName(QStringLiteral("2004"));
    m_doctors->setObjectName(QStringLiteral("1105"));
    auto *layout = new QHBoxLayout(this);
    // The third caption only closes the phrase and has no field, hence the null pointer.
    const std::pair<const char *, QWidget *> parts[] = {
        {"送件日在", m_from}, {"到", m_to}, {"之间", nullptr}, {"负责人", m_doctors}};
    for (const auto &[caption, field] : parts) {
        layout->addWidget(new QLabel(QString::fromUtf8(caption), this));
        if (field)
            layout->addWidget(field);
    }
    for (QDateEdit *date : {m_from, m_to}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    FillDoctors();
}

void CSearchByTime::FillDoctors()
{
    m_doctors->clear();
    m_workers.clear();
    BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, WORKER_SORT_DOCTOR, &m_workers);
    for (const WORKER_ITEM &worker : m_workers)
        m_doctors->addItem(worker.name, worker.id);
    // Adding the first item to an empty combo box selects it, so the choice is cleared last.
    m_doctors->setCurrentIndex(-1);
}

void CSearchByTime::Run(int32_t &pageNumber)
{
    CGridCtrl *grid = LabSearchGrid::Prepare(m_busSend, kSearchByTimeColumns);
    // Without a choice the header stays alone and pageNumber is untouched.
    if (!grid || m_doctors->currentIndex() < 0)
        return;
    const bool showFees = CheckRight(m_busSend, kSearchRightFee, false);
    QString scope;
    BusSend<PM_STAFF_GET_SCOPE_CONDITION>(m_busSend, "doctor", &scope);
    QList<LabSearchOrder> orders;
    if (!LabSearchStore::BySendDate(m_busSend, m_from->date(), m_to->date(), m_doctors->currentData().toString(), scope,
                                    pageNumber, orders))
        return;
    const int rows = int(orders.size());
    LabSearchGrid::SetResultRows(grid, rows, pageNumber);
    // Sums the orders of this page alone, at most 100, not the whole date range.
    double fees = 0;
    for (int row = 1; row <= rows; ++row) {
        const LabSearchOrder &order = orders[row - 1];
        LabSearchGrid::PutPatient(grid, row, order.patient);
        const double fee = order.cost;
        // Without the right the sum stays 0, so the footer shows 0.00 and does not give away what
        // the rows mask.
        if (showFees)
            fees += fee;
        // The 13 texts follow the captions after the check box: texts[0] goes to column 1,
        // texts[12] to column 13.
        const QString texts[] = {order.shownNumber,
                                 AskText<PM_PATIENT_GET_NUMBER>(m_busSend, order.patient),
                                 AskText<PM_PATIENT_GET_NAME>(m_busSend, order.patient),
                                 LabCatalogue::GetTaskTermName(order.type, 1),
                                 GetWorkerName(m_busSend, order.doctor),
                                 ListDate(order.dateSend),
                                 ListDate(order.dateTry),
                                 ListDate(order.dateFinish),
                                 AskText<PM_ORG_GET_NAME>(m_busSend, order.plant),
                                 order.color,
                                 showFees ? FormatAmount(fee) : QStringLiteral("***"),
                                 order.jgsid,
                                 order.note};
        for (int col = 1; col <= int(std::size(texts)); ++col)
            grid->SetItemText(row, col, texts[col - 1]);
    }
    grid->SetItemText(rows + 1, 5, QString::asprintf("%.2f", fees));
    LabSearchGrid::PutFooter(grid, rows, QStringLiteral("合计"));
}
