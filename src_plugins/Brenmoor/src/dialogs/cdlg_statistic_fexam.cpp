/*
 * Titles the dialog and attaches it to the given parent.
 */
#include "cdlg_statistic_fexam.h"

CDlg_Statistic_FExam::CDlg_Statistic_FExam(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("首诊检查统计"));
}
