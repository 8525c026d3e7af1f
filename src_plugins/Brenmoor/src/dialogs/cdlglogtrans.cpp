/*
 * Constructs a titled dialog without any controls or data.
 */
#include "cdlglogtrans.h"

CDlgLogTrans::CDlgLogTrans(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("转诊记录"));
}
