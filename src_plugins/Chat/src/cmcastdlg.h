// The message window "即时通": the conversation with everybody, the colleagues
// online, the box to write to everybody, and the private windows it owns. It
// is made hidden at login and goes at logout; "关闭" only hides it.
#pragma once

#include "bus.h"
#include "gridmgr.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>

class CChatConversation;
class CChatInput;
class CGridCtrl;
class CSingleDlg;
class QPushButton;
struct NM_GRIDVIEW;

class CMCastDlg : public QDialog {
    Q_OBJECT
public:
    explicit CMCastDlg(PFN_BUS_SEND busSend);
    ~CMCastDlg() override;

    // Caption and sending from the messaging service's state; true when its socket is open.
    bool UpdateStatus();
    // The menu button: a hidden window comes up at the desktop's right edge.
    void ShowFromMenu();

    void OnPublicLine(const QString &senderId, const QString &text);
    void OnPrivateLine(const QString &senderId, const QString &text);
    void OnPeerOnline(const QString &id, const QString &name);
    void OnPeerLogout(const QString &id);

    // For the private windows.
    void SendRecord(uint32_t flags, const QByteArray &data);
    const QString &OwnId() const { return m_ownId; }
    const QStringList &Phrases() const { return m_phrases; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void BuildLayout();
    void Send();
    void Refresh();
    void Help();
    void OnGridNotify(const NM_GRIDVIEW &nm);
    CSingleDlg *OpenPrivateWindow(const QString &id);
    int RowOf(const QString &id) const;
    QString SenderName(const QString &id) const;
    void ShowPrivateWindows(bool show);

    PFN_BUS_SEND m_busSend;
    QString m_ownId;
    QString m_ownName;
    QStringList m_phrases;
    CChatConversation *m_conversation = nullptr;
    CChatInput *m_input = nullptr;
    CGridCtrl *m_grid = nullptr;
    CGridMgr m_gridMgr;
    QList<QPointer<CSingleDlg>> m_privateWindows;
};
