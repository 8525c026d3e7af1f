/*
 * Builds a bare dialog that has a window title and no controls.
 */
#include "cdlg_statistic_patlog.h"

CDlg_Statistic_Patlog::CDlg_Statistic_Patlog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("医生工作情况统计"));
}
