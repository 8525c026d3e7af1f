// The settings dialog of an automatic text-message task, as each module that
// owns task kinds shows it for its kinds: name, text with its placeholders,
// the daily time, a day count where the kind has one, and whether the task
// runs. A module's dialog gives the texts of its kinds and its day rule.
// A new task is made only when every entry passes; an existing one is
// filled entry by entry as each passes, or, when asked, only once all pass.
#pragma once

#include "bus.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class CSmsTaskDialog : public QDialog {
    Q_OBJECT
public:
    // Without a task the dialog makes a new one of the kind on save.
    // untouchedUntilValid: an existing task keeps every old entry until all pass.
    CSmsTaskDialog(PFN_BUS_SEND busSend, SMS_TASK *task, int kind, bool untouchedUntilValid, QWidget *parent);

public slots:
    void accept() override;

protected:
    struct Texts {
        QString title;
        QString placeholders;   // the tags the text may hold
        QString description;    // what a task of the kind does; empty: none shown
        QString daysBefore;     // the day row; empty daysAfter: no day row
        QString daysAfter;
        QString hint;
    };
    void ShowTexts(const Texts &texts);
    // The task's entries into the controls (call from the derived constructor).
    void ShowTask();
    // The day count as typed; false after telling the user.
    virtual bool CheckDays(const QString &days) = 0;
    virtual void StoreDays(const QString &days, SMS_TASK &task) = 0;
    // The day count a stored task shows; a kind that keeps more in its parameter picks it out.
    virtual QString DaysOf(const SMS_TASK &task) const { return task.parameter; }

    int Kind() const { return m_kind; }
    // A typed day count: a whole number of at least zero, empty read as 0;
    // nothing for anything else ("3天", "-1", "abc").
    static std::optional<int> TypedDays(const QString &days);
    // The same for a kind whose day count must be filled in: nothing when empty.
    static std::optional<int> FilledDays(const QString &days);

private:
    void BuildControls();
    // Fills task entry by entry; false (after the message) at the first that fails.
    bool Save(SMS_TASK &task);

    PFN_BUS_SEND m_busSend;
    SMS_TASK *m_task;   // null for a new task
    int m_kind;
    bool m_untouchedUntilValid;
    QLabel *m_description = nullptr;
    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QLabel *m_placeholders = nullptr;
    QLineEdit *m_hour = nullptr;
    QLineEdit *m_minute = nullptr;
    QLabel *m_daysBefore = nullptr;
    QLineEdit *m_days = nullptr;
    QLabel *m_daysAfter = nullptr;
    QLabel *m_hint = nullptr;
    QComboBox *m_active = nullptr;
};
