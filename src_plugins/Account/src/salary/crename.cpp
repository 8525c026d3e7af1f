/*
 * Asks for a name in a one-line box and hands it back through Name() once the dialog is accepted.
 */
#include "crename.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CRename::CRename(const QString &name, QWidget *parent)
    : QDialog(parent)
    , m_name(name)
{
    setWindowTitle(QStringLiteral("薪资项名称"));
    setObjectName(QStringLiteral("salaryItemName"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("输入你想要的名称"), this));
    m_edit = new QLineEdit(name, this);
    m_edit->setObjectName(QStringLiteral("name"));
    m_edit->setMaxLength(20);
    layout->addWidget(m_edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CRename::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CRename::reject);
    layout->addWidget(buttons);
}

void CRename::accept()
{
    // m_name still holds the name passed in. The comparison is exact: a changed letter case or an
    // added space counts as a new name.
    if (m_edit->text() == m_name) {
        reject();
        return;
    }
    // Set before the dialog closes, so Name() is already the new text when the caller resumes.
    m_name = m_edit->text();
    QDialog::accept();
}
