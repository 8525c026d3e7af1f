/*
 * Builds a dialog that takes its title on construction.
 */
#include "cdlg_friend.h"

CDlg_Friend::CDlg_Friend(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("亲友关系"));
}
