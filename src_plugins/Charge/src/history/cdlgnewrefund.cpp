// The refund reason and its confirmation.
#include "cdlgnewrefund.h"

#include "messagebox.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

CDlgNewRefund::CDlgNewRefund(QWidget *parent)
    : QDialog(parent)
    , m_reason(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("退费申请"));
    resize(400, 220);
    (new QLabel(QStringLiteral("退费原因"), this))->setGeometry(10, 10, 100, 24);
    m_reason->setGeometry(10, 40, 380, 120);
    // The object names are control numbers, so the widgets can be found by number from outside.
    m_reason->setObjectName(QStringLiteral("1003"));
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setGeometry(180, 175, 100, 30);
    ok->setObjectName(QStringLiteral("1"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setGeometry(290, 175, 100, 30);
    cancel->setObjectName(QStringLiteral("2"));
    connect(ok, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CDlgNewRefund::OnOk()
{
    // The text is taken before the question, so m_strReason is set even when the user answers no.
    // In that case the dialog stays open, and the next OK reads the text again. Only the result
    // Accepted tells that the reason was confirmed.
    m_strReason = m_reason->toPlainText();
    if (AskYesNo(QStringLiteral("确定已填写完成退费原因开始退费申请吗?"), QStringLiteral("票据作废（冲正）提示")))
        accept();
}
