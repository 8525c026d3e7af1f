/*
 * Builds a form of check boxes and line edits and carries their values to and from the shared
 * PictureSettings copy. Load fills the controls and clears the modified mark, and later edits set
 * it again through the signals connected in the constructor. OnApply gathers the controls into a
 * copy, shares it if it differs from the current one and only then writes it to the configuration.
 */
#include "cconfigpage.h"

#include "picturesettings.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

CConfigPage::CConfigPage(QWidget *parent)
    : CSettingsPage(parent)
    , m_autoJpg(new QCheckBox(QStringLiteral("保存图片时，BMP图片自动转存为JPG图片"), this))
    , m_printTitle(new QLineEdit(this))
    , m_printEnd(new QLineEdit(this))
    , m_addInfo(new QCheckBox(QStringLiteral("弹出诊断和资料填写窗口"), this))
    , m_autoPath(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("影像管理"));
    auto *print = new QGroupBox(QStringLiteral("影像打印"), this);
    auto *printForm = new QFormLayout(print);
    printForm->addRow(QStringLiteral("标题行"), m_printTitle);
    printForm->addRow(QStringLiteral("结尾行"), m_printEnd);
    printForm->addRow(m_addInfo);
    auto *pathForm = new QFormLayout;
    pathForm->addRow(QStringLiteral("图像自动探测路径"), m_autoPath);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_autoJpg);
    layout->addWidget(print);
    layout->addLayout(pathForm);
    layout->addStretch();
    for (QCheckBox *box : {m_autoJpg, m_addInfo})
        connect(box, &QCheckBox::toggled, this, [this] { SetModified(); });
    // textEdited reports typing only, so the setText calls in Load leave the modified mark alone.
    for (QLineEdit *edit : {m_printTitle, m_printEnd, m_autoPath})
        connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(); });
}

void CConfigPage::Load()
{
    const PictureSettings settings = PictureSettings::Current();
    m_autoJpg->setChecked(settings.autoJpg);
    m_printTitle->setText(settings.printTitle);
    m_printEnd->setText(settings.printEnd);
    m_addInfo->setChecked(settings.addInfo);
    m_autoPath->setText(settings.autoPath);
    // Has to come last, since the setChecked calls above emit toggled when a box changes and so
    // mark the page modified.
    SetModified(false);
}

bool CConfigPage::OnApply()
{
    // Starting from the current copy keeps bShowOuter, which has no control on this page.
    PictureSettings settings = PictureSettings::Current();
    const PictureSettings before = settings;
    settings.autoJpg = m_autoJpg->isChecked();
    settings.printTitle = m_printTitle->text();
    settings.printEnd = m_printEnd->text();
    settings.addInfo = m_addInfo->isChecked();
    settings.autoPath = m_autoPath->text();
    if (settings == before)
        return true;
    PictureSettings::SetCurrent(settings);
    SetModified(false);
    // A file that cannot be written keeps the new values for this run.
    settings.Write();
    return true;
}
