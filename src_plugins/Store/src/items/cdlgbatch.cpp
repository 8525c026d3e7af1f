// The bulk settings dialog; no choice is made for the user.
#include "cdlgbatch.h"

#include "messagebox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>
#include <QRadioButton>

// Builds the form by hand and checks it in accept, which turns a ticked group into 1 or 0 and an
// unticked one into -1. No radio button starts checked, so a ticked group without a choice is
// refused instead of getting a default.
CDlgBatch::CDlgBatch(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("批量修改物品设置"));
    m_showGroup = new QCheckBox(QStringLiteral("物品是否显示"), this);
    m_dateGroup = new QCheckBox(QStringLiteral("有无有效期"), this);
    m_shown = new QRadioButton(QStringLiteral("显示"), this);
    m_hidden = new QRadioButton(QStringLiteral("隐藏"), this);
    m_withDate = new QRadioButton(QStringLiteral("有有效期"), this);
    m_withoutDate = new QRadioButton(QStringLiteral("无有效期"), this);
    // All four radio buttons share one parent and would otherwise exclude each other; two groups
    // let one choice be made in each row.
    auto *showButtons = new QButtonGroup(this);
    showButtons->addButton(m_shown);
    showButtons->addButton(m_hidden);
    auto *dateButtons = new QButtonGroup(this);
    dateButtons->addButton(m_withDate);
    dateButtons->addButton(m_withoutDate);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    auto *layout = new QGridLayout(this);
    layout->addWidget(m_showGroup, 0, 0);
    layout->addWidget(m_shown, 0, 1);
    layout->addWidget(m_hidden, 0, 2);
    layout->addWidget(m_dateGroup, 1, 0);
    layout->addWidget(m_withDate, 1, 1);
    layout->addWidget(m_withoutDate, 1, 2);
    layout->addWidget(ok, 2, 1);
    layout->addWidget(cancel, 2, 2);
    connect(ok, &QPushButton::clicked, this, &CDlgBatch::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgBatch::reject);
}

void CDlgBatch::accept()
{
    if (!m_showGroup->isChecked() && !m_dateGroup->isChecked()) {
        ShowMessageBox(QStringLiteral("请至少选中一种批量修改内容进行更新！"), windowTitle());
        return;
    }
    // Collected in locals first, so a refusal at the second group does not leave the first result
    // half set. Ticking only the first group with its second button gives bShow 0 and checkDate
    // -1.
    int show = -1;
    int date = -1;
    if (m_showGroup->isChecked()) {
        if (!m_shown->isChecked() && !m_hidden->isChecked()) {
            ShowMessageBox(QStringLiteral("请选择是否显示！"), windowTitle());
            return;
        }
        show = m_shown->isChecked() ? 1 : 0;
    }
    if (m_dateGroup->isChecked()) {
        if (!m_withDate->isChecked() && !m_withoutDate->isChecked()) {
            ShowMessageBox(QStringLiteral("请选择是否有有效期！"), windowTitle());
            return;
        }
        date = m_withDate->isChecked() ? 1 : 0;
    }
    bShow = show;
    checkDate = date;
    QDialog::accept();
}
