// A new task is made only when every entry passes, so a refused save leaves
// nothing behind; an existing task belongs to the message service, which
// stores nothing until it gets the task back.
#include "cdlgsmsconfig.h"

#include "messagebox.h"
#include "patientbus.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <climits>
#include <memory>

namespace {

// The one kind that replaces the birthday wording; other kinds keep it.
constexpr int kAfterTreatmentKind = 201;
// Save compares the combo's text with this constant and ShowTask selects by it, so the entries
// must be made from the same two texts.
const char kActive[] = "启用";
const char kInactive[] = "停用";

// A width of 0 leaves the size to the layout.
QLineEdit *NewEdit(QWidget *parent, const char *name, int width = 0)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    if (width > 0)
        edit->setFixedWidth(width);
    return edit;
}

QLabel *NewLabel(QWidget *parent, const QString &caption, const char *name = nullptr)
{
    auto *label = new QLabel(caption, parent);
    if (name)
        label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

// A null task means a new one. The kind selects the wording and is stored only in a new task; an
// existing task keeps its own. BuildControls must run first, because the two steps after it write
// into the controls.
CDlgSmsConfig::CDlgSmsConfig(SMS_TASK *task, int kind, QWidget *parent)
    : QDialog(parent)
    , m_task(task)
    , m_new(task == nullptr)
    , m_kind(kind)
{
    setWindowTitle(QStringLiteral("生日祝福短信任务"));
    BuildControls();
    if (m_kind == kAfterTreatmentKind)
        ShowKindTexts();
    if (m_task)
        ShowTask();
}

// Builds the form with the birthday wording. The labels around the days entry and the hint are
// kept as members because ShowKindTexts rewrites them.
void CDlgSmsConfig::BuildControls()
{
    auto *grid = new QGridLayout(this);
    grid->addWidget(NewLabel(this, QStringLiteral("任务名称")), 0, 0);
    m_name = NewEdit(this, "name");
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(NewLabel(this, QStringLiteral("短信内容")), 1, 0, Qt::AlignTop);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("text"));
    m_text->setFixedHeight(80);
    grid->addWidget(m_text, 1, 1);
    grid->addWidget(NewLabel(this, QStringLiteral("模板标签说明：<PatName>病人名字   <Call>先生/女士/小朋友\n"
                                                  "              <Hospital>医院名称  <Tel>预约电话   ")),
                    2, 0, 1, 2);

    auto *time = new QHBoxLayout;
    time->addWidget(NewLabel(this, QStringLiteral("自动执行时间：每天")));
    m_hour = NewEdit(this, "hour", 40);
    time->addWidget(m_hour);
    time->addWidget(NewLabel(this, QStringLiteral("：")));
    m_minute = NewEdit(this, "minute", 40);
    time->addWidget(m_minute);
    time->addStretch();
    grid->addLayout(time, 3, 0, 1, 2);

    auto *days = new QHBoxLayout;
    m_daysBefore = NewLabel(this, QStringLiteral("提前"), "daysBefore");
    m_daysBefore->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    days->addWidget(m_daysBefore);
    m_days = NewEdit(this, "days", 50);
    days->addWidget(m_days);
    m_daysAfter = NewLabel(this, QStringLiteral("天发送短信（填0表示当天发送）"), "daysAfter");
    days->addWidget(m_daysAfter);
    days->addStretch();
    grid->addLayout(days, 4, 0, 1, 2);
    m_hint = NewLabel(this, QString(), "hint");
    grid->addWidget(m_hint, 5, 1);

    auto *bottom = new QHBoxLayout;
    m_active = new QComboBox(this);
    m_active->setObjectName(QStringLiteral("active"));
    m_active->addItems({QString::fromUtf8(kActive), QString::fromUtf8(kInactive)});
    // A new task shows no state until the user picks one; Save treats the blank as inactive.
    m_active->setCurrentIndex(-1);
    bottom->addWidget(m_active);
    bottom->addStretch();
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    grid->addLayout(bottom, 6, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, &CDlgSmsConfig::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgSmsConfig::reject);
}

// For this kind the number counts back from today to the day of registration, instead of ahead to
// a birthday.
void CDlgSmsConfig::ShowKindTexts()
{
    setWindowTitle(QStringLiteral("治疗完成后短信"));
    m_daysBefore->setText(QStringLiteral("对"));
    m_daysAfter->setText(QStringLiteral("天前挂号并治疗完成的患者发送短信"));
    m_hint->setText(QStringLiteral("填0表示当天，填1表示昨天"));
}

void CDlgSmsConfig::ShowTask()
{
    m_name->setText(m_task->name);
    m_text->setPlainText(m_task->text);
    // Split at the first colon: "9:30" gives "9" and "30". Without a colon both fields stay empty,
    // and Save then asks for the time.
    const qsizetype colon = m_task->time.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        m_hour->setText(m_task->time.left(colon));
        m_minute->setText(m_task->time.mid(colon + 1));
    }
    m_active->setCurrentText(QString::fromUtf8(m_task->active ? kActive : kInactive));
    m_days->setText(m_task->parameter);
}

// Examples: "12天" gives 12, "-3" gives -3, and both "abc" and an empty entry give 0.
int CDlgSmsConfig::DaysValue(const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    // Reads the sign and steps past it in one go, so the digit loop starts at the first character
    // after it.
    if (i < trimmed.size() && (trimmed[i] == QLatin1Char('-') || trimmed[i] == QLatin1Char('+')))
        negative = trimmed[i++] == QLatin1Char('-');
    long long value = 0;
    for (; i < trimmed.size() && trimmed[i] >= QLatin1Char('0') && trimmed[i] <= QLatin1Char('9'); ++i) {
        // Saturate rather than wrap: a huge count must not turn negative or positive by accident.
        if (value <= INT_MAX)
            value = value * 10 + (trimmed[i].unicode() - '0');
    }
    // A negative count saturates at INT_MIN; "-2147483648" also takes this branch and comes out
    // exact.
    if (negative)
        return value > INT_MAX ? INT_MIN : -static_cast<int>(value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// Fills the task step by step; false (after the message) at the first entry missing.
bool CDlgSmsConfig::Save(SMS_TASK &task)
{
    const QString name = m_name->text();
    if (name.isEmpty()) {
        ShowMessageBox(QStringLiteral("请填写任务名称！"), windowTitle());
        return false;
    }
    task.name = name;
    const QString text = m_text->toPlainText();
    if (text.isEmpty()) {
        ShowMessageBox(QStringLiteral("请填写短信内容！"), windowTitle());
        return false;
    }
    task.text = text;
    if (m_hour->text().isEmpty() || m_minute->text().isEmpty()) {
        ShowMessageBox(QStringLiteral("请填写完整发送时间！"), windowTitle());
        return false;
    }
    // Joined as typed, so 9 and 30 become "9:30", the form that ShowTask splits again.
    task.time = m_hour->text() + QLatin1Char(':') + m_minute->text();
    // A blank or non-numeric entry counts as 0 and passes; only an entry such as "-3" is refused.
    const int days = DaysValue(m_days->text());
    if (days < 0) {
        ShowMessageBox(QStringLiteral("天数参数，请填写一个大于或等于零的数字！"), windowTitle());
        return false;
    }
    // Stored as the number that was read, not as typed: "+07" becomes "7".
    task.parameter = QString::number(days);
    task.active = m_active->currentText() == QString::fromUtf8(kActive);
    return true;
}

// An existing task is filled in place and handed back with 0 as the last argument; a new one is
// built here and sent with 1. The dialog closes only after a task has been sent.
void CDlgSmsConfig::accept()
{
    if (!m_new) {
        if (!Save(*m_task))
            return;
        BusSend(PM_SMS_SAVE_TASK, reinterpret_cast<intptr_t>(m_task), 0);
        QDialog::accept();
        return;
    }
    // Held by unique_ptr so that a refused Save frees the draft; the next OK builds another with a
    // new id. release() gives up ownership at the moment of sending, so the dialog must not touch
    // the task afterwards.
    auto task = std::make_unique<SMS_TASK>();
    task->id = NewRowId();
    task->kind = m_kind;
    task->active = false;
    if (!Save(*task))
        return;
    // The message service keeps the task when it stores it and frees it otherwise.
    BusSend(PM_SMS_SAVE_TASK, reinterpret_cast<intptr_t>(task.release()), 1);
    QDialog::accept();
}
