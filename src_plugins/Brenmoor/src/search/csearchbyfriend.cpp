/*
 * Sets up the search by accompanying person, handing CSearchTextPage the label, the columns and
 * the ByFriend query. The person comes from the field "keeper" and is shown in the last column
 * beside the patient's own data.
 */
#include "csearchbyfriend.h"

#include "patientsearchqueries.h"

namespace {

const CSearchPage::Column kFriendColumns[] = {
    {"病历号", 60, nullptr, CSearchPage::Show::Number},
    {"姓名", 60, "name", CSearchPage::Show::Text},
    {"地址", 150, "address", CSearchPage::Show::Masked},
    {"联系电话", 80, "phone", CSearchPage::Show::Masked},
    {"手机", 80, "mobile", CSearchPage::Show::Masked},
    {"初诊医生", 100, "first_doctor", CSearchPage::Show::Doctor},
    {"陪同人", 80, "keeper", CSearchPage::Show::Text},
};

} // namespace

CSearchByFriend::CSearchByFriend(QWidget *parent)
    : CSearchTextPage(QStringLiteral("陪同人："), QStringLiteral("keeper"), kFriendColumns, &PatientSearchQueries::ByFriend, parent)
{
}
