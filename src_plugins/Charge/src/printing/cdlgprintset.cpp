// The notice's print settings: check boxes for the option bits, the texts,
// sizes, margins and line spacing.
#include "cdlgprintset.h"

#include "controltext.h"
#include "plannoticeprinter.h"

#include "configxml.h"
#include "trace.h"
#include "formatamount.h"
#include "messagebox.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

const char kPrintSetGroup[] = "Treat_Plan";
// Stands for a line break in the stored clause. OnOK writes it and OnInitDialog turns it back, so
// changing it would leave clauses already stored showing the old mark.
const char kBreak[] = "%[br]%";

// Ties a check box's control id to its bit in the stored "state" value.
struct BitBox {
    int id;
    int bit;
    const char *caption;
};
// The order here is the order on screen, 28 pixels apart from 10 down. The eighth box starts at
// 206; a ninth would start at 234 and run into the margin heading at 250.
const BitBox kBits[] = {{2023, PlanNoticeOptions::kTitle, "打印治疗计划抬头"},
                        {2025, PlanNoticeOptions::kBoldRules, "分割线加粗"},
                        {2038, PlanNoticeOptions::kBoldLabels, "小标题加粗"},
                        {2035, PlanNoticeOptions::kClause, "打印治疗计划条款"},
                        {2026, PlanNoticeOptions::kPatientSignature, "打印患者签名行"},
                        {2027, PlanNoticeOptions::kDoctorSignature, "打印医生签名行"},
                        {2034, PlanNoticeOptions::kRemark, "打印备注"},
                        {2039, PlanNoticeOptions::kPageNumbers, "打印页码"}};

// Ties a control id to the key its text is stored under; loading and saving both walk this table.
struct TextKey {
    int id;
    const char *key;
    const char *suggestion;   // shown when the key is not stored
};
// In the order they are written.
const TextKey kTexts[] = {{1003, "head", ""},    {2024, "headsize", "16"}, {2028, "size", "10"},
                          {2036, "clause", "无"}, {2029, "Left", "15"},     {2030, "Right", "15"},
                          {2031, "Top", "15"},    {2032, "Bottom", "15"},   {2033, "LineTimes", "1.8"}};

// The typed figures: font sizes in whole points, margins in millimetres,
// the line spacing a factor; empty keeps the notice's default.
struct FigureBox {
    int id;
    const char *caption;
    AmountRule rule;
};
// Every id here also needs a control and an entry in kTexts. The order decides which wrong figure
// is reported first.
const FigureBox kFigures[] = {{2024, "抬头字体大小", {0, false, false, 3}}, {2028, "内容字体大小", {0, false, false, 3}},
                              {2029, "左边距", {1, false, false, 3}},      {2030, "右边距", {1, false, false, 3}},
                              {2031, "上边距", {1, false, false, 3}},      {2032, "下边距", {1, false, false, 3}},
                              {2033, "行距", {2, false, false, 1}}};

} // namespace

// Each control is entered in m_controls under its id, by which the loading and saving code finds
// it. The ids given here must therefore match those in the tables above.
CDlgPrintSet::CDlgPrintSet(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("治疗计划打印设置"));
    resize(520, 470);
    auto place = [this](QWidget *widget, int id, const QRect &rect) { PlaceControl(m_controls, widget, id, rect); };
    auto label = [this](const char *text, const QRect &rect) {
        (new QLabel(QString::fromUtf8(text), this))->setGeometry(rect);
    };
    int y = 10;
    for (const BitBox &box : kBits) {
        place(new QCheckBox(QString::fromUtf8(box.caption), this), box.id,
              QRect(10, y, 150, 24));
        y += 28;
    }
    place(new QLineEdit(this), 1003, QRect(170, 10, 330, 24));
    label("抬头字体大小", QRect(170, 40, 90, 24));
    place(new QLineEdit(this), 2024, QRect(262, 40, 50, 24));
    label("抬头字体大小建议16-20号字", QRect(320, 40, 190, 24));
    label("内容字体大小", QRect(170, 68, 90, 24));
    place(new QLineEdit(this), 2028, QRect(262, 68, 50, 24));
    label("内容字体大小建议10-14号字", QRect(320, 68, 190, 24));
    // A plain-text box: Enter is a line break there, not the default button.
    place(new QPlainTextEdit(this), 2036, QRect(170, 100, 330, 130));
    label("页边距设置，单位毫米（mm）", QRect(10, 250, 300, 24));
    const char *margins[] = {"左边距", "右边距", "上边距", "下边距"};
    for (int i = 0; i < 4; ++i) {
        label(margins[i], QRect(10 + i * 125, 280, 50, 24));
        // The ids 2029 to 2032 must stay consecutive and in the order of the captions: i = 2 is
        // the top margin, id 2031, at x 312.
        place(new QLineEdit(this), 2029 + i, QRect(62 + i * 125, 280, 55, 24));
    }
    label("行距", QRect(10, 312, 50, 24));
    place(new QLineEdit(this), 2033, QRect(62, 312, 55, 24));
    label("行距1.0-2.0之间，建议1.8", QRect(125, 312, 200, 24));
    auto *save = new QPushButton(QStringLiteral("保  存"), this);
    place(save, 1, QRect(300, 420, 90, 28));
    save->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取  消"), this);
    place(cancel, 2, QRect(400, 420, 90, 28));
    // An auto-default button takes over Enter while it has the focus; switched off here, Enter
    // stays with the save button.
    cancel->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &CDlgPrintSet::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The stored values are loaded before the dialog shows; calling exec directly would skip that.
int CDlgPrintSet::DoModal()
{
    OnInitDialog();
    return exec();
}

void CDlgPrintSet::OnInitDialog()
{
    if (!QFile::exists(ConfigXmlPath()))
        return;   // nothing stored: every box stays empty
    const QString group = QString::fromUtf8(kPrintSetGroup);
    for (const TextKey &text : kTexts) {
        // The suggestion goes in first and stays when the file has no value for the key.
        QString value = QString::fromUtf8(text.suggestion);
        ReadConfigValue(group, QString::fromUtf8(text.key), value);
        // The clause is in a plain-text box, which has its own setter and needs its line breaks
        // restored.
        if (text.id == 2036)
            static_cast<QPlainTextEdit *>(Control(2036))
                ->setPlainText(value.replace(QString::fromUtf8(kBreak), QStringLiteral("\n")));
        else
            SetControlText(Control(text.id), value);
    }
    // A missing state counts as 0, and toInt gives 0 for text that is no number; either way all
    // boxes end up unchecked.
    QString state = QStringLiteral("0");
    ReadConfigValue(group, QStringLiteral("state"), state);
    for (const BitBox &box : kBits)
        static_cast<QCheckBox *>(Control(box.id))->setChecked((state.toInt() & box.bit) != 0);
}

void CDlgPrintSet::OnOK()
{
    // All figures are checked before anything is written. The first wrong one gets the focus and
    // the dialog stays open; the parsed number is not kept, as the text is stored as typed.
    for (const FigureBox &figure : kFigures) {
        if (!ParseAmount(ControlText(Control(figure.id)), figure.rule)) {
            ShowMessageBox(QStringLiteral("请输入正确的数值：%1").arg(QString::fromUtf8(figure.caption)), windowTitle());
            Control(figure.id)->setFocus();
            return;
        }
    }
    // Built from zero, so the stored state holds only bits that have a box in kBits.
    int bits = 0;
    for (const BitBox &box : kBits) {
        if (static_cast<QCheckBox *>(Control(box.id))->isChecked())
            bits |= box.bit;
    }
    QList<QPair<QString, QString>> values;
    for (const TextKey &text : kTexts) {
        QString value = text.id == 2036 ? static_cast<QPlainTextEdit *>(Control(2036))->toPlainText()
                                        : ControlText(Control(text.id));
        // The two-character break goes first; otherwise its "\r" would stay in front of the mark.
        // "a\r\nb" becomes "a%[br]%b".
        if (text.id == 2036)
            value.replace(QStringLiteral("\r\n"), QString::fromUtf8(kBreak)).replace(QLatin1Char('\n'), QString::fromUtf8(kBreak));
        values.append({QString::fromUtf8(text.key), value});
    }
    values.append({QStringLiteral("state"), QString::number(bits)});
    // Texts and state go out in one call. If it fails, the dialog stays open with what was typed,
    // and accept is not reached.
    if (!WriteConfigValues(QString::fromUtf8(kPrintSetGroup), values)) {
        TraceText(QStringLiteral("xmlopt.IsInitialComSuccess() not success!\n"));
        return;
    }
    accept();
}
