/*
 * Keeps a check box in step with one stored parameter over the bus: Load sets the box from the
 * stored text, a click marks the page modified, and OnApply compares the box with a fresh read
 * before writing.
 */
#include "configpage.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace {
const char kChainMode[] = "IsChainMode";
} // namespace

CConfigPage::CConfigPage(PFN_BUS_SEND busSend, QWidget *parent)
    : CSettingsPage(parent), m_busSend(busSend), m_chainMode(new QCheckBox(QString::fromUtf8("开启连锁模式"), this))
{
    setWindowTitle(QString::fromUtf8("其他"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_chainMode);
    layout->addStretch();
    // clicked is emitted for the user's clicks, not for setChecked, so Load does not mark the page
    // modified.
    connect(m_chainMode, &QCheckBox::clicked, this, [this] { SetModified(); });
}

int CConfigPage::StoredChainMode() const
{
    QString value;
    BusSend<PM_SETTING_GET>(m_busSend, kChainMode, &value);
    return value.toInt();   // empty or not a number: 0
}

void CConfigPage::Load()
{
    m_chainMode->setChecked(StoredChainMode() != 0);
    SetModified(false);
}

bool CConfigPage::OnApply()
{
    const int checked = m_chainMode->isChecked() ? 1 : 0;
    // With nothing stored and the box clear, both sides are 0 and no row is created.
    if (StoredChainMode() != checked) {
        const QByteArray value = QByteArray::number(checked);
        BusSend<PM_SETTING_SET>(m_busSend, kChainMode, value.constData());
    }
    SetModified(false);
    return true;
}
