// See savepass.h.
#include "savepass.h"

#include <QDialog>
#include <QSet>

namespace {
QSet<const QWidget *> &SavingWindows()
{
    static QSet<const QWidget *> windows;
    return windows;
}

const char kWatched[] = "savePassWatched";
const char kFinished[] = "savePassFinished";

// A dialog's done(), accept() or reject() marks it: shown or not, it has closed.
void WatchClosing(QWidget *window)
{
    auto *dialog = qobject_cast<QDialog *>(window);
    // The property keeps a second pass on the same dialog from connecting the signal again.
    if (!dialog || dialog->property(kWatched).toBool())
        return;
    dialog->setProperty(kWatched, true);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog] { dialog->setProperty(kFinished, true); });
}
} // namespace

CSavePass::CSavePass(QWidget *window)
    : m_window(window)
{
    // A refused pass leaves m_entered false, so its destructor does not remove the entry of the
    // pass still running.
    if (Running(window) || Closed(window))
        return;
    WatchClosing(window);
    SavingWindows().insert(window);
    m_entered = true;
}

CSavePass::~CSavePass()
{
    if (m_entered)
        SavingWindows().remove(m_window);
}

bool CSavePass::Running(const QWidget *window)
{
    return SavingWindows().contains(window);
}

bool CSavePass::Closed(const QWidget *window)
{
    const auto *dialog = qobject_cast<const QDialog *>(window);
    // The finished mark is never cleared, so visibility decides for a dialog that is shown again:
    // it counts as open until it is hidden.
    return dialog && dialog->property(kFinished).toBool() && !dialog->isVisible();
}
