// The writing part of both chat windows: the label, the text box, the preset
// phrases typed in at the caret, "强制接收", "播放音乐" and "发送". Enter in
// the text box sends, as the default button would; Shift+Enter breaks the line.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class CChatInput : public QWidget {
    Q_OBJECT
public:
    CChatInput(const QString &label, const QStringList &phrases, QWidget *parent = nullptr);

    // The text cut to maxBytes of UTF-8; false, after telling the user, when
    // there is none.
    bool TakeText(int maxBytes, QByteArray *text);
    // Empties the text box and gives it the focus.
    void ClearText();
    void FocusText();
    void SetSendingEnabled(bool enabled);
    bool ForceReceive() const;
    bool PlaySound() const;

signals:
    void sendRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void TypePhrase(int index);

    QComboBox *m_phrases;
    QPlainTextEdit *m_text;
    QCheckBox *m_force;
    QCheckBox *m_sound;
    QPushButton *m_send;
};
