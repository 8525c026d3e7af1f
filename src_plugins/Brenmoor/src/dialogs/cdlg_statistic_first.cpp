/*
 * Sets the dialog's title and passes the parent to QDialog.
 */
#include "cdlg_statistic_first.h"

CDlg_Statistic_First::CDlg_Statistic_First(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("初诊点诊、流失分析"));
}
