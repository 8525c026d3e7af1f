/*
 * Opens a separate window for chatting with one peer and hands typed lines to the message window
 * that owns it. The owner supplies the stock phrases, the own id and the way out to the network,
 * so it has to outlive this dialog. Send passes the text on first, then shows it in the
 * conversation and empties the input.
 */
#include "csingledlg.h"

#include "chatconversation.h"
#include "chatinput.h"
#include "chatpacket.h"
#include "cmcastdlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CSingleDlg::CSingleDlg(CMCastDlg *owner, const QString &peerId, const QString &peerName)
    : QDialog(owner, Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_owner(owner)
    , m_peerId(peerId)
    , m_conversation(new CChatConversation)
    , m_input(new CChatInput(QStringLiteral("对%1说：").arg(peerName), owner->Phrases()))
{
    // Closing destroys the dialog, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("CSingleDlg"));
    setWindowTitle(peerName);
    resize(420, 400);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_conversation, 1);
    layout->addWidget(m_input);
    auto *close = new QPushButton(QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("chatClose"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_input, &CChatInput::sendRequested, this, &CSingleDlg::Send);
    m_input->FocusText();
}

// Nothing goes to a colleague who logged out, and nothing is said about it.
void CSingleDlg::Send()
{
    // Leaving before TakeText and ClearText keeps the typed text in the input.
    if (!m_online)
        return;
    QByteArray text;
    if (!m_input->TakeText(ChatPacket::kPrivateTextBytes, &text))
        return;
    m_owner->SendRecord(NET_CHAT_TEXT | NET_FLAG_ADDRESSED, ChatPacket::PrivateLine(m_peerId, m_owner->OwnId(), text));
    m_conversation->AppendChatLine(QString(), QString::fromUtf8(text));
    m_input->ClearText();
}
