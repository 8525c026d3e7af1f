/*
 * Searches patients by first-visit range, category, state and first doctor, one screen at a time.
 * The constructor builds and fills the inputs; Query turns them into filter values, where "全部"
 * becomes an empty text or -1, and leaves the rows and the page step to FillScreen.
 */
#include "csearchbyaimandstate.h"

#include "patienthelpers.h"
#include "patientsearchqueries.h"

#include <QComboBox>

namespace {

constexpr int kPatientCategoryTerms = 43;

const CSearchPage::Column kAimStateColumns[] = {
    {"病历号", 60, nullptr, CSearchPage::Show::Number},
    {"姓名", 60, "name", CSearchPage::Show::Text},
    {"初诊日期", 80, "first_date", CSearchPage::Show::Date},
    {"初诊医生", 65, "first_doctor", CSearchPage::Show::Doctor},
    {"目前状态", 65, "state", CSearchPage::Show::State},
    {"地址", 120, "address", CSearchPage::Show::Masked},
    {"联系电话", 80, "phone", CSearchPage::Show::Masked},
    {"手机", 80, "mobile", CSearchPage::Show::Masked},
};

} // namespace

CSearchByAimAndState::CSearchByAimAndState(QWidget *parent)
    : CSearchPage(parent)
{
    // The order of these calls is the left-to-right order on the form.
    AddRange();
    m_category = AddBox(QStringLiteral("分类"), QStringLiteral("category"));
    m_state = AddBox(QStringLiteral("状态"), QStringLiteral("state"));
    m_doctor = AddBox(QStringLiteral("初诊医生"), QStringLiteral("doctor"));
    // Query derives the state number from the position, so these entries must keep their order.
    m_state->addItems({QStringLiteral("全部"), QStringLiteral("尚未开始"), QStringLiteral("正在治疗"), QStringLiteral("治疗结束")});
    m_state->setCurrentIndex(0);
    FillDoctorBox(m_doctor);
    FillTermBox(m_category, kPatientCategoryTerms);
}

void CSearchByAimAndState::Query(int *page)
{
    CGridCtrl *grid = SetUpGrid(kAimStateColumns);
    if (!grid || m_doctor->currentIndex() < 0)
        return;
    // The category is matched by its name; index 0, "全部", gives an empty filter.
    const QString category = m_category->currentIndex() > 0 ? m_category->currentText() : QString();
    // "全部" at index 0 becomes -1, "尚未开始" 0, "正在治疗" 1 and "治疗结束" 2.
    const int state = m_state->currentIndex() - 1;
    const QString doctor = m_doctor->currentData().toString();
    const QString from = DateText(m_from);
    const QString to = DateText(m_to);
    const QString own = GetOwnPatientFilter();
    // Pages count from 0: with 100 rows a screen, page 2 starts at row offset 200.
    const int offset = *page * PatientSearchQueries::kScreenRows;
    FillScreen(grid, kAimStateColumns, [&](IDbRecordset *rs) {
        return PatientSearchQueries::ByAimAndState(rs, from, to, state, doctor, category, own, offset);
    }, page);
}
