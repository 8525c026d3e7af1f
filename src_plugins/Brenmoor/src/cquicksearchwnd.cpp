/*
 * Hosts the search edit without margins and assigns it the records of the shared QuickBuffer; the
 * filter aim passes straight to the edit.
 */
#include "cquicksearchwnd.h"

#include "bufferfunctions.h"

#include "pindlow.h"

#include <QHBoxLayout>

CQuickSearchWnd::CQuickSearchWnd(QWidget *parent)
    : QWidget(parent)
    , m_search(new CPindlow(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_search);
    m_search->Assign(QuickBuffer.records);
}

void CQuickSearchWnd::SetFilterAim(const QString &aim)
{
    m_search->SetFilterAim(aim);
}
