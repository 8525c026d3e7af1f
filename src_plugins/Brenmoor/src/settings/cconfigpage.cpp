/*
 * Carries the workstation's options between PatientOptions and the widgets. Load fills the widgets
 * from the struct, and OnApply copies them back, checks the day count and then writes everything
 * out through SaveSysConfig. The file mode box also decides whether the rebuild button can be
 * pressed. That button does not touch the file itself: it sets a flag in the shared QuickBuffer,
 * under the buffer's lock.
 */
#include "cconfigpage.h"

#include "bufferfunctions.h"
#include "patientglobals.h"
#include "patienthelpers.h"

#include "amountvalidator.h"
#include "messagebox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Whole days, never below zero; none: today only.
constexpr AmountRule kRecentDaysRule{.decimals = 0, .wholeDigits = 5};
} // namespace

CConfigPage::CConfigPage(QWidget *parent)
    : CSettingsPage(parent)
    , m_orderByNumber(new QCheckBox(QStringLiteral("按病历号排序（否则按初诊日期排序）"), this))
    , m_allPatients(new QRadioButton(QStringLiteral("载入所有患者"), this))
    , m_recentPatients(new QRadioButton(QStringLiteral("载入复诊日期是前"), this))
    , m_recentDays(new QLineEdit(this))
    , m_lastDoctorEmpty(new QCheckBox(QStringLiteral("复诊挂号时就诊医生默认为未分诊，否则为复诊医生"), this))
    , m_caller(new QCheckBox(QStringLiteral("启用来电显示列表及自动拨号"), this))
    , m_fileMode(new QCheckBox(QStringLiteral("启用本地数据文件加速, 启动速度不是很慢的情况下不用启用该选项。"), this))
    , m_rebuild(new QPushButton(QStringLiteral("强制刷新本地数据文件"), this))
{
    setWindowTitle(QStringLiteral("患者管理"));
    // The rule limits what can be typed; OnApply parses the text again with the same rule, so the
    // two must stay the same.
    CAmountValidator::Attach(m_recentDays, kRecentDaysRule);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("患者列表加载相关设置 ------------------------------------------------------"), this));
    layout->addWidget(m_orderByNumber);
    layout->addWidget(m_allPatients);
    auto *recent = new QHBoxLayout;
    recent->addWidget(m_recentPatients);
    recent->addWidget(m_recentDays);
    recent->addWidget(new QLabel(QStringLiteral("天的患者"), this));
    recent->addWidget(new QLabel(QStringLiteral("（0天就是当天患者）"), this));
    recent->addStretch();
    layout->addLayout(recent);
    layout->addWidget(new QLabel(
        QStringLiteral("其它 ----------------------------------------------------------------------"), this));
    layout->addWidget(m_lastDoctorEmpty);
    layout->addWidget(m_caller);
    layout->addWidget(new QLabel(QStringLiteral("注意：来电显示以及自动拨号功能需硬件设备支持，请联系本公司进行购买！"), this));
    layout->addWidget(m_fileMode);
    layout->addWidget(m_rebuild, 0, Qt::AlignLeft);
    layout->addStretch();

    // Neither clicked nor textEdited is emitted by setChecked or setText, so Load can fill these
    // widgets without marking the page as modified.
    for (QAbstractButton *button :
         std::initializer_list<QAbstractButton *>{m_orderByNumber, m_allPatients, m_recentPatients, m_lastDoctorEmpty})
        connect(button, &QAbstractButton::clicked, this, [this] { SetModified(); });
    connect(m_recentDays, &QLineEdit::textEdited, this, [this] { SetModified(); });
    connect(m_fileMode, &QCheckBox::clicked, this, &CConfigPage::OnFileMode);
    connect(m_rebuild, &QPushButton::clicked, this, &CConfigPage::OnRebuild);
}

void CConfigPage::Load()
{
    m_orderByNumber->setChecked(PatientOptions.bOrderByBLH);
    m_allPatients->setChecked(PatientOptions.bAllPatient);
    // Both radio buttons are set because an exclusive button that is ticked ignores
    // setChecked(false): going from all patients to recent ones only works by ticking the other
    // button.
    m_recentPatients->setChecked(!PatientOptions.bAllPatient);
    m_lastDoctorEmpty->setChecked(PatientOptions.bLastDocEmpty);
    m_caller->setChecked(PatientOptions.bCaller);
    m_fileMode->setChecked(PatientOptions.bFileMode);
    m_recentDays->setText(QString::number(PatientOptions.nRecentDate));
    // File mode is always on for this customer.
    m_fileMode->setEnabled(!PatientParameters.IsBrisko());
    // setChecked emits no clicked signal, so the rebuild button has to be brought into line by
    // hand here.
    OnFileMode();
}

void CConfigPage::OnFileMode()
{
    m_rebuild->setEnabled(m_fileMode->isChecked());
}

// pat.dat goes when the program ends and is built anew at the next start.
void CConfigPage::OnRebuild()
{
    {
        // The inner block releases the lock before the message box opens. The box waits for the
        // user, and holding the lock that long would block other users of the buffer.
        QMutexLocker lock(&QuickBufferLock());
        QuickBuffer.deleteOnClose = true;
    }
    ShowMessageBox(QStringLiteral("该操作需要重启软件后生效！"), QString());
}

bool CConfigPage::OnApply()
{
    PatientOptions.bOrderByBLH = m_orderByNumber->isChecked();
    PatientOptions.bAllPatient = m_allPatients->isChecked();
    PatientOptions.bLastDocEmpty = m_lastDoctorEmpty->isChecked();
    PatientOptions.bCaller = m_caller->isChecked();
    PatientOptions.bFileMode = m_fileMode->isChecked();
    // With no decimals and at most five whole digits the value cannot exceed 99999, so the later
    // cast to int loses nothing.
    const std::optional<double> days = ParseAmount(m_recentDays->text(), kRecentDaysRule);
    if (!days) {
        ShowMessageBox(QStringLiteral("请输入正确的天数！"), QString());
        // Returning here leaves SaveSysConfig uncalled and the page still marked as modified.
        return false;
    }
    PatientOptions.nRecentDate = int(*days);
    SaveSysConfig();
    SetModified(false);
    return true;
}
