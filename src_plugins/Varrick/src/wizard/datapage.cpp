/*
 * Sets a page's title and finds the data wizard it belongs to.
 */
#include "datapage.h"

#include "datawizard.h"

CDataPage::CDataPage(int operation, const char *caption, QWidget *parent)
    : QWizardPage(parent), m_operation(operation)
{
    setTitle(QString::fromUtf8(caption));
}

CDataWizard *CDataPage::Wizard() const
{
    // Null until addPage has put the page into a wizard, so page constructors can't use it.
    return qobject_cast<CDataWizard *>(wizard());
}
