/*
 * Sets up the name search by handing CSearchTextPage its label, columns and the ByName query. The
 * accompanying person or parent is shown beside the name, which helps to tell patients with equal
 * names apart.
 */
#include "csearchbyname.h"

#include "patientsearchqueries.h"

namespace {

const CSearchPage::Column kNameColumns[] = {
    {"病历号", 60, nullptr, CSearchPage::Show::Number},
    {"姓名", 60, "name", CSearchPage::Show::Text},
    {"陪同人或家长", 150, "keeper", CSearchPage::Show::Text},
    {"地址", 200, "address", CSearchPage::Show::Masked},
    {"联系电话", 80, "phone", CSearchPage::Show::Masked},
    {"手机", 80, "mobile", CSearchPage::Show::Masked},
    {"初诊医生", 60, "first_doctor", CSearchPage::Show::Doctor},
};

} // namespace

CSearchByName::CSearchByName(QWidget *parent)
    : CSearchTextPage(QStringLiteral("姓名："), QStringLiteral("name"), kNameColumns, &PatientSearchQueries::ByName, parent)
{
}
