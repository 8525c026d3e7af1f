/*
 * Edits system-wide treatment parameters, which live in the settings module and are reached
 * through GetParameter and SetParameter. The custom name and the default for a finished treatment
 * also have a copy in TreatmentSettings, which Load shows and OnApply updates together with the
 * parameter. The required record type has no such copy here and is read from the parameter at each
 * Load.
 */
#include "cconfigsys.h"

#include "treatmentbus.h"
#include "treatmentsettings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const char kCustomName[] = "CustomName";
const char kTreatOver[] = "TreatOver";
const char kMustType[] = "TreatMustType";

// Only what differs from the stored value is written.
void SetChangedParameter(const char *name, const QString &value)
{
    if (GetParameter(name) != value)
        SetParameter(name, value);
}

} // namespace

CConfigSys::CConfigSys(TreatmentSettings &settings, QWidget *parent)
    : CSettingsPage(parent)
    , m_settings(settings)
    , m_customName(new QLineEdit(this))
    , m_treatOver(new QCheckBox(QStringLiteral("填写病历时，默认勾选治疗完成"), this))
    , m_mustType(new QCheckBox(QStringLiteral("填写病历时，必须选择病历分类"), this))
{
    setWindowTitle(QStringLiteral("病历管理"));
    auto *layout = new QVBoxLayout(this);
    auto *custom = new QHBoxLayout;
    custom->addWidget(new QLabel(QStringLiteral("自定义项目名称"), this));
    custom->addWidget(m_customName);
    custom->addWidget(new QLabel(QStringLiteral("建议4个字以内"), this));
    layout->addLayout(custom);
    layout->addWidget(m_treatOver);
    layout->addWidget(m_mustType);
    layout->addStretch();
    connect(m_customName, &QLineEdit::textEdited, this, [this] { SetModified(); });
    for (QCheckBox *box : {m_treatOver, m_mustType})
        connect(box, &QCheckBox::toggled, this, [this] { SetModified(); });
}

void CConfigSys::Load()
{
    m_customName->setText(m_settings.customName);
    m_treatOver->setChecked(m_settings.treatOver != 0);
    // Only the exact text "Yes" checks the box; an absent parameter reads as empty and leaves it
    // unchecked.
    m_mustType->setChecked(GetParameter(kMustType) == QLatin1String("Yes"));
    // Comes last because setChecked fires toggled, which marks the page as modified.
    SetModified(false);
}

bool CConfigSys::OnApply()
{
    m_settings.customName = m_customName->text();
    SetChangedParameter(kCustomName, m_settings.customName);
    // The member is updated first and then written as text, so the parameter holds "1" or "0".
    m_settings.treatOver = m_treatOver->isChecked() ? 1 : 0;
    SetChangedParameter(kTreatOver, QString::number(m_settings.treatOver));
    SetParameter(kMustType, m_mustType->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No"));
    SetModified(false);
    return true;
}
