/*
 * Offers a comparison operator and a bound, preset to "< 0" so that an unchanged search finds
 * patients who owe money, and hands both to the base page as filters.
 */
#include "cdlgsearchbalance.h"

#include <QComboBox>
#include <QLineEdit>

CDlgSearchBalance::CDlgSearchBalance(PFN_BUS_SEND busSend, QWidget *parent)
    : CChargeSearchGridPage(busSend, ChargeSearchQueries::Page::Balance, parent)
    , m_operator(AddBox("累积余额", QStringLiteral("1078")))
    , m_value(AddEdit(nullptr, QStringLiteral("1108")))
{
    AddLabel("提示：累积余额 < 0，即查询欠费患者");
    for (const char *op : {"<", "<=", ">", ">="})
        m_operator->addItem(QString::fromLatin1(op));
    m_operator->setCurrentIndex(0);
    m_value->setText(QStringLiteral("0"));
}

bool CDlgSearchBalance::ReadFilters(ChargeSearchQueries::Filters &filters)
{
    // With nothing selected the operator goes out empty rather than as leftover text.
    filters.op = m_operator->currentIndex() < 0 ? QString() : m_operator->currentText();
    filters.value = m_value->text();
    return true;
}
