/*
 * Sets up the workplace search by handing CSearchTextPage its label, columns and the ByWorkUnit
 * query. The input is named "workUnit" while the result column reads the field "work_unit"; the
 * two names are independent.
 */
#include "csearchbyworkunit.h"

#include "patientsearchqueries.h"

namespace {

const CSearchPage::Column kWorkUnitColumns[] = {
    {"病历号", 60, nullptr, CSearchPage::Show::Number},
    {"姓名", 60, "name", CSearchPage::Show::Text},
    {"初诊日期", 80, "first_date", CSearchPage::Show::Date},
    {"工作单位", 200, "work_unit", CSearchPage::Show::Text},
    {"联系电话", 100, "phone", CSearchPage::Show::Masked},
    {"手机", 100, "mobile", CSearchPage::Show::Masked},
    {"初诊医生", 100, "first_doctor", CSearchPage::Show::Doctor},
};

} // namespace

CSearchByWorkUnit::CSearchByWorkUnit(QWidget *parent)
    : CSearchTextPage(QStringLiteral("工作单位："), QStringLiteral("workUnit"), kWorkUnitColumns, &PatientSearchQueries::ByWorkUnit, parent)
{
}
