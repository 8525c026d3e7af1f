// Drives the modal dialogs of the users module in tests as a user would:
// one scripted step per dialog that opens, in order.
#pragma once

#include "modalanswer.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

// Plays one step per modal dialog that opens, in order, as it shows; records
// the titles it saw.
using DialogScript = CModalAnswer;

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
