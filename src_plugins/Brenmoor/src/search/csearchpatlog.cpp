/*
 * Lists registrations by date range, doctor and purpose of visit, one screen at a time, with their
 * waiting and treatment times. Rows are registrations, not patients, so a patient can appear more
 * than once. FillLists loads both boxes; Query reads them and hands the statement to FillScreen.
 */
#include "csearchpatlog.h"

#include "patienthelpers.h"
#include "patientsearchqueries.h"

#include <QComboBox>
#include <QDateEdit>

namespace {

constexpr int kVisitAimTerms = 9;

// The first two columns name no field: their texts are looked up from the row's patient id.
const CSearchPage::Column kPatlogColumns[] = {
    {"病历号", 60, nullptr, CSearchPage::Show::Number},
    {"姓名", 60, nullptr, CSearchPage::Show::PatientName},
    {"医生", 55, "doctor", CSearchPage::Show::Doctor},
    {"就诊目的", 70, "aim", CSearchPage::Show::Text},
    {"希望医生", 60, "favorit", CSearchPage::Show::Doctor},
    {"初/复诊", 55, "bOrigin", CSearchPage::Show::Origin},
    {"挂号时间", 75, "start_patient", CSearchPage::Show::Text},
    {"接诊时间", 75, "start_doctor", CSearchPage::Show::Text},
    {"完成时间", 75, "end_doctor", CSearchPage::Show::Text},
    {"等待耗时", 60, "time_wait", CSearchPage::Show::Hours},
    {"治疗耗时", 60, "time_cure", CSearchPage::Show::Hours},
};

// Registrations is given days with dashes, unlike the searches that use DateText, so the two
// formats must not be exchanged.
QString DayText(const QDateEdit *edit)
{
    return edit->date().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

CSearchPatlog::CSearchPatlog(QWidget *parent)
    : CSearchPage(parent)
{
    AddRange();
    m_doctor = AddBox(QStringLiteral("医生"), QStringLiteral("doctor"));
    m_aim = AddBox(QStringLiteral("就诊目的"), QStringLiteral("aim"));
    FillLists();
}

void CSearchPatlog::Query(int *page)
{
    // Stops before the grid is cleared, so the earlier result remains.
    if (!RangeValid() || m_doctor->currentIndex() < 0)
        return;
    CGridCtrl *grid = SetUpGrid(kPatlogColumns);
    if (!grid)
        return;
    const QString doctor = m_doctor->currentData().toString();
    // The purpose is filtered by its name; "全部" or no selection gives an empty text.
    const QString aim = m_aim->currentIndex() > 0 ? m_aim->currentText() : QString();
    const QString from = DayText(m_from);
    const QString to = DayText(m_to);
    const QString own = GetOwnPatientFilter();
    const int offset = *page * PatientSearchQueries::kScreenRows;
    // The last argument names "patient" as the id field, because the patient's id, not the
    // registration's, must reach the check box and the number and name lookups.
    FillScreen(grid, kPatlogColumns, [&](IDbRecordset *rs) {
        return PatientSearchQueries::Registrations(rs, doctor, aim, from, to, own, offset);
    }, page, "patient");
}

// Reloading clears both boxes and sets them back to "全部", so earlier choices are lost.
void CSearchPatlog::FillLists()
{
    FillDoctorBox(m_doctor);
    FillTermBox(m_aim, kVisitAimTerms);
}
