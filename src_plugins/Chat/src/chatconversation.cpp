/*
 * Appends time-stamped lines to a read-only text box and keeps the newest in view.
 */
#include "chatconversation.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTime>

CChatConversation::CChatConversation(QWidget *parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setObjectName(QStringLiteral("chatConversation"));
}

void CChatConversation::AppendChatLine(const QString &name, const QString &text)
{
    const QString who = name.isEmpty() ? QStringLiteral("我") : name;
    // Read-only stops the user's typing but not a cursor on the document, so the text can still be
    // inserted here.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(who + QTime::currentTime().toString(QStringLiteral(" HH:mm:ss:")) + QLatin1Char('\n') + text
                      + QStringLiteral("\n\n"));
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}
