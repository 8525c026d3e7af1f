/*
 * Lists patients by first-visit range and first doctor, one screen at a time. Query checks its
 * inputs, heads the grid and lets FillScreen run the query and adjust the page number.
 */
#include "csearchbyfirstdoctor.h"

#include "patienthelpers.h"
#include "patientsearchqueries.h"

#include <QComboBox>

namespace {

const CSearchPage::Column kFirstDoctorColumns[] = {
    {"病历号", 60, nullptr, CSearchPage::Show::Number},
    {"姓名", 60, "name", CSearchPage::Show::Text},
    {"初诊日期", 80, "first_date", CSearchPage::Show::Date},
    {"地址", 200, "address", CSearchPage::Show::Masked},
    {"联系电话", 100, "phone", CSearchPage::Show::Masked},
    {"手机", 100, "mobile", CSearchPage::Show::Masked},
};

} // namespace

CSearchByFirstDoctor::CSearchByFirstDoctor(QWidget *parent)
    : CSearchPage(parent)
{
    AddRange();
    m_doctor = AddBox(QStringLiteral("初诊医生"), QStringLiteral("doctor"));
    FillDoctors();
}

void CSearchByFirstDoctor::Query(int *page)
{
    // Checked before SetUpGrid, so a search that can't run leaves the previous result in the grid.
    if (!RangeValid() || m_doctor->currentIndex() < 0)
        return;
    CGridCtrl *grid = SetUpGrid(kFirstDoctorColumns);
    if (!grid)
        return;
    // The item data is the doctor's id, and empty for "全部".
    const QString doctor = m_doctor->currentData().toString();
    const QString from = DateText(m_from);
    const QString to = DateText(m_to);
    const QString own = GetOwnPatientFilter();
    const int offset = *page * PatientSearchQueries::kScreenRows;
    FillScreen(grid, kFirstDoctorColumns, [&](IDbRecordset *rs) {
        return PatientSearchQueries::ByFirstDoctor(rs, doctor, from, to, own, offset);
    }, page);
}

// Rebuilds the list, which also puts the choice back to "全部".
void CSearchByFirstDoctor::FillDoctors()
{
    FillDoctorBox(m_doctor);
}
