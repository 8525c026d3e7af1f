/*
 * Sets up the address search by handing its label, input name, column table and the ByAddress
 * query to CSearchTextPage. The address column is plain Text here, while both phone columns depend
 * on the phone right.
 */
#include "csearchbyaddress.h"

#include "patientsearchqueries.h"

namespace {

const CSearchPage::Column kAddressColumns[] = {
    {"病历号", 60, nullptr, CSearchPage::Show::Number},
    {"姓名", 60, "name", CSearchPage::Show::Text},
    {"地址", 260, "address", CSearchPage::Show::Text},
    {"联系电话", 100, "phone", CSearchPage::Show::Masked},
    {"手机", 100, "mobile", CSearchPage::Show::Masked},
    {"初诊医生", 100, "first_doctor", CSearchPage::Show::Doctor},
};

} // namespace

CSearchByAddress::CSearchByAddress(QWidget *parent)
    : CSearchTextPage(QStringLiteral("地址："), QStringLiteral("address"), kAddressColumns, &PatientSearchQueries::ByAddress, parent)
{
}
