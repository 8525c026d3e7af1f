// A save handler entered again does nothing while the window's save runs or
// once its dialog has closed; shown again, the dialog saves again.
#include "savepass.h"

#include <gtest/gtest.h>

#include <QDialog>

#include <functional>

namespace {

TEST(SavePassTest, RefusedWhileASaveRunsAndOnceTheDialogClosed)
{
    QDialog dialog;
    QDialog other;
    int saves = 0;
    const auto save = [&](QDialog &window, bool close, const std::function<void()> &inside = {}) {
        const CSavePass pass(&window);
        if (!pass)
            return;
        ++saves;
        if (inside)
            inside();
        if (close)
            window.accept();
    };
    // Re-entered during its own save: refused; another window's save runs.
    save(dialog, false, [&] {
        save(dialog, false);
        save(other, false);
    });
    EXPECT_EQ(saves, 2);
    EXPECT_FALSE(CSavePass::Running(&dialog));

    // Closed by its save, or by a cancel after one: no further save.
    save(dialog, true);
    save(dialog, false);
    EXPECT_EQ(saves, 3);
    other.reject();
    save(other, false);
    EXPECT_EQ(saves, 3);

    dialog.show();
    save(dialog, false);
    EXPECT_EQ(saves, 4) << "shown again, it saves again";
    dialog.hide();
}

} // namespace
