/*
 * Titles the dialog, whose lifetime follows the parent it is given.
 */
#include "cdlgwechat.h"

CDlgWeChat::CDlgWeChat(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("微信号"));
}
