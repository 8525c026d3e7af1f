/*
 * Sets the title of a dialog that holds no controls.
 */
#include "cdlgsearch.h"

CDlgSearch::CDlgSearch(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("患者高级查询"));
}
