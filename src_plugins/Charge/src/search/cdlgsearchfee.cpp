/*
 * Builds the form for paid amounts within a range of days and hands its bounds on as typed,
 * leaving the statement to reject text that is not a number.
 */
#include "cdlgsearchfee.h"

#include <QLineEdit>

CDlgSearchFee::CDlgSearchFee(PFN_BUS_SEND busSend, QWidget *parent)
    : CChargeSearchGridPage(busSend, ChargeSearchQueries::Page::Fee, parent)
{
    AddLabel("某一次收费单的实收金额");
    m_low = AddEdit("在", QStringLiteral("1095"));
    m_high = AddEdit("到", QStringLiteral("1096"));
    AddLabel("之间");
    AddRange("且时间在", "到");
    AddLabel("之间");
    for (QLineEdit *edit : {m_low, m_high})
        edit->setAlignment(Qt::AlignRight);
    m_low->setText(QStringLiteral("0"));
    m_high->setText(QStringLiteral("1000"));
}

bool CDlgSearchFee::ReadFilters(ChargeSearchQueries::Filters &filters)
{
    if (!RangeValid())
        return false;
    filters.low = m_low->text();
    filters.high = m_high->text();
    // Dashed days, unlike the pages that search by date, because the statement compares them with
    // oper_time.
    filters.from = RangeText(QStringLiteral("yyyy-MM-dd"), false);
    filters.to = RangeText(QStringLiteral("yyyy-MM-dd"), true);
    filters.scope = ChargeSearchQueries::ScopeCondition(m_busSend);
    return true;
}
