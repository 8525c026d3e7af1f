/*
 * Provides a dialog that shows its title and nothing else.
 */
#include "cdlgpatlog.h"

CDlgPatlog::CDlgPatlog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("挂号记录查询"));
}
