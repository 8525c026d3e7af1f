/*
 * Asks whether to print this visit's record or all of them and leaves the answer in m_nChoice, 0
 * or 1.
 */
#include "cdlg_print.h"

#include <QHBoxLayout>
#include <QPushButton>

CDlg_Print::CDlg_Print(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("打印"));
    auto *layout = new QHBoxLayout(this);
    auto *current = new QPushButton(QStringLiteral("本次病历"), this);
    auto *all = new QPushButton(QStringLiteral("全部病历"), this);
    current->setObjectName(QStringLiteral("current"));
    all->setObjectName(QStringLiteral("all"));
    layout->addWidget(current);
    layout->addWidget(all);
    // Set before accept(), so the choice is there once the dialog ends; dismissing it leaves
    // m_nChoice unchanged.
    connect(current, &QPushButton::clicked, this, [this] {
        m_nChoice = 0;
        accept();
    });
    connect(all, &QPushButton::clicked, this, [this] {
        m_nChoice = 1;
        accept();
    });
}
