/*
 * Builds a small dialog that shows the program's version and one button to close it; the parent
 * tree of Qt owns the widgets.
 */
#include "aboutdlg.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVersionNumber>

CAboutDlg::CAboutDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("关于 "));
    auto *layout = new QVBoxLayout(this);
    // A version such as 2.7.3 shows as 2.7, and an unset version as 0.0.
    const QVersionNumber version = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    layout->addWidget(new QLabel(QStringLiteral("Sorvandt %1.%2 版").arg(version.majorVersion()).arg(version.minorVersion()),
                                 this));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}
