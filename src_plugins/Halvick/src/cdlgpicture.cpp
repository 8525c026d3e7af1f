/*
 * Lets the user view and exchange up to three pictures, one per slot. m_image holds the ids and
 * m_box the matching views; Choose and Remove change both for their slot, and Load fetches the
 * file for an id over the bus. Nothing is stored here: the edited ids just stay in m_image.
 */
#include "cdlgpicture.h"

#include "cpicviewctrl.h"
#include "treatmentbus.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>

CDlgPicture::CDlgPicture(const QString &image1, const QString &image2, const QString &image3, QWidget *parent)
    : QDialog(parent)
    , m_image{image1, image2, image3}
{
    setWindowTitle(QStringLiteral("病历图像"));
    auto *grid = new QGridLayout(this);
    for (int slot = 0; slot < 3; ++slot) {
        m_box[slot] = new CPicViewCtrl(this);
        m_box[slot]->setMinimumSize(200, 150);
        auto *choose = new QPushButton(QStringLiteral("图像%1").arg(slot + 1), this);
        auto *remove = new QPushButton(QStringLiteral("╳"), this);
        remove->setObjectName(QStringLiteral("remove%1").arg(slot + 1));
        // Each box spans two columns with its two buttons below: slot 2 takes columns 4 and 5,
        // which makes the six columns the bottom row spans.
        grid->addWidget(m_box[slot], 0, slot * 2, 1, 2);
        grid->addWidget(choose, 1, slot * 2);
        grid->addWidget(remove, 1, slot * 2 + 1);
        // The slot is captured by value, as the loop variable is gone when the button is clicked.
        connect(choose, &QPushButton::clicked, this, [this, slot] { Choose(slot); });
        connect(m_box[slot], &CPicViewCtrl::doubleClicked, this, [this, slot] { Choose(slot); });
        connect(remove, &QPushButton::clicked, this, [this, slot] { Remove(slot); });
        if (!m_image[slot].isEmpty())
            Load(slot);
    }
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 2, 0, 1, 6);
}

// Without a local file the box keeps what it showed.
void CDlgPicture::Load(int slot)
{
    PICTURE_FILES files;
    // The bus gets a raw pointer into these bytes, so they need a name that lives through the
    // call.
    const QByteArray id = m_image[slot].toUtf8();
    BusSend(PM_IMAGE_GET_FILES, reinterpret_cast<intptr_t>(id.constData()), reinterpret_cast<intptr_t>(&files));
    if (!files.imagePath.isEmpty())
        m_box[slot]->LoadFromPath(files.imagePath);
}

// A cancelled chooser leaves the slot as it was.
void CDlgPicture::Choose(int slot)
{
    QString id;
    PICTURE_FILES files;
    BusSend(PM_IMAGE_SELECT, reinterpret_cast<intptr_t>(&id), reinterpret_cast<intptr_t>(&files));
    // An id still empty after the call means nothing was chosen.
    if (id.isEmpty())
        return;
    m_image[slot] = id;
    Load(slot);
}

void CDlgPicture::Remove(int slot)
{
    if (m_image[slot].isEmpty())
        return;
    // Id and view are cleared together, so an accepted dialog returns what was on screen.
    m_image[slot].clear();
    m_box[slot]->Clear();
}
