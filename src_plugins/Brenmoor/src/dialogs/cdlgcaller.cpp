/*
 * Creates a dialog with nothing in it but its title.
 */
#include "cdlgcaller.h"

CDlgCaller::CDlgCaller(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("来电显示查询"));
}
