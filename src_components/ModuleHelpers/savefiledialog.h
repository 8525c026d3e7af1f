// The one way to ask for a file to write: a name typed without its ending
// gets the ending inside the dialog, before the dialog checks whether the
// file exists, so an existing file is never replaced without the question.
#pragma once

#include <QString>

class QWidget;

namespace SaveFileDialog {

// The chosen path ("" when cancelled); ending without the dot ("xlsx").
QString Ask(QWidget *parent, const QString &title, const QString &filter, const QString &ending,
            const QString &folder = QString());

} // namespace SaveFileDialog
