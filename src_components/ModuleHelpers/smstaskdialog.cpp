// See smstaskdialog.h.
#include "smstaskdialog.h"

#include "amountvalidator.h"
#include "formatamount.h"
#include "messagebox.h"
#include "textlimit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

namespace {

// A day count: whole days, no sign, at most four digits.
constexpr AmountRule kDaysRule{0, false, false, 4};

// These texts also carry the state: ShowTask() selects an entry by them and Save() compares the
// selection with kActive, so both must use the same constants.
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

// Named are the labels whose text ShowTexts() sets later; fixed captions go without a name.
QLabel *NewLabel(QWidget *parent, const QString &caption, const char *name = nullptr)
{
    auto *label = new QLabel(caption, parent);
    if (name)
        label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

// The task is kept by pointer, not copied: accept() writes into the caller's object, which must
// therefore outlive the dialog's use.
CSmsTaskDialog::CSmsTaskDialog(PFN_BUS_SEND busSend, SMS_TASK *task, int kind, bool untouchedUntilValid,
                               QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
    , m_task(task)
    , m_kind(kind)
    , m_untouchedUntilValid(untouchedUntilValid)
{
    // Only the controls are made here. ShowTask() calls the virtual DaysOf(), which would not
    // reach a derived class's override while this constructor runs.
    BuildControls();
}

void CSmsTaskDialog::BuildControls()
{
    auto *grid = new QGridLayout(this);
    m_description = NewLabel(this, QString(), "kind");
    m_description->hide();
    grid->addWidget(m_description, 0, 0, 1, 2);
    grid->addWidget(NewLabel(this, QStringLiteral("任务名称")), 1, 0);
    m_name = NewEdit(this, "name");
    grid->addWidget(m_name, 1, 1);
    grid->addWidget(NewLabel(this, QStringLiteral("短信内容")), 2, 0, Qt::AlignTop);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("text"));
    m_text->setFixedHeight(80);
    grid->addWidget(m_text, 2, 1);
    CTextLimit::Apply(m_busSend, QStringLiteral("sms_template"), {{m_name, "name"}, {m_text, "text"}});
    m_placeholders = NewLabel(this, QString(), "placeholders");
    grid->addWidget(m_placeholders, 3, 0, 1, 2);

    auto *time = new QHBoxLayout;
    time->addWidget(NewLabel(this, QStringLiteral("自动执行时间：每天")));
    m_hour = NewEdit(this, "hour", 40);
    time->addWidget(m_hour);
    time->addWidget(NewLabel(this, QStringLiteral("：")));
    m_minute = NewEdit(this, "minute", 40);
    time->addWidget(m_minute);
    time->addStretch();
    grid->addLayout(time, 4, 0, 1, 2);

    auto *days = new QHBoxLayout;
    m_daysBefore = NewLabel(this, QString(), "daysBefore");
    m_daysBefore->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    days->addWidget(m_daysBefore);
    m_days = NewEdit(this, "days", 50);
    // The same rule that TypedDays() parses with, so the edit and the parser judge a day count
    // alike.
    CAmountValidator::Attach(m_days, kDaysRule);
    days->addWidget(m_days);
    m_daysAfter = NewLabel(this, QString(), "daysAfter");
    days->addWidget(m_daysAfter);
    days->addStretch();
    grid->addLayout(days, 5, 0, 1, 2);
    m_hint = NewLabel(this, QString(), "hint");
    grid->addWidget(m_hint, 6, 1);

    auto *bottom = new QHBoxLayout;
    m_active = new QComboBox(this);
    m_active->setObjectName(QStringLiteral("active"));
    m_active->addItems({QString::fromUtf8(kActive), QString::fromUtf8(kInactive)});
    // Nothing is selected until ShowTask() picks an entry. If a new task's user leaves it so, the
    // text is empty, differs from kActive, and Save() stores the task as inactive.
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
    grid->addLayout(bottom, 7, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, &CSmsTaskDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CSmsTaskDialog::reject);
}

// The day row depends on daysAfter alone: with daysBefore set but daysAfter empty, all three
// widgets are hidden. Hiding does not clear the edit, and Save() still hands its text to
// CheckDays() and StoreDays(), so a kind without a day row must accept what is there.
void CSmsTaskDialog::ShowTexts(const Texts &texts)
{
    setWindowTitle(texts.title);
    m_placeholders->setText(texts.placeholders);
    m_description->setText(texts.description);
    m_description->setVisible(!texts.description.isEmpty());
    m_daysBefore->setText(texts.daysBefore);
    m_daysAfter->setText(texts.daysAfter);
    m_hint->setText(texts.hint);
    const bool days = !texts.daysAfter.isEmpty();
    for (QWidget *widget : {static_cast<QWidget *>(m_daysBefore), static_cast<QWidget *>(m_days),
                            static_cast<QWidget *>(m_daysAfter)})
        widget->setVisible(days);
}

void CSmsTaskDialog::ShowTask()
{
    if (!m_task)
        return;
    m_name->setText(m_task->name);
    m_text->setPlainText(m_task->text);
    // Splits at the first colon: "08:30" gives "08" and "30". Without a colon both edits stay
    // empty, and Save() refuses until they are filled.
    const qsizetype colon = m_task->time.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        m_hour->setText(m_task->time.left(colon));
        m_minute->setText(m_task->time.mid(colon + 1));
    }
    m_active->setCurrentText(QString::fromUtf8(m_task->active ? kActive : kInactive));
    m_days->setText(DaysOf(*m_task));
}

// Each entry is written as soon as it passes, so a refusal leaves the earlier ones changed: with
// the minute empty, the new name and text are already in task while time, days and state are still
// the old ones. A caller that needs all or nothing passes a copy, as accept() does.
bool CSmsTaskDialog::Save(SMS_TASK &task)
{
    auto refuse = [this](const char *message) {
        ShowMessageBox(QString::fromUtf8(message), windowTitle());
        return false;
    };
    if (m_name->text().isEmpty())
        return refuse("请填写任务名称！");
    task.name = m_name->text();
    if (m_text->toPlainText().isEmpty())
        return refuse("请填写短信内容！");
    task.text = m_text->toPlainText();
    if (m_hour->text().isEmpty() || m_minute->text().isEmpty())
        return refuse("请填写完整发送时间！");
    task.time = m_hour->text() + QLatin1Char(':') + m_minute->text();
    // CheckDays() has told the user itself, so no second message is shown here.
    if (!CheckDays(m_days->text()))
        return false;
    StoreDays(m_days->text(), task);
    task.active = m_active->currentText() == QString::fromUtf8(kActive);
    return true;
}

// The dialog closes only after Save() has passed; a refusal returns early and leaves it open with
// the typed entries for correction. An existing task is edited in place or through a copy, a new
// one is built on the heap and handed over.
void CSmsTaskDialog::accept()
{
    if (m_task) {
        // The copy takes the entries when the task must stay untouched: a refusal then drops the
        // copy, and only a full pass assigns it back.
        SMS_TASK edited = *m_task;
        if (!Save(m_untouchedUntilValid ? edited : *m_task))
            return;
        if (m_untouchedUntilValid)
            *m_task = edited;
        // The last argument tells the two cases apart: 0 for a task that existed, 1 for a new one.
        BusSend<PM_SMS_SAVE_TASK>(m_busSend, m_task, 0);
        QDialog::accept();
        return;
    }
    // Held by a unique_ptr until the hand-over, so a refused Save() frees it. The next try starts
    // with another object and asks for another id.
    auto task = std::make_unique<SMS_TASK>();
    BusSend<PM_DB_NEW_ID>(m_busSend, 0, &task->id);
    task->kind = m_kind;
    task->active = false;
    if (!Save(*task))
        return;
    // The message service keeps the task when it stores it and frees it otherwise.
    BusSend<PM_SMS_SAVE_TASK>(m_busSend, task.release(), 1);
    QDialog::accept();
}

// The rule takes whole numbers of at most four digits, so the cast to int neither cuts off
// decimals nor overflows: " 12 " is trimmed, parsed as 12.0 and returned as 12.
std::optional<int> CSmsTaskDialog::TypedDays(const QString &days)
{
    const std::optional<double> value = ParseAmount(days.trimmed(), kDaysRule);
    if (!value)
        return std::nullopt;
    return static_cast<int>(*value);
}

// TypedDays() would read a blank as 0, so blanks are caught first: "  " gives nothing, while a
// typed "0" gives 0.
std::optional<int> CSmsTaskDialog::FilledDays(const QString &days)
{
    if (days.trimmed().isEmpty())
        return std::nullopt;
    return TypedDays(days);
}
