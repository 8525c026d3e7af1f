// A private conversation with one colleague, owned by the message window. A
// colleague who logged out leaves it open but mute.
#pragma once

#include <QDialog>

class CChatConversation;
class CChatInput;
class CMCastDlg;

class CSingleDlg : public QDialog {
    Q_OBJECT
public:
    CSingleDlg(CMCastDlg *owner, const QString &peerId, const QString &peerName);

    bool IsPeer(const QString &id) const { return id == m_peerId; }
    void PeerGone() { m_online = false; }
    bool IsOnline() const { return m_online; }
    CChatConversation *Conversation() const { return m_conversation; }

private:
    void Send();

    CMCastDlg *m_owner;
    QString m_peerId;
    bool m_online = true;
    CChatConversation *m_conversation;
    CChatInput *m_input;
};
