// A chat window's conversation: each line as "name HH:MM:SS:", the text and
// an empty line, always added at the end and scrolled into view.
#pragma once

#include <QPlainTextEdit>

class CChatConversation : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CChatConversation(QWidget *parent = nullptr);

    // An empty name is the user's own line ("我").
    void AppendChatLine(const QString &name, const QString &text);
};
