// Layout and buttons of the card dialog. No button is a default one: the
// reader's Enter confirms through the edit.
#include "dlglogincard.h"

#include "loginoptions.h"
#include "messagebox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Reads one card as typed text and hands it on in a normalised form. With CARD_MODE_LOGIN and
// options present the dialog also offers the role box and the way to the password dialog;
// otherwise both are hidden and the quit button becomes a cancel button. Enter in the edit leads
// to accept(), which cleans the text, refuses an empty one and keeps the rest for CardText().
CDlgLoginCard::CDlgLoginCard(CARD_MODE mode, CLoginOptions *options, QWidget *parent)
    : QDialog(parent), m_mode(mode), m_options(options)
{
    setWindowTitle(QStringLiteral("磁卡登录"));
    m_card = new QLineEdit(this);
    m_card->setObjectName(QStringLiteral("card"));
    m_card->setEchoMode(QLineEdit::Password);
    auto *quit = new QPushButton(QStringLiteral("退出系统"), this);
    auto *password = new QPushButton(QStringLiteral("密码登录"), this);
    auto *icCard = new QPushButton(QStringLiteral("放好IC卡后，请点击此按钮"), this);
    m_selectRole = new QCheckBox(QStringLiteral("选择登录角色"), this);
    // Push buttons in a dialog are auto-default by themselves, so the Enter that ends a card would
    // also click one of them.
    for (QPushButton *button : {quit, password, icCard})
        button->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请刷磁卡"), this));
    layout->addWidget(m_card);
    layout->addWidget(m_selectRole);
    layout->addWidget(icCard);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(password);
    buttons->addWidget(quit);
    layout->addLayout(buttons);

    icCard->hide();
    if (m_mode == CARD_MODE_LOGIN && m_options) {
        m_selectRole->setChecked(m_options->m_selectRoles);
    } else {
        password->hide();
        m_selectRole->hide();
        quit->setText(QStringLiteral("取 消"));
    }
    connect(m_card, &QLineEdit::returnPressed, this, &CDlgLoginCard::accept);
    connect(quit, &QPushButton::clicked, this, &CDlgLoginCard::reject);
    connect(password, &QPushButton::clicked, this, &CDlgLoginCard::OnPasswordLogin);
    m_card->setFocus();
}

// The full-width sentinels are mapped first so that the two removals catch them as well: "；６２＝９？"
// becomes "62=9".
QString CDlgLoginCard::NormaliseCardText(const QString &typed)
{
    QString text = typed;
    text.replace(QStringLiteral("；"), QStringLiteral(";"));
    text.replace(QStringLiteral("？"), QStringLiteral("?"));
    text.replace(QStringLiteral("＝"), QStringLiteral("="));
    text.remove(u'?');
    text.remove(u';');
    for (char16_t digit = u'０'; digit <= u'９'; ++digit)
        text.replace(QChar(digit), QChar(u'0' + (digit - u'０')));
    return text;
}

void CDlgLoginCard::accept()
{
    // Normalised before the test, so a swipe that delivered nothing but sentinels, such as ";?",
    // counts as empty.
    const QString text = NormaliseCardText(m_card->text());
    if (text.isEmpty()) {
        ShowMessageBox(QStringLiteral("不能为空！"), QString());
        return;
    }
    // The null test must stay ahead of the comparison, which dereferences m_options.
    if (m_mode == CARD_MODE_LOGIN && m_options && m_selectRole->isChecked() != m_options->m_selectRoles) {
        m_options->m_selectRoles = m_selectRole->isChecked();
        m_options->SaveLoginOptions();
    }
    m_cardText = text;
    QDialog::accept();
}

void CDlgLoginCard::OnPasswordLogin()
{
    // Tells the caller that this rejection is a switch to the password dialog, not quitting.
    m_passwordPressed = true;
    reject();
}
