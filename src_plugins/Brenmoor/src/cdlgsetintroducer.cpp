/*
 * Sets the window title and ties the dialog to its parent.
 */
#include "cdlgsetintroducer.h"

CDlgSetIntroducer::CDlgSetIntroducer(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("设置、修改介绍人"));
}
