/*
 * Offers three radio buttons and stores the choice as a flag value when the user goes on. The
 * stored class, not the button state, is what the category page reads to enable its tables.
 */
#include "pickdbtype.h"

#include "varricktexts.h"

#include "messagebox.h"

#include <QRadioButton>
#include <QVBoxLayout>

CPickDBType::CPickDBType(int operation, QWidget *parent)
    : CDataPage(operation, VarrickText::kPageDBType, parent)
{
    auto *layout = new QVBoxLayout(this);
    m_business = new QRadioButton(QString::fromUtf8(VarrickText::kBusinessData), this);
    m_basic = new QRadioButton(QString::fromUtf8(VarrickText::kBasicData), this);
    m_all = new QRadioButton(QString::fromUtf8(VarrickText::kAllData), this);
    for (QRadioButton *radio : {m_business, m_basic, m_all})
        layout->addWidget(radio);
    layout->addStretch();
}

void CPickDBType::initializePage()
{
    // 0 means all data and has no bit to test, so it is compared first. The initial class 1 ticks
    // the business button.
    QRadioButton *ticked = m_class == 0 ? m_all : (m_class & 1) ? m_business : (m_class & 2) ? m_basic : nullptr;
    if (ticked)
        ticked->setChecked(true);
}

bool CPickDBType::validatePage()
{
    if (m_business->isChecked())
        m_class = 1;
    else if (m_basic->isChecked())
        m_class = 2;
    else if (m_all->isChecked())
        m_class = 0;
    else {
        // With no button ticked, the wizard stays on this page and the stored class is unchanged.
        ShowMessageBox(QString::fromUtf8(VarrickText::kPickAClass), QString());
        return false;
    }
    return true;
}
