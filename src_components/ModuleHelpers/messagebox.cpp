/*
 * Puts a text to the user in a modal box, or hands the same request to the installed answerer and
 * returns what it says. The warning and the yes/no question both go through ShowMessageBox, so one
 * answerer catches them too.
 */
#include "messagebox.h"

#include <QApplication>

namespace {
// Built at first use and empty until one is set, so real boxes are the default.
MessageBoxAnswerer &answerer()
{
    static MessageBoxAnswerer current;
    return current;
}
} // namespace

QMessageBox::StandardButton ShowMessageBox(const QString &text, const QString &caption,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::Icon icon)
{
    // Nothing to tell: a save refused while its window waits leaves no text.
    if (text.isEmpty())
        return QMessageBox::NoButton;
    if (answerer())
        return answerer()(MessageBoxRequest{text, caption, icon, buttons});
    QMessageBox box(icon, caption, text, buttons, QApplication::activeWindow());
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox::StandardButton ShowWarning(const QString &text, const QString &caption)
{
    return ShowMessageBox(text, caption, QMessageBox::Ok, QMessageBox::Warning);
}

bool AskYesNo(const QString &text, const QString &caption)
{
    // Any answer but Yes counts as no, including the NoButton an empty text gives.
    return ShowMessageBox(text, caption, QMessageBox::Yes | QMessageBox::No,
                          QMessageBox::Question) == QMessageBox::Yes;
}

void SetMessageBoxAnswerer(MessageBoxAnswerer newAnswerer)
{
    answerer() = std::move(newAnswerer);
}
