// For tests of waits: answering each modal box or dialog once it shows, from
// inside its own event loop, with a click on its default button or Enter,
// delivered through its window as the window system delivers them.
#pragma once

#include "eventwait.h"
#include "modalanswer.h"

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <functional>

class CShownWindowAnswer {
public:
    enum class By { Click, Enter };

    explicit CShownWindowAnswer(By by)
    {
        m_answer.ThenEvery([this, by](QDialog *dialog) {
            if (onShown)
                onShown(dialog);
            Answer(dialog, by);
        });
    }

    // Called as each window shows, before it is answered.
    std::function<void(QDialog *)> onShown;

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

    static void Answer(QDialog *dialog, By by)
    {
        QWindow *window = dialog->windowHandle();
        if (!window)
            return;
        if (by == By::Enter) {
            QTest::keyClick(window, Qt::Key_Return);
            return;
        }
        if (QPushButton *button = DefaultButton(dialog))
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, button->mapTo(dialog, button->rect().center()));
    }

    CModalAnswer m_answer;
};
