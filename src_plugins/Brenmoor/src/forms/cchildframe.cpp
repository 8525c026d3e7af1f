/*
 * Stacks two forms in a splitter that becomes the window's widget. The order of the addWidget
 * calls fixes the indexes 0 and 1 that the accessors look up.
 */
#include "cchildframe.h"

#include "cformcheck.h"
#include "ckvbasicinfoform.h"

#include <QSplitter>

CChildFrame::CChildFrame(QWidget *parent)
    : QMdiSubWindow(parent)
    , m_splitter(new QSplitter(Qt::Vertical))
{
    m_splitter->addWidget(new CKvBasicInfoForm);
    m_splitter->addWidget(new CFormCheck);
    m_splitter->setChildrenCollapsible(false);
    // Extra height goes to index 1, the examination.
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({kUpperHeight, kUpperHeight});
    setWidget(m_splitter);
}

CKvBasicInfoForm *CChildFrame::BasicInfo() const
{
    return qobject_cast<CKvBasicInfoForm *>(m_splitter->widget(0));
}

CFormCheck *CChildFrame::Check() const
{
    return qobject_cast<CFormCheck *>(m_splitter->widget(1));
}
