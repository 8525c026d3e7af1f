// The chat as other workstations and the user meet it: presence answers,
// lines to everybody and to one colleague, the colleagues list, the caption
// by the messaging state, and records that do not hold what they claim.
#include "serverwait.h"
#include "gridctrl.h"
#include "messagebox.h"
#include "testbus.h"
#include "testfakes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

constexpr int kField = NET_ID_FIELD_SIZE;

// Lays out an id as records carry it: the text, then NUL bytes up to kField. The resize would also
// cut a longer id, which would leave no NUL at the end.
QByteArray Field(const QByteArray &text)
{
    QByteArray field = text;
    field.resize(kField, '\0');
    return field;
}

// Loads the Chat module on a test bus and plays the host around it. The handlers answer from the
// fixture's fields, so a test changes userId, mode or socketOpen and the module sees the new value
// at its next question. What the module registers, shows or sends collects in the lists and in
// fakes.sent.
class ChatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(soundDir.isValid());
        WriteFakePlayer();
        // The answerer notes "caption:text" and says Ok at once, since a real box would stop the
        // test and wait for a click.
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            boxes << request.caption + QLatin1Char(':') + request.text;
            return QMessageBox::Ok;
        });
        fakes.staffNames[QStringLiteral("u1")] = QStringLiteral("张前台");
        fakes.staffNames[QStringLiteral("u2")] = QStringLiteral("李医生");
        fakes.staffNames[QStringLiteral("u3")] = QStringLiteral("王护士");
        fakes.Install(bus);
        bus.AddHandler(PM_USER_GET_ID, [this](intptr_t, intptr_t b) { *BusArgB<PM_USER_GET_ID>(b) = userId; });
        bus.AddHandler(PM_NET_GET_STATUS, [this](intptr_t a, intptr_t b) {
            // A caller may pass null for the mode or for the socket state, so each pointer is
            // checked by itself.
            if (auto *out = BusArgA<PM_NET_GET_STATUS>(a))
                *out = mode;
            if (auto *out = BusArgB<PM_NET_GET_STATUS>(b))
                *out = socketOpen;
        });
        bus.AddHandler(PM_TERM_REGISTER_CLASS, [this](intptr_t a, intptr_t) {
            termClasses << QString::fromUtf8(BusArgA<PM_TERM_REGISTER_CLASS>(a)->caption);
        });
        bus.AddHandler(PM_UI_ADD_NAV_ITEM, [this](intptr_t a, intptr_t) {
            const auto *item = BusArgA<PM_UI_ADD_NAV_ITEM>(a);
            buttons << QString::fromUtf8(item->text);
            // The fixture keeps just the text of the button and frees the bitmap that came with
            // it.
            delete item->bitmap;
        });
        // The fakes and handlers must be in place before this, or what the module asks and
        // registers while loading and in the host's init would go unanswered and unrecorded.
        chat = bus.Load(CTestBus::ModulePath("Chat"));
        ASSERT_TRUE(chat) << bus.LastError().toStdString();
        bus.RunHostInit();
    }

    // The logout comes first, while the handlers can still answer. The answerer is then reset
    // because it captures this fixture, which is about to be destroyed. The old PATH comes back
    // last, so later tests do not find the fake player.
    void TearDown() override
    {
        bus.Send(PM_USER_LOGOUT);
        SetMessageBoxAnswerer({});
        EXPECT_TRUE(bus.Exit());
        qputenv("PATH", oldPath);
    }

    // A stand-in for the system's player: it notes each sound it is asked for.
    void WriteFakePlayer()
    {
        QFile player(soundDir.filePath(QStringLiteral("aplay")));
        ASSERT_TRUE(player.open(QIODevice::WriteOnly));
        // The script appends its arguments as one line per call, which lets PlayedCount count
        // sounds by counting newlines.
        player.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n").arg(PlayedPath()).toUtf8());
        player.close();
        player.setPermissions(player.permissions() | QFileDevice::ExeOwner);
        oldPath = qgetenv("PATH");
        // The directory goes in front of the old PATH, so a search for aplay finds the fake before
        // a real one.
        qputenv("PATH", soundDir.path().toUtf8() + ':' + oldPath);
    }

    QString PlayedPath() const { return soundDir.filePath(QStringLiteral("played")); }

    int PlayedCount() const
    {
        QFile played(PlayedPath());
        // The script creates the file at the first sound, so a missing file means that nothing was
        // played.
        if (!played.open(QIODevice::ReadOnly))
            return 0;
        return int(played.readAll().count('\n'));
    }

    void Login() { bus.Send(PM_USER_LOGIN); }

    // Delivers a record as if it came from the network; a nonzero echo marks it as the
    // workstation's own. The record borrows the bytes of data, so it is valid just during the
    // Send. Empty data goes out as a null pointer with size 0.
    void Receive(uint32_t flags, const QByteArray &data, intptr_t echo = 0)
    {
        const NET_RECORD record{flags, data.isEmpty() ? nullptr : data.constData(), uint32_t(data.size())};
        bus.Send(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&record), echo);
    }

    void PeerOnline(const QByteArray &id, const QString &name) { Receive(NET_CHAT_ONLINE, Field(id) + name.toUtf8()); }

    // Finds hidden windows as well, so a test can tell a window that exists unseen from one that
    // is gone, which gives null.
    static QWidget *TopLevel(const char *name)
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String(name))
                return widget;
        }
        return nullptr;
    }

    static QList<QWidget *> PrivateWindows()
    {
        QList<QWidget *> windows;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("CSingleDlg"))
                windows << widget;
        }
        return windows;
    }

    static QWidget *MessageWindow() { return TopLevel("CMCastDlg"); }

    static QString Conversation(QWidget *window)
    {
        return window->findChild<QPlainTextEdit *>(QStringLiteral("chatConversation"))->toPlainText();
    }

    // Reads the first column below the fixed header rows, in the order shown.
    static QStringList Colleagues()
    {
        auto *grid = MessageWindow()->findChild<CGridCtrl *>(QStringLiteral("chatColleagues"));
        QStringList names;
        for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row)
            names << grid->GetItemText(row, 0);
        return names;
    }

    static void Type(QWidget *window, const QString &text)
    {
        auto *box = window->findChild<QPlainTextEdit *>(QStringLiteral("chatText"));
        box->setPlainText(text);
    }

    static void Click(QWidget *window, const char *name)
    {
        window->findChild<QAbstractButton *>(QString::fromUtf8(name))->click();
    }

    // Compares the event without its flags, so public and private lines both turn up under
    // NET_CHAT_TEXT. The test then checks the flags itself.
    QList<CTestFakes::SentRecord> SentOf(uint16_t event) const
    {
        QList<CTestFakes::SentRecord> records;
        for (const auto &record : fakes.sent) {
            if (record.event == event)
                records << record;
        }
        return records;
    }

    CTestBus &bus = CTestBus::Instance();
    CTestFakes fakes;
    MODULE_HANDLE chat = nullptr;
    QString userId = QStringLiteral("u1");
    int32_t mode = 3;
    int32_t socketOpen = 1;
    QStringList boxes;
    QStringList termClasses;
    QStringList buttons;
    QTemporaryDir soundDir;
    QByteArray oldPath;
};

TEST_F(ChatTest, LoginAddsTheButtonAndAHiddenWindow)
{
    EXPECT_EQ(termClasses, QStringList{QStringLiteral("即时通")});
    Login();
    EXPECT_EQ(buttons, QStringList{QStringLiteral("即时通")});
    ASSERT_TRUE(MessageWindow());
    EXPECT_FALSE(MessageWindow()->isVisible());
    // The command carries the module's own handle as its owner. It shows the window that login
    // created hidden, and logout then destroys that window.
    bus.Send(PM_HOST_COMMAND, 1, reinterpret_cast<intptr_t>(chat));
    EXPECT_TRUE(MessageWindow()->isVisible());
    bus.Send(PM_USER_LOGOUT);
    EXPECT_FALSE(MessageWindow());
}

// Presence queries are answered before any window was shown, never to the
// own echo, and never with a record that would reach 128 bytes.
TEST_F(ChatTest, PresenceQueriesAreAnsweredWithinTheLimit)
{
    struct Case {
        const char *what;
        QString name;
        intptr_t echo;
        bool answered;
    };
    // The last two cases sit on either side of the limit: 93 name bytes still fit, while 94 bring
    // the record to 128. That corresponds to an id field of 34 bytes, as 34 + 93 = 127.
    const Case cases[] = {
        {"another desk asks", QStringLiteral("张前台"), 0, true},
        {"own echo", QStringLiteral("张前台"), 1, false},
        {"93 name bytes", QString(93, QLatin1Char('n')), 0, true},
        {"94 name bytes", QString(94, QLatin1Char('n')), 0, false},
    };
    Login();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The name changes after login, so the answer passes just if the module looks the name up
        // when it is asked.
        fakes.staffNames[QStringLiteral("u1")] = c.name;
        fakes.sent.clear();
        Receive(NET_CHAT_WHO_IS_ONLINE, QByteArray(), c.echo);
        const auto answers = SentOf(NET_CHAT_ONLINE);
        // This must be an ASSERT, because answers[0] is read below and would be out of range in an
        // empty list.
        ASSERT_EQ(answers.size(), c.answered ? 1 : 0);
        if (c.answered) {
            EXPECT_EQ(answers[0].data, Field("u1") + c.name.toUtf8());
            EXPECT_EQ(answers[0].flags, uint32_t(NET_CHAT_ONLINE));
        }
    }
    EXPECT_FALSE(MessageWindow()->isVisible());
}

TEST_F(ChatTest, PublicLineWithPopupAndAlertOpensTheWindowAndRingsOnce)
{
    Login();
    // The name differs from the staff name 李医生 on purpose: the prefix checked below shows that the
    // list comes first.
    PeerOnline("u2", QStringLiteral("李大夫"));
    Receive(NET_CHAT_TEXT | NET_FLAG_POPUP | NET_FLAG_ALERT, Field("u2") + QStringLiteral("顾客来了").toUtf8());
    ASSERT_TRUE(MessageWindow()->isVisible());
    EXPECT_TRUE(Conversation(MessageWindow()).startsWith(QStringLiteral("李大夫 ")));
    EXPECT_TRUE(Conversation(MessageWindow()).contains(QStringLiteral(":\n顾客来了\n\n")));
    // The player runs as a process of its own, so its line may reach the file some time after the
    // record was handled.
    EXPECT_TRUE(AwaitServer([this] { return PlayedCount() >= 1; }));
    QThread::msleep(100);   // time for a second ring, which must not come
    EXPECT_EQ(PlayedCount(), 1);
}

// The sender's name comes from the list, else the staff names, never from the record.
TEST_F(ChatTest, SenderNamesAndPrivateWindows)
{
    Login();
    // The id u9 is in neither the colleagues list nor the staff names, which leaves 未知.
    Receive(NET_CHAT_TEXT, Field("u9") + QByteArray("hello"));
    EXPECT_TRUE(Conversation(MessageWindow()).startsWith(QStringLiteral("未知 ")));

    // An incoming private line holds the sender's id field and the text. The line sent further
    // down holds two fields, first the recipient and then the sender.
    Receive(NET_CHAT_TEXT | NET_FLAG_ADDRESSED, Field("u3") + QStringLiteral("在吗").toUtf8());
    ASSERT_EQ(PrivateWindows().size(), 1);
    QWidget *window = PrivateWindows().first();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("王护士"));
    EXPECT_TRUE(window->isVisible());
    // Nobody announced u3 as online; the private line alone put the colleague into the list.
    EXPECT_EQ(Colleagues(), QStringList{QStringLiteral("王护士")});

    // A refresh empties the list and asks anew who is online. The next line from u3 must still
    // find the open window by its id, instead of opening a second one.
    Click(MessageWindow(), "chatRefresh");
    EXPECT_EQ(Colleagues(), QStringList());
    EXPECT_EQ(SentOf(NET_CHAT_WHO_IS_ONLINE).size(), 1);
    Receive(NET_CHAT_TEXT | NET_FLAG_ADDRESSED, Field("u3") + QStringLiteral("还在吗").toUtf8());
    EXPECT_EQ(PrivateWindows(), QList<QWidget *>{window});
    EXPECT_TRUE(Conversation(window).contains(QStringLiteral("还在吗")));

    Type(window, QStringLiteral("在"));
    Click(window, "chatSend");
    const auto lines = SentOf(NET_CHAT_TEXT);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].flags, uint32_t(NET_CHAT_TEXT | NET_FLAG_ADDRESSED));
    EXPECT_EQ(lines[0].data, Field("u3") + Field("u1") + QStringLiteral("在").toUtf8());
    EXPECT_TRUE(Conversation(window).contains(QStringLiteral("我 ")));

    // This line fills the window for the picture, which is saved as chat.png in the build
    // directory.
    PeerOnline("u2", QStringLiteral("李医生"));
    Receive(NET_CHAT_TEXT, Field("u2") + QStringLiteral("顾客治疗完成，请收费").toUtf8());
    MessageWindow()->show();
    EXPECT_TRUE(MessageWindow()->grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath(QStringLiteral("chat.png"))));
}

TEST_F(ChatTest, PeerLogoutMutesItsWindowAndDropsTheRow)
{
    Login();
    PeerOnline("u2", QStringLiteral("李医生"));
    PeerOnline("u3", QStringLiteral("王护士"));
    Receive(NET_CHAT_TEXT | NET_FLAG_ADDRESSED, Field("u2") + QByteArray("x"));
    ASSERT_EQ(PrivateWindows().size(), 1);
    // The logout record holds the bare id, without the padding that Field adds.
    Receive(NET_USER_LOGOUT, QByteArray("u2"));
    EXPECT_EQ(Colleagues(), QStringList{QStringLiteral("王护士")});
    QWidget *window = PrivateWindows().first();
    Type(window, QStringLiteral("还在吗"));
    Click(window, "chatSend");
    EXPECT_TRUE(SentOf(NET_CHAT_TEXT).isEmpty());
    // Sending to a colleague who is gone fails silently: no record and no message box.
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(ChatTest, SendingToEverybody)
{
    Login();
    QWidget *window = MessageWindow();
    // The text box is still empty here, so the click must bring the hint and send nothing.
    Click(window, "chatSend");
    EXPECT_EQ(boxes, QStringList{QStringLiteral("提示:消息内容不得为空")});
    EXPECT_TRUE(SentOf(NET_CHAT_TEXT).isEmpty());

    window->findChild<QAbstractButton *>(QStringLiteral("chatForce"))->setChecked(true);
    Type(window, QString(400, QChar(0x7259)));   // 1,200 bytes of 牙
    Click(window, "chatSend");
    const auto lines = SentOf(NET_CHAT_TEXT);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].flags, uint32_t(NET_CHAT_TEXT | NET_FLAG_POPUP));
    // The text is cut at a whole character: 329 characters of 3 bytes make 987 bytes, and a 330th
    // would make 990. The limit therefore lies between 987 and 989 bytes, and half a character
    // would show up as a difference here.
    EXPECT_EQ(lines[0].data, Field("u1") + QString(329, QChar(0x7259)).toUtf8());
    EXPECT_TRUE(Conversation(window).startsWith(QStringLiteral("张前台 ")));
    // The box is emptied although the last 71 characters were cut off and not sent.
    EXPECT_TRUE(window->findChild<QPlainTextEdit *>(QStringLiteral("chatText"))->toPlainText().isEmpty());
}

TEST_F(ChatTest, CaptionFollowsTheMessagingState)
{
    struct Case {
        int32_t mode;
        int32_t open;
        const char *caption;
    };
    const Case cases[] = {
        {1, 0, "即时通(通讯方式：服务器中转，状态：不可通讯)"},
        {2, 1, "即时通(通讯方式：组播，状态：正常)"},
        {3, 1, "即时通(通讯方式：广播，状态：正常)"},
    };
    Login();
    for (const Case &c : cases) {
        mode = c.mode;
        socketOpen = c.open;
        // Changing the fields alone tells the module nothing. The echo of the own login is the
        // event after which the caption and the send button must show the new state.
        Receive(NET_USER_LOGIN, Field("u1") + QStringLiteral("张前台").toUtf8(), 1);
        EXPECT_EQ(MessageWindow()->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(MessageWindow()->findChild<QAbstractButton *>(QStringLiteral("chatSend"))->isEnabled(), c.open != 0);
    }
}

// Records that do not hold what they claim show nothing.
TEST_F(ChatTest, MalformedRecordsAreDropped)
{
    struct Case {
        const char *what;
        uint32_t flags;
        QByteArray data;
    };
    // Each record misses its format by one detail. The two filled with 'u' have no NUL within the
    // id field, and the presence answer is padded to exactly 128 bytes, the first length that is
    // refused.
    const Case cases[] = {
        {"line of only the id field", NET_CHAT_TEXT, Field("u2")},
        {"id field without its NUL", NET_CHAT_TEXT, QByteArray(kField, 'u') + "text"},
        {"private line of only the id", NET_CHAT_TEXT | NET_FLAG_ADDRESSED, Field("u2")},
        {"presence answer of 128 bytes", NET_CHAT_ONLINE, Field("u2") + QByteArray(128 - kField, 'n')},
        {"login without its NUL", NET_USER_LOGIN, QByteArray(kField + 4, 'u')},
    };
    Login();
    // All cases share one login, so whatever a record leaves behind also fails the cases after it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Receive(c.flags, c.data);
        EXPECT_TRUE(Conversation(MessageWindow()).isEmpty());
        EXPECT_TRUE(Colleagues().isEmpty());
        EXPECT_TRUE(PrivateWindows().isEmpty());
    }
}

} // namespace
