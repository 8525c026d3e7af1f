/*
 * Keeps the patients as grid rows below a header in row 0, so data rows start at 1. AddRow writes
 * into the columns Setup lays out, so Setup must run first; FindRow and PatientId then reach a row
 * by its hidden id and never by the shown number.
 */
#include "cpatientlist.h"

#include "patientbus.h"
#include "worklistgrid.h"

#include "gridcellcheck.h"
#include "gridctrl.h"
#include "workername.h"

CPatientList::CPatientList(CGridCtrl *grid)
    : m_grid(grid)
{
}

void CPatientList::Setup()
{
    SetupListColumns(m_grid,
                     {{"", 26}, {"病历号", 65}, {"姓名", 50}, {"日期", 65}, {"初诊医生", 65}, {"复诊医生", 65},
                      {"备注", 68}},
                     22, true);
}

int CPatientList::AddRow(const PATIENT_LIST_ROW &row)
{
    const int at = m_grid->InsertRow(QString());
    if (at < 0)
        return at;
    const PFN_BUS_SEND bus = PatientBus();
    m_grid->SetCellType<CGridCellCheck>(at, 0);
    m_grid->SetItemText(at, 1, row.str1);
    m_grid->SetCellName(at, 1, row.id);
    m_grid->SetItemText(at, 2, row.name);
    m_grid->SetItemText(at, 3, row.firstDate);
    m_grid->SetItemText(at, 4, GetWorkerName(bus, row.firstDoctor));
    m_grid->SetItemText(at, 5, GetWorkerName(bus, row.lastDoctor));
    m_grid->SetItemText(at, 6, row.note);
    return at;
}

int CPatientList::FindRow(const QString &id) const
{
    return FindNamedRow(m_grid, 1, id);
}

QString CPatientList::PatientId(int row) const
{
    return m_grid->GetCellName(row, 1);
}

bool CPatientList::IsMarked(int row) const
{
    // A row whose first cell is no check cell yields null here and counts as unmarked.
    const auto *check = m_grid->GetCellAs<CGridCellCheck>(row, 0);
    return check && (check->GetCheck() || check->IsSelected());
}

void CPatientList::Clear()
{
    // One row remains because row 0 is the header.
    m_grid->SetRowCount(1);
}
