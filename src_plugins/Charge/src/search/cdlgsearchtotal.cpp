/*
 * Builds a form of two amount bounds and passes them on as typed; the statement parses them.
 */
#include "cdlgsearchtotal.h"

#include <QLineEdit>

// m_low is declared before m_high, so its edit is added to the form first.
CDlgSearchTotal::CDlgSearchTotal(PFN_BUS_SEND busSend, QWidget *parent)
    : CChargeSearchGridPage(busSend, ChargeSearchQueries::Page::Total, parent)
    , m_low(AddEdit("患者实收总额在", QStringLiteral("1095")))
    , m_high(AddEdit("到", QStringLiteral("1096")))
{
    AddLabel("之间");
    for (QLineEdit *edit : {m_low, m_high})
        edit->setAlignment(Qt::AlignRight);
    m_low->setText(QStringLiteral("0"));
    m_high->setText(QStringLiteral("1000"));
}

bool CDlgSearchTotal::ReadFilters(ChargeSearchQueries::Filters &filters)
{
    filters.low = m_low->text();
    filters.high = m_high->text();
    return true;
}
