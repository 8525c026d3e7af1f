// A name typed without its ending is checked with the ending: an existing
// file of that name is replaced only after the question.
#include "savefiledialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

struct TypedNameCase {
    const char *name;
    const char *typed;
    QMessageBox::StandardButton answer;   // NoButton: no question expected
    const char *chosen;                   // "" when nothing was chosen
};

const TypedNameCase kTypedNameCases[] = {
    {"bare name over a workbook, replaced", "report", QMessageBox::Yes, "report.xlsx"},
    {"bare name over a workbook, kept", "report", QMessageBox::No, ""},
    {"full name over a workbook", "report.xlsx", QMessageBox::Yes, "report.xlsx"},
    {"new bare name", "march", QMessageBox::NoButton, "march.xlsx"},
};

// Types the name into the dialog and accepts it; answers the question it
// asks. A dialog still open after a "No" is cancelled.
void TypeIntoDialog(QObject *context, const QString &typed, QMessageBox::StandardButton answer, QString *asked)
{
    QTimer::singleShot(0, context, [context, typed, answer, asked] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(typed);
        QTimer::singleShot(0, context, [answer, asked] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            *asked = box->text();
            box->button(answer == QMessageBox::NoButton ? QMessageBox::No : answer)->click();
        });
        static_cast<QDialog *>(dialog)->accept();   // the "save" button's own slot
        if (dialog->isVisible())
            dialog->reject();
    });
}

} // namespace

TEST(SaveFileDialogTest, ATypedNameIsCheckedWithItsEnding)
{
    for (const TypedNameCase &c : kTypedNameCases) {
        QTemporaryDir folder;
        QFile existing(folder.filePath(QStringLiteral("report.xlsx")));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.close();
        QObject context;
        QString asked;
        TypeIntoDialog(&context, QString::fromUtf8(c.typed), c.answer, &asked);
        const QString chosen = SaveFileDialog::Ask(nullptr, QStringLiteral("导出到Excel"),
                                                   QStringLiteral("Excel (*.xlsx)"), QStringLiteral("xlsx"),
                                                   folder.path());
        if (c.answer == QMessageBox::NoButton)
            EXPECT_TRUE(asked.isEmpty()) << c.name << ": " << asked.toStdString();
        else
            EXPECT_TRUE(asked.contains(QStringLiteral("report.xlsx"))) << c.name << ": " << asked.toStdString();
        EXPECT_EQ(chosen, *c.chosen ? folder.filePath(QString::fromUtf8(c.chosen)) : QString()) << c.name;
    }
}
