/*
 * Connects the host's bus messages to the chat window. Login makes the hidden window and logout
 * deletes it, and the handlers in between check m_window before using it. An arriving record is
 * sorted by its event code: lines, presence answers and logins go through ToWindow, logouts
 * through PeerLogout, and presence queries are answered straight back over the bus without the
 * window. Records echoed from this workstation stop early in OnNetReceived.
 */
#include "chatmodule.h"

#include "chatpacket.h"
#include "chatsound.h"
#include "cmcastdlg.h"

#include "navbutton.h"
#include "trace.h"
#include "workername.h"

#include <QPainter>
#include <QPixmap>

#include <cstring>

namespace {

constexpr uint16_t kMenuGroup = 2;

// The menu button's picture: two speech bubbles.
QPixmap BubblesPicture()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 90, 160), 1.2));
    p.setBrush(QColor(120, 180, 240));
    p.drawRoundedRect(QRectF(2, 4, 20, 13), 4, 4);
    p.drawPolygon(QPolygonF({QPointF(6, 16), QPointF(6, 21), QPointF(11, 16)}));
    p.setBrush(QColor(250, 250, 250));
    p.drawRoundedRect(QRectF(11, 13, 19, 12), 4, 4);
    p.drawPolygon(QPolygonF({QPointF(26, 24), QPointF(26, 29), QPointF(21, 24)}));
    return pixmap;
}

} // namespace

CChatModule::CChatModule(PFN_BUS_SEND busSend, MODULE_HANDLE self)
    : m_busSend(busSend)
    , m_self(self)
{
    Trace("CHAT.DLL Initializing!\n");
}

CChatModule::~CChatModule()
{
    // The pointer may already be null after a logout, and deleting null does nothing.
    delete m_window;
    Trace("CHAT.DLL Terminating!\n");
}

void CChatModule::OnHostInit()
{
    const TERM_CLASS chatClass{kPhraseTermClass, "即时通"};
    BusSend<PM_TERM_REGISTER_CLASS>(m_busSend, &chatClass, 0);
}

void CChatModule::OnUserLogin()
{
    AddButton();
    // A repeated login without a logout keeps the window and its conversation.
    if (!m_window)
        m_window = new CMCastDlg(m_busSend);
}

void CChatModule::AddButton()
{
    const NAV_ITEM button{.text = "即时通", .tooltip = "局域网内即时消息", .bitmap = nullptr,
                          .owner = m_self, .group = kMenuGroup, .command = kCommandOpen};
    AddNavButton(m_busSend, NAV_BAR_MENU, button, BubblesPicture());
}

void CChatModule::OnUserLogout()
{
    // m_window is a QPointer and turns null by itself here, so the next login makes a new window
    // for the new user.
    delete m_window;
}

void CChatModule::OnHostCommand(int command, MODULE_HANDLE owner)
{
    // The command number alone does not identify the button; the owner must be this module too.
    if (owner == m_self && command == kCommandOpen && m_window)
        m_window->ShowFromMenu();
}

void CChatModule::OnNetReceived(const NET_RECORD *record, intptr_t echo)
{
    if (!record)
        return;
    const uint16_t code = NetEventCode(record->flags);
    // This comes before the echo check, so this workstation's own login record also refreshes the
    // caption and the sending state.
    if (code == NET_USER_LOGIN && m_window)
        m_window->UpdateStatus();
    // The window has already added the user's own line when sending it; letting the echo through
    // would show it twice.
    if (echo)
        return;
    switch (code) {
    case NET_CHAT_TEXT:
    case NET_CHAT_ONLINE:
    case NET_USER_LOGIN:
        ToWindow(*record, code);
        break;
    case NET_USER_LOGOUT:
        PeerLogout(*record);
        break;
    case NET_CHAT_WHO_IS_ONLINE:
        AnswerPresence();
        break;
    default:
        break;
    }
}

void CChatModule::ToWindow(const NET_RECORD &record, uint16_t code)
{
    if (!m_window)
        return;
    if (record.flags & NET_FLAG_POPUP)
        m_window->ShowFromMenu();
    // Answers of 128 bytes or more are dropped, the same limit under which OnlineAnswer builds
    // them.
    if (code == NET_CHAT_ONLINE && record.len >= ChatPacket::kOnlineLimit)
        return;
    ChatPacket::Received received;
    if (!ChatPacket::Read(record, &received))
        return;
    // A login record is read like a presence answer, an id followed by a name, and so puts the
    // colleague on the list.
    if (code != NET_CHAT_TEXT)
        m_window->OnPeerOnline(received.id, received.text);
    else if (record.flags & NET_FLAG_ADDRESSED)
        m_window->OnPrivateLine(received.id, received.text);
    else
        m_window->OnPublicLine(received.id, received.text);
    // Reached after the record has been read, so a dropped record makes no sound.
    if (record.flags & NET_FLAG_ALERT)
        ChatSound::Play();
}

void CChatModule::PeerLogout(const NET_RECORD &record)
{
    if (!m_window || !record.data)
        return;
    const char *data = static_cast<const char *>(record.data);
    // The id ends at its NUL, at the record's end or after 34 bytes, whichever comes first; a
    // 5-byte record is read for 5 bytes at most. ChatPacket::Read would not do, as it refuses a
    // record with nothing after the id.
    const size_t bytes = strnlen(data, qMin<uint32_t>(record.len, NET_ID_FIELD_SIZE));
    m_window->OnPeerLogout(QString::fromUtf8(data, qsizetype(bytes)));
}

// Answered whether or not the window was ever shown.
void CChatModule::AnswerPresence()
{
    QString userId;
    BusSend<PM_USER_GET_ID>(m_busSend, 0, &userId);
    if (userId.isEmpty())
        return;
    const QByteArray answer = ChatPacket::OnlineAnswer(userId, GetWorkerName(m_busSend, userId));
    // The answer is empty when the name is too long for it, and then nothing is sent.
    if (answer.isEmpty())
        return;
    // The record points into answer's bytes, so answer must live until the send returns.
    NET_RECORD record{NET_CHAT_ONLINE, answer.constData(), uint32_t(answer.size())};
    BusSend<PM_NET_SEND>(m_busSend, &record, 0);
}
