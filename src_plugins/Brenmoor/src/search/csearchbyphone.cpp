/*
 * Sets up the phone search by handing CSearchTextPage its label, columns and the ByPhone query.
 * Both phone columns and the address are masked in the result for users without the phone right.
 */
#include "csearchbyphone.h"

#include "patientsearchqueries.h"

namespace {

const CSearchPage::Column kPhoneColumns[] = {
    {"病历号", 60, nullptr, CSearchPage::Show::Number},
    {"姓名", 60, "name", CSearchPage::Show::Text},
    {"联系电话", 170, "phone", CSearchPage::Show::Masked},
    {"手机", 100, "mobile", CSearchPage::Show::Masked},
    {"地址", 200, "address", CSearchPage::Show::Masked},
    {"初诊医生", 100, "first_doctor", CSearchPage::Show::Doctor},
};

} // namespace

CSearchByPhone::CSearchByPhone(QWidget *parent)
    : CSearchTextPage(QStringLiteral("联系电话："), QStringLiteral("phone"), kPhoneColumns, &PatientSearchQueries::ByPhone, parent)
{
}
