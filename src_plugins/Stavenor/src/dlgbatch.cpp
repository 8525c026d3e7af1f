/*
 * Fills a combo box with the names of the department terms and keeps the user's choice as text.
 * The constructor builds the layout and then fills the list; OK goes through accept, and the
 * caller reads the name once the dialog has ended with Accepted.
 */
#include "dlgbatch.h"

#include "messagebox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kDepartmentClass = 45;

} // namespace

CDlgBatch::CDlgBatch(PFN_BUS_SEND busSend, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("批量修改"));
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("科室"), this), 0, 0);
    m_branches = new QComboBox(this);
    m_branches->setMinimumWidth(160);
    layout->addWidget(m_branches, 0, 1, 1, 2);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    ok->setDefault(true);
    layout->addWidget(ok, 1, 1);
    layout->addWidget(cancel, 1, 2);
    connect(ok, &QPushButton::clicked, this, &CDlgBatch::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgBatch::reject);
    FillBranches(busSend);
}

// In the term dictionary's order; nothing is chosen at first.
void CDlgBatch::FillBranches(PFN_BUS_SEND busSend)
{
    TERM_LIST terms;
    BusSend<PM_TERM_LIST>(busSend, kDepartmentClass, &terms);
    for (const TERM_ITEM *term : terms)
        m_branches->addItem(term->name);
    // Adding the first item to an empty combo box selects it, so the selection is cleared after
    // the loop.
    m_branches->setCurrentIndex(-1);
}

void CDlgBatch::accept()
{
    // Still at -1, OK shows the message and leaves the dialog open.
    if (m_branches->currentIndex() < 0) {
        ShowMessageBox(QStringLiteral("请选择科室！"), QString());
        return;
    }
    m_branch = m_branches->currentText();
    QDialog::accept();
}
