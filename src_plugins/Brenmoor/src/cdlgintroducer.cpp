/*
 * Titles the dialog and places it under the given parent.
 */
#include "cdlgintroducer.h"

CDlgIntroducer::CDlgIntroducer(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("查找介绍人"));
}
