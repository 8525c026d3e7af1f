/*
 * Takes the path of the data file, typed or picked in a dialog, and stores it when the page is
 * left. For an import, the file must also pass CDataFile::Inspect, whose findings go to the
 * registry and stay here for the date page. The page therefore has to come before the category and
 * date pages in an import.
 */
#include "pickfilename.h"

#include "dataoperation.h"
#include "datawizard.h"
#include "varricktexts.h"

#include "messagebox.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CPickFilename::CPickFilename(int operation, QWidget *parent)
    : CDataPage(operation, VarrickText::kPageFilename, parent)
{
    auto *layout = new QVBoxLayout(this);
    // Other operations get no hint, and no empty label takes up space for it.
    const char *hint = operation == DATA_OP_EXPORT   ? VarrickText::kExportFileHint
                       : operation == DATA_OP_IMPORT ? VarrickText::kImportFileHint
                                                     : nullptr;
    if (hint) {
        auto *label = new QLabel(QString::fromUtf8(hint), this);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    auto *row = new QHBoxLayout;
    m_pathEdit = new QLineEdit(this);
    m_choose = new QPushButton(QString::fromUtf8(VarrickText::kChoose), this);
    row->addWidget(m_pathEdit, 1);
    row->addWidget(m_choose);
    layout->addLayout(row);
    layout->addStretch();
    connect(m_choose, &QPushButton::clicked, this, &CPickFilename::Choose);
}

void CPickFilename::initializePage()
{
    // Only the first visit fills in the remembered path; later ones keep what the user entered.
    if (m_shown)
        return;
    m_shown = true;
    m_pathEdit->setText(CDataFile::RememberedPath());
}

void CPickFilename::Choose()
{
    const QString filter = QString::fromUtf8(VarrickText::kFileFilter);
    QFileDialog dialog(this, QString(), m_pathEdit->text(), filter);
    // A name typed without a suffix gets one: "backup" becomes "backup.xml".
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (Operation() == DATA_OP_IMPORT) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        // Saving accepts a file that does not exist yet, and the dialog asks before an existing
        // one is taken.
        dialog.setAcceptMode(QFileDialog::AcceptSave);
    }
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_pathEdit->setText(dialog.selectedFiles().constFirst());
}

// A Config.xml that cannot be written loses the path; the wizard goes on.
bool CPickFilename::validatePage()
{
    m_path = m_pathEdit->text();
    if (Operation() == DATA_OP_IMPORT) {
        CTableRegistry &registry = Wizard()->Registry();
        // Returns the reason for a refusal, or an empty string when the file is usable. A refusal
        // keeps the user on the page and leaves the registry's available tables alone.
        const QString refused = CDataFile::Inspect(m_path, registry.List(), m_info);
        if (!refused.isEmpty()) {
            ShowMessageBox(refused, QString());
            return false;
        }
        // CDBSortsCollection enables only the tables in this list, so it must be replaced before
        // that page is shown.
        registry.Available() = m_info.tables;
    }
    // Reached only once an import file was accepted, so a refused path is not offered next time.
    CDataFile::RememberPath(m_path);
    return true;
}
