/*
 * Makes an empty dialog and gives it a window title.
 */
#include "cdlgpatient.h"

CDlgPatient::CDlgPatient(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("患者信息统计"));
}
