/*
 * Moves the local treatment settings between the TreatmentSettings it was given and the page's
 * controls. AddFlag and AddNumber create a control and register it with a pointer to its settings
 * member, so Load and OnApply can run over two lists. Record order, title, tail note and line
 * spacing are handled singly. Load has to come before OnApply, since the controls do not hold the
 * stored values until then.
 */
#include "cconfig.h"

#include "treatmentsettings.h"

#include "amountvalidator.h"
#include "messagebox.h"
#include "systemtexts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Line spacing in lines: one digit, one decimal.
constexpr AmountRule kLineTimesRule{1, false, false, 1};
// Margins and the block spacing: whole, 0 to 999.
constexpr AmountRule kSpaceRule{0, false, true, 3};

} // namespace

CConfig::CConfig(TreatmentSettings &settings, QWidget *parent)
    : CSettingsPage(parent)
    , m_settings(settings)
    , m_dateOrder(new QRadioButton(QStringLiteral("按日期顺序排列"), this))
    , m_reverseOrder(new QRadioButton(QStringLiteral("按日期倒序排列"), this))
    , m_title(new QLineEdit(this))
    , m_note(new QPlainTextEdit(this))
    , m_lineTimes(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("病历管理"));
    auto *layout = new QVBoxLayout(this);
    auto *order = new QHBoxLayout;
    order->addWidget(m_dateOrder);
    order->addWidget(m_reverseOrder);
    order->addStretch();
    layout->addLayout(order);
    layout->addWidget(AddFlag("bNewVersion", "使用新版病历样式", &TreatmentSettings::bNewVersion));
    layout->addWidget(AddFlag("bHideEmpty", "隐藏空行：如果勾选，病历中不显示内容为空的行", &TreatmentSettings::bHideEmpty));
    layout->addWidget(AddFlag("bBigFont", "使用大字体", &TreatmentSettings::bBigFont));

    auto *print = new QGroupBox(QStringLiteral("打印"), this);
    auto *printLayout = new QVBoxLayout(print);
    auto *title = new QHBoxLayout;
    title->addWidget(AddFlag("bPrintTitle", "首页打印抬头", &TreatmentSettings::bPrintTitle));
    title->addWidget(m_title);
    printLayout->addLayout(title);
    auto *margins = new QGridLayout;
    // The member pointer ties each edit to its margin, so another side would need only another row
    // here.
    const struct {
        const char *label;
        int TreatmentSettings::*value;
        const char *name;
    } sides[] = {{"上", &TreatmentSettings::marginTop, "marginTop"},
                 {"下", &TreatmentSettings::marginBottom, "marginBottom"},
                 {"左", &TreatmentSettings::marginLeft, "marginLeft"},
                 {"右", &TreatmentSettings::marginRight, "marginRight"}};
    // Each side takes two cells, label then edit: the first gets columns 0 and 1, the fourth 6 and
    // 7.
    int column = 0;
    for (const auto &side : sides) {
        margins->addWidget(new QLabel(QString::fromUtf8(side.label), print), 0, column++);
        margins->addWidget(AddNumber(side.value, side.name), 0, column++);
    }
    printLayout->addLayout(margins);
    for (const auto &flag : {std::tuple{"bPenThick", "分隔线加粗", &TreatmentSettings::bPenThick},
                             std::tuple{"bPrintTail", "打印患者、医生签名行", &TreatmentSettings::bPrintTail},
                             std::tuple{"bPrintImage", "打印图像", &TreatmentSettings::bPrintImage},
                             std::tuple{"bRoman", "乳牙牙位用罗马数字显示", &TreatmentSettings::bRoman},
                             std::tuple{"bMorePat", "打印患者性别、年龄", &TreatmentSettings::bMorePat},
                             std::tuple{"bContact", "打印患者联系电话、地址", &TreatmentSettings::bContact},
                             std::tuple{"bDocBZ", "打印医生备注", &TreatmentSettings::bDocBZ},
                             std::tuple{"bNoteInfo", "打印尾部备注信息", &TreatmentSettings::bNoteInfo}})
        printLayout->addWidget(AddFlag(std::get<0>(flag), std::get<1>(flag), std::get<2>(flag)));
    printLayout->addWidget(m_note);
    auto *spacing = new QFormLayout;
    // Kept out of m_numbers because it holds a fraction and has its own range check in OnApply.
    CAmountValidator::Attach(m_lineTimes, kLineTimesRule);
    spacing->addRow(QStringLiteral("行距"), m_lineTimes);
    spacing->addRow(QStringLiteral("间距"), AddNumber(&TreatmentSettings::nBlockSpace, "nBlockSpace"));
    printLayout->addLayout(spacing);
    layout->addWidget(print);
    layout->addStretch();

    // Enter in the tail note is a line break (the edit keeps the key); Tab moves on.
    m_note->setTabChangesFocus(true);
    // toggled and textChanged also fire when Load sets a control, while textEdited fires only for
    // the user's typing.
    for (QRadioButton *button : {m_dateOrder, m_reverseOrder})
        connect(button, &QRadioButton::toggled, this, [this] { SetModified(); });
    connect(m_title, &QLineEdit::textEdited, this, [this] { SetModified(); });
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] { SetModified(); });
    connect(m_lineTimes, &QLineEdit::textEdited, this, [this] { SetModified(); });
}

// The entry in m_flags is what makes Load and OnApply handle the box. The key is kept as a bare
// pointer, so it must outlive the page, as a string literal does.
QCheckBox *CConfig::AddFlag(const char *key, const char *text, bool TreatmentSettings::*value)
{
    auto *box = new QCheckBox(QString::fromUtf8(text), this);
    connect(box, &QCheckBox::toggled, this, [this] { SetModified(); });
    m_flags.append({key, box, value});
    return box;
}

// Works like AddFlag for whole numbers under kSpaceRule; the object name tells the otherwise equal
// edits apart.
QLineEdit *CConfig::AddNumber(int TreatmentSettings::*value, const char *name)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    CAmountValidator::Attach(edit, kSpaceRule);
    connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(); });
    m_numbers.append({edit, value});
    return edit;
}

// Compares the characters of the keys, not the pointers, and respects case. An unknown key gives
// nullptr.
QCheckBox *CConfig::flag(const char *key) const
{
    for (const Flag &flag : m_flags) {
        if (qstrcmp(flag.key, key) == 0)
            return flag.box;
    }
    return nullptr;
}

void CConfig::Load()
{
    m_dateOrder->setChecked(m_settings.nOrder);
    m_reverseOrder->setChecked(!m_settings.nOrder);
    for (const Flag &flag : std::as_const(m_flags))
        flag.box->setChecked(m_settings.*flag.value);
    for (const Number &number : std::as_const(m_numbers))
        number.edit->setText(QString::number(m_settings.*number.value));
    m_title->setText(m_settings.strTitle);
    // replace changes the string in place, so it works on a copy and the setting keeps its CRLF
    // line ends.
    QString note = m_settings.strNote;
    m_note->setPlainText(note.replace(QLatin1String("\r\n"), QLatin1String("\n")));
    m_lineTimes->setText(QString::number(m_settings.fPrintLineTimes, 'f', 1));
    // Must stay last: the setters above fire signals that mark the page as modified.
    SetModified(false);
}

bool CConfig::OnApply()
{
    m_settings.nOrder = m_dateOrder->isChecked();
    for (const Flag &flag : std::as_const(m_flags))
        m_settings.*flag.value = flag.box->isChecked();
    // Margins and spacing are whole and never below zero: a refused one saves nothing.
    for (const Number &number : std::as_const(m_numbers)) {
        // The whole list is checked before any number is stored, so a bad last margin does not
        // leave the first three changed. The focus goes to the refused edit.
        if (!ParseAmount(number.edit->text(), kSpaceRule)) {
            ShowMessageBox(QString::fromUtf8(SystemText::kWrongAmount), QStringLiteral("提示"));
            number.edit->setFocus();
            return false;
        }
    }
    // Dereferences without a test because the loop above has parsed the same texts with the same
    // rule.
    for (const Number &number : std::as_const(m_numbers))
        m_settings.*number.value = int(*ParseAmount(number.edit->text(), kSpaceRule));
    m_settings.strTitle = m_title->text();
    // The edit yields LF line ends; the setting holds CRLF, the reverse of the step in Load.
    m_settings.strNote = m_note->toPlainText().replace(QLatin1String("\n"), QLatin1String("\r\n"));
    // Line spacing between half and five lines; anything else keeps the last.
    const std::optional<double> lineTimes = ParseAmount(m_lineTimes->text(), kLineTimesRule);
    // 1.5 is stored, while 0.3 or an empty edit leaves the old value without a message and the
    // other settings are still saved.
    if (lineTimes && *lineTimes >= 0.5 && *lineTimes <= 5.0)
        m_settings.fPrintLineTimes = *lineTimes;
    m_settings.Save();
    SetModified(false);
    return true;
}
