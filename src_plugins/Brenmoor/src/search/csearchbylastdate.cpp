/*
 * Lists patients whose last visit lies before or after a chosen day, one screen at a time. Query
 * reads the day and the side, then FillScreen shows the rows and adjusts the page number.
 */
#include "csearchbylastdate.h"

#include "patienthelpers.h"
#include "patientsearchqueries.h"

#include <QComboBox>
#include <QDateEdit>

namespace {

const CSearchPage::Column kLastDateColumns[] = {
    {"病历号", 60, nullptr, CSearchPage::Show::Number},
    {"姓名", 60, "name", CSearchPage::Show::Text},
    {"最后就诊日期", 90, "last_date", CSearchPage::Show::Date},
    {"地址", 140, "address", CSearchPage::Show::Masked},
    {"联系电话", 90, "phone", CSearchPage::Show::Masked},
    {"手机", 80, "mobile", CSearchPage::Show::Masked},
    {"最后就诊医生", 80, "last_doctor", CSearchPage::Show::Doctor},
};

} // namespace

// Members are initialised in the order the class declares them, and AddDate and AddBox take the
// next free form columns, so m_date must stay declared before m_side to stand left of it.
CSearchByLastDate::CSearchByLastDate(QWidget *parent)
    : CSearchPage(parent)
    , m_date(AddDate(QStringLiteral("最后一次就诊日期"), QStringLiteral("lastDate")))
    , m_side(AddBox(QString(), QStringLiteral("side")))
{
    m_date->setDate(QDate::currentDate());
    m_side->addItems({QStringLiteral("之前"), QStringLiteral("之后")});
    m_side->setCurrentIndex(0);
}

void CSearchByLastDate::Query(int *page)
{
    CGridCtrl *grid = SetUpGrid(kLastDateColumns);
    if (!grid)
        return;
    // Tied to the item order set in the constructor: index 0 is "之前". No selection (-1) also
    // counts as before.
    const bool before = m_side->currentIndex() <= 0;
    const QString date = DateText(m_date);
    const QString own = GetOwnPatientFilter();
    const int offset = *page * PatientSearchQueries::kScreenRows;
    FillScreen(grid, kLastDateColumns, [&](IDbRecordset *rs) {
        return PatientSearchQueries::ByLastDate(rs, before, date, own, offset);
    }, page);
}
