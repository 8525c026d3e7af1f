/*
 * Fills a dialog with the log history of one object id while it is being constructed; the list's
 * grid must exist before Show writes to it.
 */
#include "dlgtarget.h"

#include "logtexts.h"

#include "gridctrl.h"

#include <QVBoxLayout>

CDlgTarget::CDlgTarget(PFN_BUS_SEND busSend, const QString &objId, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8(LogText::kHistoryCaption));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(m_list.Create(this));
    resize(840, 420);
    m_list.Show(COperlogQuery(busSend).History(objId));
}
