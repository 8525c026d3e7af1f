/*
 * Either constructor gives the dialog the same window title and the given parent.
 */
#include "cdlgfirstexam.h"

CDlgFirstExam::CDlgFirstExam(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("首诊检查"));
}

CDlgFirstExam::CDlgFirstExam(const QString &, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("首诊检查"));
}
