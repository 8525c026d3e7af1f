/*
 * Runs the public conversation, the list of colleagues online and the private windows. Outgoing
 * lines go from the input box through ChatPacket and SendRecord to the bus; incoming ones arrive
 * by the On... methods that the chat module calls. The grid is the register of who is online:
 * column 0 shows the name, and its cell name holds the id by which RowOf finds the row. Private
 * windows are tracked in m_privateWindows by QPointer, so one that has been destroyed reads as
 * null.
 */
#include "cmcastdlg.h"

#include "chatconversation.h"
#include "chatinput.h"
#include "chatmodule.h"
#include "chatpacket.h"
#include "csingledlg.h"

#include "gridctrl.h"
#include "listgrid.h"
#include "messagebox.h"
#include "workername.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int kColleagueGridId = 2000;

const ListGridColumn kColleagueColumns[] = {{"人员", 60}, {"域", 80}};

QStringList PresetPhrases(PFN_BUS_SEND busSend)
{
    TERM_LIST terms;
    BusSend<PM_TERM_LIST>(busSend, CChatModule::kPhraseTermClass, &terms);
    QStringList phrases;
    for (const TERM_ITEM *term : terms)
        phrases << term->name;
    // Without terms in the dictionary the box offers samples, the first of which tells the user
    // where phrases can be set up.
    if (phrases.isEmpty())
        phrases = {QStringLiteral("在词语维护中可以预置短消息，比如："), QStringLiteral("顾客来了，请接待"),
                   QStringLiteral("顾客治疗完成，请收费"), QStringLiteral("好的，我知道了")};
    return phrases;
}

// An unknown mode gives an empty text, which leaves the caption's place for it blank.
QString ModeText(int32_t mode)
{
    switch (mode) {
    case 1:
        return QStringLiteral("服务器中转");
    case 2:
        return QStringLiteral("组播");
    case 3:
        return QStringLiteral("广播");
    default:
        return QString();
    }
}

QPushButton *Button(const char *text, const char *name)
{
    auto *button = new QPushButton(QString::fromUtf8(text));
    button->setObjectName(QString::fromUtf8(name));
    // In a dialog a focused auto-default button would take over Enter from "发送", the default
    // button.
    button->setAutoDefault(false);
    return button;
}

} // namespace

CMCastDlg::CMCastDlg(PFN_BUS_SEND busSend)
    : QDialog(nullptr, Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_busSend(busSend)
    , m_phrases(PresetPhrases(busSend))
{
    setObjectName(QStringLiteral("CMCastDlg"));
    // Id and name are read once, which suffices because the window lives from one login to the
    // logout.
    BusSend<PM_USER_GET_ID>(m_busSend, 0, &m_ownId);
    m_ownName = GetWorkerName(m_busSend, m_ownId);
    BuildLayout();
    resize(440, 430);
    // UpdateStatus switches the input box on or off, so it must come after BuildLayout has made
    // it.
    UpdateStatus();
    m_input->FocusText();
}

// The private windows are children and go with it.
CMCastDlg::~CMCastDlg() = default;

void CMCastDlg::BuildLayout()
{
    m_conversation = new CChatConversation;
    m_input = new CChatInput(QStringLiteral("对所有人说："), m_phrases);
    m_grid = new CGridCtrl;
    m_grid->Create(QRect(0, 0, 150, 200), this, kColleagueGridId);
    m_grid->setObjectName(QStringLiteral("chatColleagues"));
    ListGrid::Setup(m_grid, &m_gridMgr, kColleagueColumns);
    m_grid->SetHeaderSort(true);
    m_grid->SetDefCellHeight(20);
    m_grid->setFixedWidth(150);

    auto *top = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("公共聊天记录")));
    left->addWidget(m_conversation, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("当前在线人员列表")));
    right->addWidget(m_grid, 1);
    QPushButton *refresh = Button("刷新", "chatRefresh");
    right->addWidget(refresh);
    top->addLayout(left, 1);
    top->addLayout(right);

    auto *bottom = new QHBoxLayout;
    QPushButton *help = Button("？", "chatHelp");
    QPushButton *close = Button("关闭", "chatClose");
    bottom->addWidget(help);
    bottom->addStretch(1);
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(m_input);
    layout->addLayout(bottom);

    connect(m_input, &CChatInput::sendRequested, this, &CMCastDlg::Send);
    connect(refresh, &QPushButton::clicked, this, &CMCastDlg::Refresh);
    connect(help, &QPushButton::clicked, this, &CMCastDlg::Help);
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    connect(m_grid, &CGridCtrl::notify, this, &CMCastDlg::OnGridNotify);
}

bool CMCastDlg::UpdateStatus()
{
    // Both start at zero, so a status that nobody fills in reads as closed: no mode in the
    // caption, and sending disabled.
    int32_t mode = 0;
    int32_t open = 0;
    BusSend<PM_NET_GET_STATUS>(m_busSend, &mode, &open);
    setWindowTitle(QStringLiteral("即时通(通讯方式：") + ModeText(mode)
                   + (open ? QStringLiteral("，状态：正常)") : QStringLiteral("，状态：不可通讯)")));
    m_input->SetSendingEnabled(open != 0);
    return open != 0;
}

void CMCastDlg::ShowFromMenu()
{
    // Only a hidden window is placed; one already on the screen stays where the user has put it.
    if (!isVisible()) {
        const QRect desktop = (screen() ? screen() : QApplication::primaryScreen())->availableGeometry();
        const QSize size = frameGeometry().size();
        // QRect::right() is the last column inside, hence the + 1: on a desktop 1920 wide from 0,
        // a window 440 wide goes to 1919 - 440 + 1 = 1480. Vertically it is centred, but never
        // above the desktop's top, so that a tall window keeps its title bar in reach.
        move(desktop.right() - size.width() + 1, qMax(desktop.top(), desktop.top() + (desktop.height() - size.height()) / 2));
    }
    // showNormal also brings back a minimised window, which raise alone would not.
    showNormal();
    raise();
    activateWindow();
}

void CMCastDlg::Send()
{
    QByteArray text;
    if (!m_input->TakeText(ChatPacket::kPublicTextBytes, &text))
        return;
    // The event code and the flags share one number; the receiver takes the code out with
    // NetEventCode and tests the flags bit by bit.
    uint32_t flags = NET_CHAT_TEXT;
    if (m_input->ForceReceive())
        flags |= NET_FLAG_POPUP;
    if (m_input->PlaySound())
        flags |= NET_FLAG_ALERT;
    SendRecord(flags, ChatPacket::PublicLine(m_ownId, text));
    // The line is added here because the module ignores the echo. It is the cut text, so the user
    // sees what the others receive.
    m_conversation->AppendChatLine(m_ownName, QString::fromUtf8(text));
    m_input->ClearText();
}

void CMCastDlg::SendRecord(uint32_t flags, const QByteArray &data)
{
    // The record only points at data, which must stay alive during the send; a query without
    // content carries a null pointer and length 0.
    NET_RECORD record{flags, data.isEmpty() ? nullptr : data.constData(), uint32_t(data.size())};
    BusSend<PM_NET_SEND>(m_busSend, &record, 0);
}

// The list is rebuilt only from the colleagues' answers.
void CMCastDlg::Refresh()
{
    m_grid->DeleteNonFixedRows();
    m_grid->Refresh();
    // The query goes out only with an open socket. Each answer comes back later through
    // OnPeerOnline and adds its row, so the list stays empty until then.
    if (UpdateStatus())
        SendRecord(NET_CHAT_WHO_IS_ONLINE, QByteArray());
}

void CMCastDlg::Help()
{
    ShowMessageBox(QStringLiteral("即时通功能能够让局域网内的多个客户端进行短消息通知或文字聊天\r\n\r\n"
                                  "直接输入消息内容发送给所有人\r\n\r\n"
                                  "若单独发送消息，请选择用户列表中的用户并双击\r\n\r\n"
                                  "(自己无法给自己单独发送消息)"),
                   QStringLiteral("帮助"));
    m_input->FocusText();
}

void CMCastDlg::OnGridNotify(const NM_GRIDVIEW &nm)
{
    // Double clicks on the header rows are not meant for a colleague.
    if (nm.code != NM_DBLCLK || nm.iRow < m_grid->GetFixedRowCount())
        return;
    const QString id = m_grid->GetCellName(nm.iRow, 0);
    if (!id.isEmpty())
        OpenPrivateWindow(id);
}

void CMCastDlg::OnPublicLine(const QString &senderId, const QString &text)
{
    m_conversation->AppendChatLine(SenderName(senderId), text);
    // Draws the user's attention to the window when another one is active.
    QApplication::alert(this);
}

void CMCastDlg::OnPrivateLine(const QString &senderId, const QString &text)
{
    const QString name = SenderName(senderId);
    // OpenPrivateWindow finds or makes a window and never returns null, so the line can be added
    // at once. The window also comes to the front.
    OpenPrivateWindow(senderId)->Conversation()->AppendChatLine(name, text);
}

void CMCastDlg::OnPeerOnline(const QString &id, const QString &name)
{
    if (id.isEmpty() || name.isEmpty())
        return;
    const int row = RowOf(id);
    // A colleague already listed gets the new name in the same row, so a login followed by a
    // presence answer leaves one row, not two.
    if (row >= 0) {
        m_grid->SetItemText(row, 0, name);
    } else {
        const int added = m_grid->InsertRow(name);
        m_grid->SetCellName(added, 0, id);
    }
    m_grid->Refresh();
}

void CMCastDlg::OnPeerLogout(const QString &id)
{
    // The private windows are told before the list is searched, as a colleague may have an open
    // window but no row after a refresh.
    for (const QPointer<CSingleDlg> &window : std::as_const(m_privateWindows)) {
        if (window && window->IsPeer(id))
            window->PeerGone();
    }
    const int row = RowOf(id);
    if (row < 0)
        return;
    m_grid->DeleteRow(row);
    m_grid->Refresh();
}

// A window already open for the colleague is found by asking the windows, so
// a refreshed list still leads to it.
CSingleDlg *CMCastDlg::OpenPrivateWindow(const QString &id)
{
    // Destroyed windows have left null pointers behind. Clearing them out first lets the loop
    // below call open->IsPeer without a check.
    m_privateWindows.removeAll(nullptr);
    CSingleDlg *window = nullptr;
    for (const QPointer<CSingleDlg> &open : std::as_const(m_privateWindows)) {
        if (open->IsPeer(id)) {
            window = open;
            break;
        }
    }
    if (!window) {
        const QString name = SenderName(id);
        window = new CSingleDlg(this, id, name);
        // Somebody who writes before having answered a presence query is not listed yet; the row
        // added here lets the user open the window again from the list.
        if (RowOf(id) < 0) {
            // The id has to go into the cell name, or RowOf would not find the row and a later
            // answer would add a second one.
            m_grid->SetCellName(m_grid->InsertRow(name), 0, id);
            m_grid->Refresh();
        }
        m_privateWindows << window;
    }
    window->showNormal();
    window->raise();
    return window;
}

// The search starts below the header rows and compares whole ids; -1 means not listed.
int CMCastDlg::RowOf(const QString &id) const
{
    for (int row = m_grid->GetFixedRowCount(); row < m_grid->GetRowCount(); ++row) {
        if (m_grid->GetCellName(row, 0) == id)
            return row;
    }
    return -1;
}

QString CMCastDlg::SenderName(const QString &id) const
{
    const int row = RowOf(id);
    // The list's name comes first, as the colleague's own workstation sent it; the bus is asked
    // only for ids without a row.
    QString name = row >= 0 ? m_grid->GetItemText(row, 0) : GetWorkerName(m_busSend, id);
    return name.isEmpty() ? QStringLiteral("未知") : name;
}

// A minimised message window takes its private windows with it.
void CMCastDlg::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Any change of the window state arrives here, so maximising or restoring shows the private
    // windows and minimising hides them.
    if (event->type() == QEvent::WindowStateChange)
        ShowPrivateWindows(!isMinimized());
}

void CMCastDlg::ShowPrivateWindows(bool show)
{
    for (const QPointer<CSingleDlg> &window : std::as_const(m_privateWindows)) {
        // Windows destroyed since the last OpenPrivateWindow are still in the list as null.
        if (window)
            window->setVisible(show);
    }
}
