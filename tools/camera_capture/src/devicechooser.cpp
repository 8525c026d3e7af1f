/*
 * Fills a list from the devices it is given and lets the user accept one by button or
 * double-click. Each row carries the bare device name as UserRole data beside the visible text,
 * and both reading and setting the choice go by that data, so the caller gets back the name and
 * not the label.
 */
#include "devicechooser.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CDeviceChooser::CDeviceChooser(const QList<CaptureDevice> &devices, QWidget *parent)
    : QDialog(parent), m_list(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("选择图像设备"));
    for (const CaptureDevice &device : devices) {
        auto *item = new QListWidgetItem(QStringLiteral("%1  %2").arg(device.name, device.description), m_list);
        item->setData(Qt::UserRole, device.name);
    }
    // Preselecting the first row lets the user accept at once; an empty list has no current row,
    // and its accept button is disabled.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setEnabled(m_list->count() > 0);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

QString CDeviceChooser::ChosenName() const
{
    const QListWidgetItem *item = m_list->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

bool CDeviceChooser::Select(const QString &name)
{
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->data(Qt::UserRole).toString() == name) {
            m_list->setCurrentRow(row);
            return true;
        }
    }
    return false;
}
