/*
 * Builds a small about box with a version label and a default button that accepts the dialog; Qt's
 * parent ownership deletes the widgets.
 */
#include "aboutdlg.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("关于 Glenwick"));
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Glenwick 1.0 版"), this));
    layout->addWidget(ok, 0, Qt::AlignRight);
}
