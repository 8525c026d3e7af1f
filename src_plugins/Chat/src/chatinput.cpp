/*
 * Builds the writing row shared by the chat windows and turns the send button and a plain Enter
 * into one signal, sendRequested. Nothing is sent here: the owner answers the signal by calling
 * TakeText, reads the two tick boxes, and calls ClearText once the line is on its way. The send
 * button's enabled state also decides whether Enter may send.
 */
#include "chatinput.h"

#include "chatpacket.h"
#include "messagebox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CChatInput::CChatInput(const QString &label, const QStringList &phrases, QWidget *parent)
    : QWidget(parent)
    , m_phrases(new QComboBox)
    , m_text(new QPlainTextEdit)
    , m_force(new QCheckBox(QStringLiteral("强制接收")))
    , m_sound(new QCheckBox(QStringLiteral("播放音乐")))
    , m_send(new QPushButton(QStringLiteral("发送")))
{
    m_phrases->setObjectName(QStringLiteral("chatPhrases"));
    m_phrases->addItems(phrases);
    // No phrase is preselected, so the first one can be picked like the others.
    m_phrases->setCurrentIndex(-1);
    m_text->setObjectName(QStringLiteral("chatText"));
    m_text->setMaximumHeight(90);
    // The filter sees the keys before the text box does; without it Enter would break the line.
    m_text->installEventFilter(this);
    m_force->setObjectName(QStringLiteral("chatForce"));
    m_sound->setObjectName(QStringLiteral("chatSound"));
    m_send->setObjectName(QStringLiteral("chatSend"));
    m_send->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *labelRow = new QHBoxLayout;
    auto *caption = new QLabel(label);
    caption->setObjectName(QStringLiteral("chatTextLabel"));
    labelRow->addWidget(caption);
    labelRow->addStretch(1);
    labelRow->addWidget(m_phrases, 2);
    layout->addLayout(labelRow);
    layout->addWidget(m_text);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_force);
    buttons->addWidget(m_sound);
    buttons->addStretch(1);
    buttons->addWidget(m_send);
    layout->addLayout(buttons);

    // activated comes from the user's choice, even of the phrase already shown, so the same phrase
    // can be typed in twice running.
    connect(m_phrases, &QComboBox::activated, this, &CChatInput::TypePhrase);
    connect(m_send, &QPushButton::clicked, this, &CChatInput::sendRequested);
}

// The text box is left as it is, so nothing is lost if the caller stops. Blanks are not trimmed,
// and a text of spaces alone counts as text.
bool CChatInput::TakeText(int maxBytes, QByteArray *text)
{
    *text = ChatPacket::CutUtf8(m_text->toPlainText(), maxBytes);
    if (!text->isEmpty())
        return true;
    ShowMessageBox(QStringLiteral("消息内容不得为空"), QStringLiteral("提示"));
    FocusText();
    return false;
}

void CChatInput::ClearText()
{
    m_text->clear();
    FocusText();
}

void CChatInput::FocusText()
{
    m_text->setFocus();
}

void CChatInput::SetSendingEnabled(bool enabled)
{
    m_text->setEnabled(enabled);
    m_send->setEnabled(enabled);
}

bool CChatInput::ForceReceive() const
{
    return m_force->isChecked();
}

bool CChatInput::PlaySound() const
{
    return m_sound->isChecked();
}

bool CChatInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Return and the keypad's Enter count alike; with Shift the key goes on to the text box
        // and breaks the line.
        if (enter && !(key->modifiers() & Qt::ShiftModifier)) {
            if (m_send->isEnabled())
                emit sendRequested();
            // The key is swallowed even while sending is disabled, so it leaves no stray line
            // break.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CChatInput::TypePhrase(int index)
{
    if (index < 0)
        return;
    // The phrase goes in at the caret, replacing any selected text, and can be edited before it is
    // sent.
    m_text->insertPlainText(m_phrases->itemText(index));
    FocusText();
}
