// Drives the modal dialogs of the users module in tests as a user would:
// one scripted step per dialog that opens, in order.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

// Plays one step per modal dialog that opens, in order; records what it saw.
class DialogScript {
public:
    using Step = std::function<void(QDialog *)>;

    explicit DialogScript(std::deque<Step> steps) : m_steps(std::move(steps))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start(5);
    }
    ~DialogScript() { EXPECT_TRUE(m_steps.empty()) << m_steps.size() << " dialog(s) never opened"; }

    QStringList titles;

private:
    void Poll()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->property("scripted").toBool())
            return;
        dialog->setProperty("scripted", true);
        titles << dialog->windowTitle();
        if (m_steps.empty()) {
            ADD_FAILURE() << "unexpected dialog " << dialog->windowTitle().toStdString();
            dialog->reject();
            return;
        }
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        step(dialog);
    }

    std::deque<Step> m_steps;
    QTimer m_timer;
};

inline void Click(QDialog *dialog, const char *text)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == QString::fromUtf8(text)) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << text;
}

inline DialogScript::Step Password(const QString &name, const QString &password)
{
    return [=](QDialog *d) {
        d->findChild<QComboBox *>(QStringLiteral("loginName"))->setEditText(name);
        d->findChild<QLineEdit *>(QStringLiteral("password"))->setText(password);
        Click(d, "登录");
    };
}

inline DialogScript::Step Card(const QString &typed)
{
    return [=](QDialog *d) {
        auto *edit = d->findChild<QLineEdit *>(QStringLiteral("card"));
        edit->setText(typed);
        emit edit->returnPressed();
    };
}

inline DialogScript::Step Press(const char *button)
{
    return [=](QDialog *d) { Click(d, button); };
}

inline DialogScript::Step ChooseRole(const QString &entry)
{
    return [=](QDialog *d) {
        auto *roles = d->findChild<QComboBox *>(QStringLiteral("roles"));
        if (!entry.isEmpty())
            roles->setCurrentText(entry);
        Click(d, "确 定");
    };
}
