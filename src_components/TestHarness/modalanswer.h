// Widget tests answer a modal box or dialog when it shows, never after a
// guessed time: each modal dialog that opens is handed to the next step from
// inside its own event loop (laid out, its loop running), as a user answers
// it. A modal dialog with no step left fails the test and is rejected, so it
// never blocks the test; a step whose dialog never opened fails it too.
//
//   CModalAnswer answer;
//   answer.Then<QFileDialog>([&](QFileDialog *dialog) { ...; dialog->accept(); });
//   view.Export();   // runs the dialog's loop; the step answers it
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

class CModalAnswer : public QObject {
public:
    using Step = std::function<void(QDialog *)>;

    explicit CModalAnswer(std::deque<Step> steps = {}) : m_steps(std::move(steps))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~CModalAnswer() override
    {
        QCoreApplication::instance()->removeEventFilter(this);
        EXPECT_TRUE(m_steps.empty()) << m_steps.size() << " dialog(s) never opened";
    }
    CModalAnswer(const CModalAnswer &) = delete;
    CModalAnswer &operator=(const CModalAnswer &) = delete;

    // The next modal dialog that opens goes to step.
    void Then(Step step) { m_steps.push_back(std::move(step)); }
    // The same, the dialog of the kind the test expects (a failure otherwise).
    template <class Dialog>
    void Then(std::function<void(Dialog *)> step)
    {
        Then(Step([step = std::move(step)](QDialog *shown) {
            auto *dialog = qobject_cast<Dialog *>(shown);
            EXPECT_NE(dialog, nullptr) << "another dialog opened: " << shown->windowTitle().toStdString();
            if (!dialog) {
                shown->reject();
                return;
            }
            step(dialog);
        }));
    }
    // Every modal dialog that opens once the steps are used up.
    void ThenEvery(Step step) { m_every = std::move(step); }

    // The titles of the dialogs that opened, in turn.
    QStringList titles;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (event->type() == QEvent::Show && dialog && dialog->isModal())
            Shown(dialog);
        return QObject::eventFilter(watched, event);
    }

private:
    void Shown(QDialog *dialog)
    {
        titles << dialog->windowTitle();
        Step step;
        if (!m_steps.empty()) {
            step = std::move(m_steps.front());
            m_steps.pop_front();
        } else if (m_every) {
            step = m_every;
        } else {
            ADD_FAILURE() << "an unexpected dialog opened: " << dialog->windowTitle().toStdString();
            step = [](QDialog *unexpected) { unexpected->reject(); };
        }
        // Shown is sent before the dialog's loop runs: the step runs inside it.
        QTimer::singleShot(0, dialog, [dialog = QPointer<QDialog>(dialog), step = std::move(step)] {
            if (dialog)
                step(dialog);
        });
    }

    std::deque<Step> m_steps;
    Step m_every;
};
