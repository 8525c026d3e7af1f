/*
 * Edits system parameters that are read with GetParameter and written with SetParameter; three of
 * them also live as numbers in PatientParameters, which the page reads and updates. Load fills the
 * widgets, and OnApply stores those parameters whose value has changed. The start number takes a
 * separate path: its button writes PatNumBase at once, without waiting for OnApply. Each numbering
 * button is tied to the one-character mode stored in PatNumberMode, so the button texts play no
 * part in what is saved.
 */
#include "cconfigpagesys.h"

#include "patientbus.h"
#include "patientglobals.h"
#include "patienthelpers.h"

#include "messagebox.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Only what differs from the stored value is written.
void SetChangedParameter(const char *name, const QString &value)
{
    if (GetParameter(name) != value)
        SetParameter(name, value);
}

QValidator *DigitsOnly(QObject *parent)
{
    // The pattern also accepts an empty text and sets no limit on length, so OnChangeStart still
    // has to test for both an empty and an oversized number.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), parent);
}

} // namespace

CConfigPageSys::CConfigPageSys(QWidget *parent)
    : CSettingsPage(parent)
    , m_digits(new QLineEdit(this))
    , m_nextNumber(new QLabel(this))
    , m_newStart(new QLineEdit(this))
    , m_changeStart(new QPushButton(QStringLiteral("修改起始顺序号"), this))
    , m_mustBirthday(new QCheckBox(QStringLiteral("新增患者时必须完整填写生日"), this))
    , m_transLog(new QCheckBox(QStringLiteral("开启转诊功能"), this))
    , m_patlogMode(new QCheckBox(QStringLiteral("开启精确候诊模式"), this))
    , m_firstExam(new QCheckBox(QStringLiteral("开启首诊检查"), this))
{
    setWindowTitle(QStringLiteral("患者管理"));
    m_digits->setValidator(DigitsOnly(m_digits));
    m_newStart->setValidator(DigitsOnly(m_newStart));
    // The sequential mode '5' must stay first: the layout puts the first button on the line with
    // the digit count and the others below it in table order.
    const struct {
        const char *text;
        char mode;
    } modes[] = {{"自动：", '5'},
                 {"手动：完全自己填写", '0'},
                 {"自动：年月日+2位流水号", '1'},
                 {"自动：年月+3位流水号", '2'},
                 {"自动：年月日+3位流水号", '3'},
                 {"自动：年月+4位流水号", '4'}};
    for (const auto &mode : modes)
        m_modes.append({new QRadioButton(QString::fromUtf8(mode.text), this), mode.mode});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("病历号生成方式 -------------------------------------------------------------"), this));
    auto *sequential = new QHBoxLayout;
    sequential->addWidget(m_modes.first().button);
    sequential->addWidget(m_digits);
    sequential->addWidget(new QLabel(QStringLiteral("位顺序号(00000001)"), this));
    sequential->addStretch();
    layout->addLayout(sequential);
    for (qsizetype i = 1; i < m_modes.size(); ++i)
        layout->addWidget(m_modes[i].button);

    auto *group = new QGroupBox(QStringLiteral("自动顺序号起始序号 "), this);
    auto *groupLayout = new QVBoxLayout(group);
    auto *next = new QHBoxLayout;
    next->addWidget(new QLabel(QStringLiteral("当前系统中下一位序号："), group));
    next->addWidget(m_nextNumber);
    next->addStretch();
    groupLayout->addLayout(next);
    auto *start = new QHBoxLayout;
    start->addWidget(new QLabel(QStringLiteral("新的起始序号"), group));
    start->addWidget(m_newStart);
    start->addWidget(m_changeStart);
    groupLayout->addLayout(start);
    groupLayout->addWidget(new QLabel(QStringLiteral("注意：请谨慎修改，修改后会使6位顺序号变化！"), group));
    layout->addWidget(group);

    layout->addWidget(new QLabel(
        QStringLiteral("其它 ----------------------------------------------------------------------"), this));
    for (QCheckBox *box : {m_mustBirthday, m_transLog, m_patlogMode, m_firstExam})
        layout->addWidget(box);
    layout->addStretch();

    // Only clicks mark the page as modified; the setChecked calls in Load do not emit this signal.
    for (const ModeButton &mode : std::as_const(m_modes))
        connect(mode.button, &QRadioButton::clicked, this, [this] { SetModified(); });
    for (QCheckBox *box : {m_mustBirthday, m_transLog, m_patlogMode, m_firstExam})
        connect(box, &QCheckBox::clicked, this, [this] { SetModified(); });
    connect(m_digits, &QLineEdit::textEdited, this, [this] { SetModified(); });
    // m_newStart has no SetModified connection because OnApply does not read it; its value is
    // written by this button alone.
    connect(m_changeStart, &QPushButton::clicked, this, &CConfigPageSys::OnChangeStart);
}

QRadioButton *CConfigPageSys::modeButton(int mode) const
{
    // The number is turned into its digit character, so 3 finds the entry with '3'. A number
    // outside 0 to 5 matches no entry and gives nullptr.
    for (const ModeButton &entry : m_modes)
        if (entry.mode == '0' + mode)
            return entry.button;
    return nullptr;
}

void CConfigPageSys::Load()
{
    const QString mode = GetParameter("PatNumberMode");
    // A mode the page does not know ticks no button.
    for (const ModeButton &entry : std::as_const(m_modes))
        entry.button->setAutoExclusive(false);
    // While the buttons are exclusive, the ticked one refuses setChecked(false). A reload with an
    // unknown or empty mode would then leave the old button ticked, so exclusivity is off during
    // this loop.
    for (const ModeButton &entry : std::as_const(m_modes))
        entry.button->setChecked(mode == QString(QLatin1Char(entry.mode)));
    // Exclusivity returns before the user can click, so that ticking one mode again unticks the
    // others.
    for (const ModeButton &entry : std::as_const(m_modes))
        entry.button->setAutoExclusive(true);
    m_mustBirthday->setChecked(GetParameter("MustBirthday") == QLatin1String("1"));
    m_transLog->setChecked(PatientParameters.transLog != 0);
    m_patlogMode->setChecked(PatientParameters.patlogMode != 0);
    m_firstExam->setChecked(PatientParameters.firstExam != 0);
    const QString bits = GetParameter("PatNumBit");
    // An unset digit count is shown as 6. If the user applies the page like that, "6" differs from
    // the stored empty text and is written as the setting.
    m_digits->setText(bits.isEmpty() ? QStringLiteral("6") : bits);
    m_nextNumber->clear();
    int created = 0;
    // When the patients cannot be counted the label stays empty instead of showing a number that
    // rests on no count.
    if (CountCreatedPatients(created))
        ShowNextNumber();
}

void CConfigPageSys::ShowNextNumber()
{
    // Mode "5" is passed whichever button is ticked, since the start number concerns only the
    // sequential numbering.
    m_nextNumber->setText(MakePatientNumber(QStringLiteral("5")));
}

QString CConfigPageSys::CheckedMode() const
{
    // The result is empty when no button is ticked, as can happen after Load met an unknown mode.
    for (const ModeButton &entry : m_modes)
        if (entry.button->isChecked())
            return QString(QLatin1Char(entry.mode));
    return QString();
}

bool CConfigPageSys::OnApply()
{
    SetChangedParameter("PatNumberMode", CheckedMode());
    SetChangedParameter("PatNumBit", m_digits->text());
    SetChangedParameter("MustBirthday", m_mustBirthday->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // The values in PatientParameters change first, so code that reads them sees the new settings
    // without a reload; the stored texts are then made from these same numbers.
    PatientParameters.transLog = m_transLog->isChecked() ? 1 : 0;
    PatientParameters.patlogMode = m_patlogMode->isChecked() ? 1 : 0;
    PatientParameters.firstExam = m_firstExam->isChecked() ? 1 : 0;
    SetChangedParameter("TransLog", QString::number(PatientParameters.transLog));
    SetChangedParameter("PatlogMode", QString::number(PatientParameters.patlogMode));
    SetChangedParameter("FirstExam", QString::number(PatientParameters.firstExam));
    SetModified(false);
    return true;
}

// The sequential numbers go on from the wanted one: the base makes the next
// count land on it.
void CConfigPageSys::OnChangeStart()
{
    const QString start = m_newStart->text().trimmed();
    if (start.isEmpty()) {
        ShowMessageBox(QStringLiteral("请填写新的起始序号！"), QString());
        return;
    }
    // Beyond an int it would read as 0 and restart the numbering at 000000.
    bool isNumber = false;
    const int wanted = start.toInt(&isNumber);
    if (!isNumber) {
        ShowMessageBox(QStringLiteral("新的起始序号太大，请重新填写！"), QString());
        return;
    }
    // Nothing has been written up to this point, so answering no leaves the numbering as it was.
    if (!AskYesNo(QStringLiteral("确定要将起始病历号变为 ") + start +
                      QStringLiteral(" 吗?变更后，新增患者的病历号从该号码开始编号！"),
                  QStringLiteral("提示")))
        return;
    // The count is taken after the question, so it includes patients created while the question
    // was open. If counting fails, the base is left alone.
    int created = 0;
    if (!CountCreatedPatients(created))
        return;
    // The next patient is number created + 1 in the count, and the base makes up the difference.
    // With 120 created and 500 wanted the base is 500 - 121 = 379, and 121 + 379 gives 500. A
    // wanted number below the count gives a negative base: 100 wanted gives -21.
    SetParameter("PatNumBase", QString::number(qint64(wanted) - (created + 1)));
    // The label is made anew so that it shows the effect of the base just stored.
    ShowNextNumber();
}
