// The one message-box helper of every module. Tests install an answerer so
// that no box ever blocks them; the answerer sees what the user would see.
#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

struct MessageBoxRequest {
    QString text;
    QString caption;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
};

using MessageBoxAnswerer = std::function<QMessageBox::StandardButton(const MessageBoxRequest &)>;

// Shows a modal box (or asks the answerer) and returns the button chosen.
QMessageBox::StandardButton ShowMessageBox(const QString &text, const QString &caption,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                           QMessageBox::Icon icon = QMessageBox::Information);

QMessageBox::StandardButton ShowWarning(const QString &text, const QString &caption);
bool AskYesNo(const QString &text, const QString &caption);

// An empty answerer shows real boxes again.
void SetMessageBoxAnswerer(MessageBoxAnswerer answerer);
