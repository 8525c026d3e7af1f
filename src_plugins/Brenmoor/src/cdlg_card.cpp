/*
 * Builds a dialog whose constructor sets only its window title.
 */
#include "cdlg_card.h"

CDlg_Card::CDlg_Card(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("请刷磁卡"));
}
