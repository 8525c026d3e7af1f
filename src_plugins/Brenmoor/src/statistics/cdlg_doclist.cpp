/*
 * Builds the whole list once, in the constructor: a row with zeros for each active doctor, then
 * the day's figures laid over it by FillCounts, which matches doctors by staff id. Choose copies
 * the name from the focused row and accepts the dialog. Pick wraps all this in one modal call and
 * hands the name out only when the dialog was accepted.
 */
#include "cdlg_doclist.h"

#include "patientbus.h"
#include "statisticsdata.h"

#include "gridctrl.h"
#include "gridmgr.h"
#include "listgrid.h"
#include "recordsetlease.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// FillCounts writes a figure into column 1 plus its DoctorDayCount value, so these columns and
// that enum must keep the same order.
const ListGridColumn kDocListColumns[] = {{"医生", 60}, {"正在治疗人数", 100}, {"今日总人数", 100}, {"最后完成时间", 140}};

} // namespace

CDlg_DocList::CDlg_DocList(QWidget *parent)
    : QDialog(parent)
    , m_gridMgr(std::make_unique<CGridMgr>())
    , m_grid(new CGridCtrl)
{
    setWindowTitle(QStringLiteral("医生工作情况"));
    auto *choose = new QPushButton(QStringLiteral("选择医生"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    choose->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(choose);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);
    resize(470, 420);
    ListGrid::Setup(m_grid, m_gridMgr.get(), kDocListColumns);
    m_grid->SetHeaderSort(true);

    WORKER_LIST doctors;
    BusSend<PM_STAFF_LIST_ACTIVE>(PatientBus(), WORKER_SORT_DOCTOR, &doctors);
    for (const WORKER_ITEM &doctor : doctors) {
        const int row = m_grid->InsertRow(QString());
        m_grid->SetItemText(row, 0, doctor.name);
        // The staff id is kept as the name of the cell, and FillCounts finds the row by it; the
        // visible name is not used for matching.
        m_grid->SetCellName(row, 0, doctor.id);
        // The zeros stay for doctors the queries do not return; the last finish time stays empty.
        m_grid->SetItemText(row, 1, QStringLiteral("0"));
        m_grid->SetItemText(row, 2, QStringLiteral("0"));
    }
    FillCounts();
    m_grid->Refresh();

    connect(choose, &QPushButton::clicked, this, &CDlg_DocList::Choose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        if (nm.code == NM_DBLCLK)
            Choose();
    });
}

// Defined here because the header only declares CGridMgr, and unique_ptr needs the complete type
// to delete it.
CDlg_DocList::~CDlg_DocList() = default;

// Each doctor's row found through a map; doctors not listed are left out.
void CDlg_DocList::FillCounts()
{
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return;
    QHash<QString, int> rows;
    // Row 0 is the header and is left out. If an id appeared twice, the upper row would win, as it
    // is inserted last.
    for (int row = m_grid->GetRowCount() - 1; row > 0; --row)
        rows.insert(m_grid->GetCellName(row, 0), row);
    const QDate today = HostNow(PatientBus()).date();
    using StatisticsData::DoctorDayCount;
    for (const DoctorDayCount count : {DoctorDayCount::InTreatment, DoctorDayCount::All, DoctorDayCount::LastFinish}) {
        // The three queries share one recordset, so each result is read to its end before the next
        // query replaces it. Without a result the column keeps its initial texts.
        if (StatisticsData::DoctorsDay(rs, count, today) <= 0)
            continue;
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const auto at = rows.constFind(Field(rs, "doctor"));
            if (at != rows.constEnd())
                m_grid->SetItemText(*at, 1 + int(count), Field(rs, "numb"));
        }
    }
}

void CDlg_DocList::Choose()
{
    const int row = m_grid->FocusRow();
    // Without a focused doctor row the dialog stays open.
    if (row <= 0)
        return;
    doctorName = m_grid->GetItemText(row, 0);
    accept();
}

bool CDlg_DocList::Pick(QWidget *parent, QString *name)
{
    CDlg_DocList dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *name = dialog.doctorName;
    return true;
}
