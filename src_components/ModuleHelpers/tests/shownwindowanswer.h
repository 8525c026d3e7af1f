// For tests of waits: running events until a condition holds, and answering
// each modal box or dialog once it shows, from inside its own event loop,
// with a click on its default button or Enter, delivered through its window
// as the window system delivers them.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

// At most a ceiling far above the work's own time.
inline bool RunEventsUntilHolds(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

class CShownWindowAnswer : public QObject {
public:
    enum class By { Click, Enter };

    explicit CShownWindowAnswer(By by) : m_by(by) { QCoreApplication::instance()->installEventFilter(this); }
    ~CShownWindowAnswer() override { QCoreApplication::instance()->removeEventFilter(this); }

    // Called as each window shows, before it is answered.
    std::function<void(QDialog *)> onShown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (event->type() == QEvent::Show && dialog && dialog->isModal()) {
            if (onShown)
                onShown(dialog);
            // Once it is laid out and its loop runs.
            QTimer::singleShot(0, dialog, [this, dialog] { Answer(dialog); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static QPushButton *DefaultButton(QDialog *dialog)
    {
        if (auto *box = qobject_cast<QMessageBox *>(dialog))
            return qobject_cast<QPushButton *>(box->defaultButton() ? box->defaultButton() : box->buttons().value(0));
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->isDefault())
                return button;
        return nullptr;
    }

    void Answer(QDialog *dialog)
    {
        QWindow *window = dialog->windowHandle();
        if (!window)
            return;
        if (m_by == By::Enter) {
            QTest::keyClick(window, Qt::Key_Return);
            return;
        }
        if (QPushButton *button = DefaultButton(dialog))
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, button->mapTo(dialog, button->rect().center()));
    }

    By m_by;
};
