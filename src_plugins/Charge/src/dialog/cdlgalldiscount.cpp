// The whole-receipt discount's small dialog.
#include "cdlgalldiscount.h"

#include "messagebox.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Lets the user choose one discount for the whole receipt, either a ratio or an amount, and hands
// it over as text in m_strRatio or m_strAmount. Typing in a field selects its radio button, and
// the ratio is selected at the start. The OK button runs this class's accept, which copies the
// chosen field and closes the dialog only if that field is filled. Nothing is computed here: the
// caller reads the two strings after acceptance and applies the discount itself.
CDlgAllDiscount::CDlgAllDiscount(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("整单打折"));
    auto *layout = new QVBoxLayout(this);
    auto *rows = new QGridLayout;
    m_byRatio = new QRadioButton(QStringLiteral("优惠比例："), this);
    m_byAmount = new QRadioButton(QStringLiteral("优惠金额："), this);
    m_ratio = new QLineEdit(this);
    m_amount = new QLineEdit(this);
    m_byRatio->setObjectName(QStringLiteral("2137"));
    m_byAmount->setObjectName(QStringLiteral("2138"));
    m_ratio->setObjectName(QStringLiteral("1003"));
    m_amount->setObjectName(QStringLiteral("2136"));
    rows->addWidget(m_byRatio, 0, 0);
    rows->addWidget(m_ratio, 0, 1);
    rows->addWidget(new QLabel(QStringLiteral("%"), this), 0, 2);
    rows->addWidget(new QLabel(QStringLiteral("优惠后应付=原应付总额 * 优惠比例，九折=90%，仅数字。"), this), 1, 0, 1, 3);
    rows->addWidget(m_byAmount, 2, 0);
    rows->addWidget(m_amount, 2, 1);
    rows->addWidget(new QLabel(QStringLiteral("元"), this), 2, 2);
    rows->addWidget(new QLabel(QStringLiteral("优惠后应付=原应付总额 - 优惠金额，请填写优惠金额。"), this), 3, 0, 1, 3);
    layout->addLayout(rows);
    for (const char *note : {"注意：整单折扣会同时修改收费明细的折后金额，按比例分配。",
                             "收费明细中【优惠锁定】的明细不参与优惠分配。",
                             "原应付总额是折后金额，是在折扣金额上进行继续打折。"})
        layout->addWidget(new QLabel(QString::fromUtf8(note), this));
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CDlgAllDiscount::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ratio, &QLineEdit::textChanged, this, [this] { m_byRatio->setChecked(true); });
    connect(m_amount, &QLineEdit::textChanged, this, [this] { m_byAmount->setChecked(true); });
    // The two radio buttons share this dialog as parent, so Qt keeps them exclusive and checking
    // one clears the other.
    m_byRatio->setChecked(true);
}

void CDlgAllDiscount::accept()
{
    // Both results are emptied first, so an earlier attempt leaves nothing behind and at most one
    // is filled on acceptance. Choosing the ratio and typing 90 gives "90" in m_strRatio and an
    // empty m_strAmount, whatever the other field holds.
    m_strRatio.clear();
    m_strAmount.clear();
    if (m_byRatio->isChecked()) {
        m_strRatio = m_ratio->text();
        if (m_strRatio.isEmpty()) {
            ShowMessageBox(QStringLiteral("请输入优惠比例！"), QString());
            // Returning without the base accept keeps the dialog open for another try.
            return;
        }
    } else {
        m_strAmount = m_amount->text();
        if (m_strAmount.isEmpty()) {
            ShowMessageBox(QStringLiteral("请输入优惠金额！"), QString());
            return;
        }
    }
    QDialog::accept();
}
