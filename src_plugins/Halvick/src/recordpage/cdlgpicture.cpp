/*
 * Shows the three pictures of a record side by side, each slot with a box, a chooser button and a
 * remove button. All clicks go to m_slots, which changes only its own ids and boxes. Accept and
 * reject just close the dialog, so the caller reads m_slots.id afterwards.
 */
#include "cdlgpicture.h"

#include "cpicviewctrl.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>

CDlgPicture::CDlgPicture(const QString &image1, const QString &image2, const QString &image3, QWidget *parent)
    : QDialog(parent)
{
    m_slots.id[0] = image1;
    m_slots.id[1] = image2;
    m_slots.id[2] = image3;
    setWindowTitle(QStringLiteral("病历图像"));
    auto *grid = new QGridLayout(this);
    for (int slot = 0; slot < 3; ++slot) {
        CPicViewCtrl *box = m_slots.box[slot] = new CPicViewCtrl(this);
        box->setMinimumSize(200, 150);
        auto *choose = new QPushButton(QStringLiteral("图像%1").arg(slot + 1), this);
        auto *remove = new QPushButton(QStringLiteral("╳"), this);
        remove->setObjectName(QStringLiteral("remove%1").arg(slot + 1));
        grid->addWidget(box, 0, slot * 2, 1, 2);
        grid->addWidget(choose, 1, slot * 2);
        grid->addWidget(remove, 1, slot * 2 + 1);
        // slot is captured by value, since the loop variable is gone when a click comes.
        connect(choose, &QPushButton::clicked, this, [this, slot] { m_slots.Choose(slot); });
        connect(box, &CPicViewCtrl::doubleClicked, this, [this, slot] { m_slots.Choose(slot); });
        connect(remove, &QPushButton::clicked, this, [this, slot] { m_slots.Remove(slot); });
        // Load reads id[slot] and fills box[slot], so both have to be set before it.
        m_slots.Load(slot);
    }
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 2, 0, 1, 6);
}
