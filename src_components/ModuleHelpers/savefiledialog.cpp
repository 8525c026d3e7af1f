/*
 * Runs a modal save dialog and returns the first selected path.
 */
#include "savefiledialog.h"

#include <QFileDialog>

namespace SaveFileDialog {

QString Ask(QWidget *parent, const QString &title, const QString &filter, const QString &ending,
            const QString &folder)
{
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile also accepts a name that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    // With the ending "xlsx", a typed "report" becomes "report.xlsx".
    dialog.setDefaultSuffix(ending);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace SaveFileDialog
