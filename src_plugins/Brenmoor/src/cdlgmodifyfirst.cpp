/*
 * Titles the dialog and makes the given parent its owner.
 */
#include "cdlgmodifyfirst.h"

CDlgModifyFirst::CDlgModifyFirst(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("修改初诊医生、日期"));
}
