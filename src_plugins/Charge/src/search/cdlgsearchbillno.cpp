/*
 * Hands the number as typed to the base page's search, with a scope condition worked out afresh
 * each time the filters are read.
 */
#include "cdlgsearchbillno.h"

#include <QLineEdit>

CDlgSearchBillNo::CDlgSearchBillNo(PFN_BUS_SEND busSend, QWidget *parent)
    : CChargeSearchGridPage(busSend, ChargeSearchQueries::Page::BillNo, parent)
    , m_number(AddEdit("票据号", QStringLiteral("3041")))
{
}

bool CDlgSearchBillNo::ReadFilters(ChargeSearchQueries::Filters &filters)
{
    filters.text = m_number->text();
    filters.scope = ChargeSearchQueries::ScopeCondition(m_busSend);
    return true;
}
