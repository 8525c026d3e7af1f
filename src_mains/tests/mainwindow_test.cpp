// The main window's services as modules use them over the bus: views and
// their tabs, the menu bar and the left bar across login and logout, bar
// sizes kept in Config.xml, hot keys and the clock.
#include "hostwindowfixture.h"

#include "configxml.h"
#include "leftbar.h"
#include "menubar.h"
#include "messagebox.h"
#include "programstart.h"
#include "savewait.h"
#include "serverwait.h"
#include "viewbar.h"
#include "viewregistry.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class BaseView : public QWidget {
    Q_OBJECT
public:
    // Q_INVOKABLE puts the constructor into the meta-object. That is what lets a view be built by
    // someone who holds nothing but its QMetaObject.
    Q_INVOKABLE explicit BaseView(QWidget *parent = nullptr) : QWidget(parent) {}
};

class DerivedView : public BaseView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit DerivedView(QWidget *parent = nullptr) : BaseView(parent) {}
};

class OtherView : public QWidget {
    Q_OBJECT
public:
    // Takes the keyboard focus and records the keys that reach it. A key that the host takes as a
    // hot key must therefore be missing from the list.
    Q_INVOKABLE explicit OtherView(QWidget *parent = nullptr) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys.append(event->key()); }
};

// Asked on closing; keeps itself open while closing is refused.
class AskingView : public QWidget {
    Q_OBJECT
public:
    Q_INVOKABLE explicit AskingView(QWidget *parent = nullptr) : QWidget(parent) {}
    // Both are static because the host builds the view and the test has no object to set them on
    // beforehand. They outlive the view, so a test sets them before relying on them.
    static inline int asked = 0;
    static inline bool refuse = false;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++asked;
        // A close event that is not accepted makes QWidget::close() return false and leaves the
        // widget open.
        event->setAccepted(!refuse);
    }
};

class NotBuildableView : public QWidget {   // no invokable constructor
    Q_OBJECT
public:
    explicit NotBuildableView(QWidget *parent = nullptr) : QWidget(parent) {}
};

class OwnFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    // A frame class that a module may name in VIEW_OPEN. The test recognises it by qobject_cast.
    Q_INVOKABLE explicit OwnFrame(QWidget *parent = nullptr) : QMdiSubWindow(parent) {}
};

const QMetaObject *const kBase = &BaseView::staticMetaObject;
const QMetaObject *const kDerived = &DerivedView::staticMetaObject;
const QMetaObject *const kOther = &OtherView::staticMetaObject;

// What a module sees of the host's answers and clicks.
struct ModuleRecord {
    QList<QPair<int, MODULE_HANDLE>> commands;
    QSet<int> heldRights;
    int groupNumber = 0;   // answers of PM_UI_ADD_PAGE at its last login
    int pageNumber = 0;
} module;
// Serves only as an address: a handle that is not null and that no other owner shares. Its value
// is not used.
int moduleTag;
MODULE_HANDLE const kModule = &moduleTag;

void RecordCommand(intptr_t a, intptr_t b) { module.commands.append({int(a), reinterpret_cast<MODULE_HANDLE>(b)}); }
// Writes 1 or 0 over whatever the caller had set. A test that does not register this handler
// leaves the caller's preset standing.
void AnswerRight(intptr_t a, intptr_t b) { *reinterpret_cast<int32_t *>(b) = module.heldRights.contains(int(a)); }

class MainWindowTest : public HostWindowFixture {
protected:
    void SetUp() override
    {
        HostWindowFixture::SetUp();
        // The record is global, as the bus handlers are plain functions, so each test has to clear
        // it.
        module = {};
    }

    QStringList tabTitles() const
    {
        QStringList titles;
        for (const CViewBar::Tab &tab : frame->viewBar()->tabs())
            titles.append(tab.title);
        return titles;
    }
    // Returns a list and not one view, so that two selected tabs, or none, show up as a wrong
    // answer.
    QList<QWidget *> activeTabViews() const
    {
        QList<QWidget *> views;
        for (const CViewBar::Tab &tab : frame->viewBar()->tabs())
            if (tab.active)
                views.append(tab.view);
        return views;
    }
    QWidget *activeFrameView() const
    {
        QMdiSubWindow *active = frame->mdiArea()->activeSubWindow();
        return active ? active->widget() : nullptr;
    }
    QWidget *openEx(const QMetaObject *cls, const char *title, bool tickBox, const QMetaObject *frameClass = nullptr)
    {
        VIEW_OPEN open{cls, frameClass, title, tickBox};
        auto *view = reinterpret_cast<QWidget *>(&moduleTag);   // preset: must be overwritten
        send(PM_VIEW_OPEN_EX, &open, &view);
        return view;
    }
    void clickTab(int index, int dx)
    {
        // dx counts from the left edge of the tab, which is where its tick box lies.
        const QRect r = frame->viewBar()->tabs().at(index).rect;
        click(frame->viewBar(), QPoint(r.left() + dx, r.center().y()));
    }
};

TEST_F(MainWindowTest, ViewOpenedTwiceIsOneViewAndOpenNewGivesAnotherTab)
{
    startHost();
    send(PM_VIEW_OPEN, kBase, "病历");
    send(PM_VIEW_OPEN, kOther, "收费");
    // The class is already open, so this has to bring back the first view instead of adding a
    // third.
    send(PM_VIEW_OPEN, kBase, "病历");
    QWidget *base = nullptr;
    send(PM_VIEW_FIND, kBase, &base);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(frame->views()->count(), 2);
    EXPECT_EQ(tabTitles(), QStringList({"病历", "收费"}));
    EXPECT_EQ(activeTabViews(), QList<QWidget *>{base});
    EXPECT_EQ(activeFrameView(), base);
    EXPECT_TRUE(frame->mdiArea()->activeSubWindow()->isMaximized());

    send(PM_VIEW_OPEN_NEW, kOther, "收费");
    send(PM_VIEW_OPEN_NEW, kOther, "收费");
    // The two open views and two new ones make four, although one of that class was open already.
    EXPECT_EQ(frame->views()->count(), 4);
    EXPECT_EQ(tabTitles(), QStringList({"病历", "收费", "收费", "收费"}));
    EXPECT_EQ(activeTabViews(), QList<QWidget *>{activeFrameView()});

    // A base class finds the views of derived classes, in opening order.
    send(PM_VIEW_OPEN_NEW, kDerived, "派生");
    VIEW_LIST found;
    send(PM_VIEW_FIND_ALL, kBase, &found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found.front(), base);
    EXPECT_TRUE(qobject_cast<DerivedView *>(found.back()));
    QWidget *derived = nullptr;
    // The search goes by class and its descendants and not upwards, so the older BaseView is
    // passed over and the derived one is found.
    send(PM_VIEW_FIND, kDerived, &derived);
    EXPECT_EQ(derived, found.back());

    // Activation by view selects its tab and its frame.
    send(PM_VIEW_ACTIVATE, base, static_cast<void *>(nullptr));
    EXPECT_EQ(activeTabViews(), QList<QWidget *>{base});
    EXPECT_EQ(activeFrameView(), base);
}

TEST_F(MainWindowTest, ViewThatCannotOpenGetsNoTab)
{
    startHost();
    // The constructor of this class is not invokable, so the host cannot build it. The answer must
    // be null and not the preset pointer.
    EXPECT_EQ(openEx(&NotBuildableView::staticMetaObject, "坏", false), nullptr);
    EXPECT_EQ(openEx(kBase, "坏框架", false, kOther), nullptr);   // a frame class that is no frame
    send(PM_VIEW_OPEN_NEW, &NotBuildableView::staticMetaObject, "坏");
    EXPECT_TRUE(tabTitles().isEmpty());
    // The view class of the second attempt could be built and only its frame could not. The count
    // shows that such a view is not left behind.
    EXPECT_EQ(frame->views()->count(), 0);

    QWidget *view = openEx(kBase, "自带框架", false, &OwnFrame::staticMetaObject);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(qobject_cast<OwnFrame *>(frame->views()->frameOf(view)));
    EXPECT_EQ(tabTitles(), QStringList({"自带框架"}));

    // Without a class the search writes nothing, and the caller's variable keeps its value. This
    // differs from PM_VIEW_OPEN_EX, which writes null when it fails.
    QWidget *untouched = view;
    send(PM_VIEW_FIND, static_cast<void *>(nullptr), &untouched);
    EXPECT_EQ(untouched, view);
}

TEST_F(MainWindowTest, TickBoxesChooseViewsWithoutActivatingThem)
{
    startHost();
    QWidget *first = openEx(kBase, "一", true);
    QWidget *second = openEx(kBase, "二", true);
    QWidget *third = openEx(kBase, "三", true);
    // The last pixel of the tick zone ticks the first tab, and the third view, opened last, stays
    // in front. The next click is one pixel further right, at kTickZone, and activates the second
    // tab instead of ticking it.
    clickTab(0, CViewBar::kTickZone - 1);
    EXPECT_EQ(activeTabViews(), QList<QWidget *>{third});
    clickTab(1, CViewBar::kTickZone);
    EXPECT_EQ(activeTabViews(), QList<QWidget *>{second});
    EXPECT_EQ(activeFrameView(), second);
    clickTab(2, 5);

    VIEW_LIST checked;
    send(PM_VIEW_LIST_CHECKED, static_cast<void *>(nullptr), &checked);
    // The third tab was ticked while the second was active, and the second was never ticked. The
    // list follows the order of the tabs.
    EXPECT_EQ(checked, (VIEW_LIST{first, third}));
}

TEST_F(MainWindowTest, ViewClosedAnyWayLosesItsTab)
{
    startHost();
    send(PM_VIEW_OPEN_NEW, kBase, "一");
    send(PM_VIEW_OPEN_NEW, kBase, "二");
    send(PM_VIEW_OPEN_NEW, kBase, "三");

    // The close mark of the current tab: the view the work area activates next takes over.
    const QRect current = frame->viewBar()->tabs().at(2).rect;
    click(frame->viewBar(), CViewBar::closeMarkOf(current).center());
    EXPECT_EQ(tabTitles(), QStringList({"一", "二"}));
    ASSERT_NE(activeFrameView(), nullptr);
    EXPECT_EQ(activeTabViews(), QList<QWidget *>{activeFrameView()});

    // The module deletes its view: the tab goes at once, the empty frame soon.
    delete frame->viewBar()->tabs().at(1).view;
    EXPECT_EQ(tabTitles(), QStringList({"一"}));
    QApplication::processEvents();
    // The empty frame is removed later, from the event loop, so it is counted only after the
    // events have run.
    EXPECT_EQ(frame->mdiArea()->subWindowList().size(), 1);

    // The frame is closed by the platform (a keyboard shortcut).
    frame->views()->frameOf(frame->viewBar()->tabs().at(0).view)->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // as the event loop does
    EXPECT_TRUE(tabTitles().isEmpty());
    EXPECT_EQ(frame->views()->count(), 0);
}

TEST_F(MainWindowTest, TheCloseMarkAsksTheViewWhichMayStayOpen)
{
    startHost();
    send(PM_VIEW_OPEN_NEW, &AskingView::staticMetaObject, "加工单");
    AskingView::asked = 0;
    // The same view is asked twice. It refuses first and keeps its tab, then it agrees and loses
    // it.
    for (const bool refuse : {true, false}) {
        AskingView::refuse = refuse;
        click(frame->viewBar(), CViewBar::closeMarkOf(frame->viewBar()->tabs().at(0).rect).center());
        EXPECT_EQ(tabTitles(), refuse ? QStringList{"加工单"} : QStringList()) << refuse;
    }
    // Two clicks and two questions: a close mark asks the view once and not again on the way down.
    EXPECT_EQ(AskingView::asked, 2);
    EXPECT_EQ(frame->views()->count(), 0);
}

// Closing the front view brings the one before it up maximized, as every
// view is shown, not as a small inner window; its tab is the selected one.
TEST_F(MainWindowTest, ClosingTheFrontViewLeavesTheNextMaximized)
{
    startHost();
    send(PM_VIEW_OPEN_NEW, kBase, "一");
    send(PM_VIEW_OPEN_NEW, kBase, "二");
    // A QPointer turns null when its view is deleted, so the test can ask whether a view still
    // exists without touching freed memory.
    const QPointer<QWidget> first = frame->viewBar()->tabs().at(0).view;
    const QPointer<QWidget> front = frame->viewBar()->tabs().at(1).view;
    frame->views()->Close(front);
    ASSERT_TRUE(front.isNull());
    ASSERT_FALSE(first.isNull());
    // The frame of a view is its parent widget, which is read here without the help of the
    // registry.
    auto *frameOfFirst = qobject_cast<QMdiSubWindow *>(first->parentWidget());
    ASSERT_NE(frameOfFirst, nullptr);
    EXPECT_TRUE(frameOfFirst->isMaximized());
    EXPECT_EQ(frameOfFirst->mdiArea()->activeSubWindow(), frameOfFirst);
    EXPECT_EQ(tabTitles(), QStringList{"一"});
}

// While a view's save waits, a record the local relay hands over and a
// module's close of that view wait for it: the view is not deleted under
// its own save, and no handler runs between the save's statements.
TEST_F(MainWindowTest, RelayedRecordsAndClosesWaitForASave)
{
    QList<QByteArray> received;
    MessageBus::instance().registerHostHandler(PM_NET_RECEIVED, [&](intptr_t a, intptr_t b) {
        const NET_RECORD *record = BusArgA<PM_NET_RECEIVED>(a);
        // Only records sent with a zero second argument are counted. The bytes are copied, because
        // the record is lent for the length of the call.
        if (record && b == 0)
            received.append(QByteArray(static_cast<const char *>(record->data), int(record->len)));
    });
    startHost();
    send(PM_VIEW_OPEN_NEW, kBase, "一");
    const QPointer<QWidget> view = frame->viewBar()->tabs().at(0).view;
    // Handed over from the wait's own loop; the save goes on once they were.
    std::atomic<bool> handedOver{false};
    // A zero timer fires from the event loop that the wait runs, so both calls arrive while the
    // save is under way and not before it.
    QTimer::singleShot(0, [&] {
        // The relayed block starts with 8 bytes that are not part of the record. Of the 13 bytes
        // handed over, the handler must see just the 5 of "row-a".
        QByteArray relayed(8, '\0');
        relayed[4] = 0x11;
        frame->OnCopyData(relayed + "row-a");
        frame->views()->Close(view);
        // Set after both calls have returned, which shows that neither of them blocks until the
        // save is over.
        handedOver = true;
    });
    CSaveWait wait(view, nullptr);
    // The work done here is nothing but waiting for the flag, so the result is true once the
    // timer's calls are through.
    ASSERT_TRUE(wait.Run([&handedOver] { return AwaitServer([&handedOver] { return handedOver.load(); }); }));
    // Checked before any further events run: the record has not been delivered, and the view has
    // outlived the close asked for during its save.
    EXPECT_TRUE(received.isEmpty());
    EXPECT_FALSE(view.isNull());
    // The postponed work is done from the event loop. Several rounds are run because one event may
    // post the next, such as the deletion after a close.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(received, QList<QByteArray>{"row-a"});
    EXPECT_TRUE(view.isNull());
    EXPECT_TRUE(tabTitles().isEmpty());
}

TEST(ViewBarTest, TabsNarrowWhenTheyDoNotFit)
{
    struct Case {
        int barWidth;
        int tabs;
        int tabWidth;
        int laidOut;   // tabs that get a place
    };
    // Tabs are 100 pixels wide while they fit and share the bar when they do not: 1000 / 11 gives
    // 90 and 999 / 10 gives 99. Twenty would get 50 each, but the width stops at 60. The 17th then
    // starts at 960 and still gets a place, while the 18th would start at 1020, past the end.
    const Case cases[] = {{1000, 10, 100, 10}, {1000, 11, 90, 11}, {999, 10, 99, 10}, {1000, 20, 60, 17}};
    for (const Case &c : cases) {
        CViewBar bar(nullptr);
        bar.resize(c.barWidth, CViewBar::kHeight);
        QList<QWidget *> views;
        for (int i = 0; i < c.tabs; ++i) {
            views.append(new QWidget);
            bar.AddTab(views.last(), QStringLiteral("患者%1").arg(i), false);
        }
        // A tab without a place has a null rectangle, so counting the others gives the number laid
        // out.
        const int laidOut = std::count_if(bar.tabs().begin(), bar.tabs().end(),
                                          [](const CViewBar::Tab &t) { return !t.rect.isNull(); });
        EXPECT_EQ(laidOut, c.laidOut) << c.barWidth << " px, " << c.tabs << " tabs";
        EXPECT_EQ(bar.tabs().front().rect, QRect(0, 5, c.tabWidth, 24)) << c.barWidth << " px, " << c.tabs << " tabs";
        // The views were made without a parent, so the test deletes them itself.
        qDeleteAll(views);
    }
}

// Report tabs carry tick boxes and long titles: where the bar has room the
// whole title shows, in bold with the close mark beside it.
TEST(ViewBarTest, LongTitlesShowWholeWhereThereIsRoom)
{
    CViewBar bar(nullptr);
    bar.resize(1000, CViewBar::kHeight);
    QList<QWidget *> views;
    const QStringList titles{QStringLiteral("收费统计表"), QStringLiteral("医生工作情况统计"), QStringLiteral("缴费方式统计")};
    for (const QString &title : titles) {
        views.append(new QWidget);
        bar.AddTab(views.last(), title, true);
    }
    // Measures the title as it is drawn at its widest, in bold at 12 pixels. A tab sized for the
    // plain font would cut it.
    QFont bold = bar.font();
    bold.setPixelSize(12);
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    for (const CViewBar::Tab &tab : bar.tabs()) {
        // The title runs from 25 pixels inside the tab, past the tick box, up to the left edge of
        // the close mark.
        const QRect title(tab.rect.left() + 25, 0, CViewBar::closeMarkOf(tab.rect).left() - tab.rect.left() - 25, 1);
        EXPECT_GE(title.width(), metrics.horizontalAdvance(tab.title)) << tab.title.toStdString();
    }
    qDeleteAll(views);
}

TEST_F(MainWindowTest, MenuBarHeightComesFromConfig)
{
    struct Case {
        const char *stored;   // nullptr: no key
        int height;
    };
    // The smallest height accepted is 20, and anything below it, like a text without a number,
    // gives the default of 105. A number is read past leading blanks and up to the first other
    // character, so " 150px" gives 150.
    const Case cases[] = {{nullptr, 105}, {"19", 105}, {"20", 20}, {"abc", 105}, {" 150px", 150}, {"-30", 105}};
    for (const Case &c : cases) {
        QByteArray xml = "<Root><Position>";
        if (c.stored)
            xml += QByteArray("<MenuBarHeight>") + c.stored + "</MenuBarHeight>";
        xml += "</Position></Root>";
        writeConfig(xml);
        startHost();
        EXPECT_EQ(frame->menuBarHeight(), c.height) << (c.stored ? c.stored : "missing");
        EXPECT_EQ(frame->groupMenuBar()->height(), c.height) << (c.stored ? c.stored : "missing");
        // The frame goes before the bus is reset, and both are made anew for the next case,
        // because the height is read when the frame is built.
        frame.reset();
        MessageBus::instance().reset();
    }
}

TEST_F(MainWindowTest, DraggedBarsKeepTheirSizeInConfig)
{
    startHost();
    CMenuBar *menuBar = frame->groupMenuBar();
    // Two pixels above the lower edge of the bar lies its splitter, where a press starts a drag.
    const QPoint onSplitter(300, menuBar->height() - 2);
    mouse(menuBar, QEvent::MouseButtonPress, onSplitter);
    mouse(menuBar, QEvent::MouseMove, QPoint(300, 3));
    mouse(menuBar, QEvent::MouseButtonRelease, QPoint(300, 3));
    QApplication::processEvents();
    // The drag asks for about 3 pixels, but the bar stops at its least thickness, which is also
    // what gets stored.
    EXPECT_EQ(menuBar->height(), CSizeBar::kMinThickness);
    QString stored;
    ASSERT_TRUE(ReadConfigValue("Position", "MenuBarHeight", stored));
    EXPECT_EQ(stored, "6");

    send(PM_HOST_COMMAND, 3, 0);   // shows the left bar
    QApplication::processEvents();
    CLeftBar *leftBar = frame->leftBar();
    ASSERT_TRUE(leftBar->isVisible());
    const QPoint onEdge(leftBar->width() - 2, 200);
    mouse(leftBar, QEvent::MouseButtonPress, onEdge);
    // Moves 300 pixels to the left, more than the bar can give up, so its width stops at 100.
    mouse(leftBar, QEvent::MouseMove, onEdge - QPoint(300, 0));
    mouse(leftBar, QEvent::MouseButtonRelease, onEdge - QPoint(300, 0));
    QApplication::processEvents();
    EXPECT_EQ(leftBar->width(), 100);
    ASSERT_TRUE(ReadConfigValue("Position", "LeftBarWidth", stored));
    EXPECT_EQ(stored, "100");

    // The next start uses them.
    frame.reset();
    MessageBus::instance().reset();
    startHost();
    // The width of 100 is taken as it was stored. The height was stored too, but a start is
    // stricter than a drag and drops it.
    EXPECT_EQ(frame->leftBarWidth(), 100);
    EXPECT_EQ(frame->menuBarHeight(), 105);   // 6 is below 20
}

// A module's panel taller than the bar's group area (the report centre's)
// grows the bar so it is shown whole; the height is kept for the next start.
TEST_F(MainWindowTest, AGroupPanelTallerThanTheBarGrowsIt)
{
    startHost();
    CMenuBar *menuBar = frame->groupMenuBar();
    ASSERT_EQ(menuBar->height(), 105);
    QWidget panel;
    // At 105 the bar has 105 - 42 = 63 pixels for a panel, too few for 96. It has to grow to 96 +
    // 42 = 138.
    panel.setMinimumHeight(96);
    PAGE_ITEM group{"报表中心", &panel, nullptr, 1};
    char kind = PAGE_GROUP_TAB;
    MessageBus::BusSend(PM_UI_ADD_PAGE, reinterpret_cast<intptr_t>(&group), reinterpret_cast<intptr_t>(&kind));
    QApplication::processEvents();
    EXPECT_EQ(menuBar->height(), 96 + 42);
    EXPECT_GE(panel.height(), 96);
    QString stored;
    ASSERT_TRUE(ReadConfigValue("Position", "MenuBarHeight", stored));
    EXPECT_EQ(stored, QString::number(96 + 42));
    // A small one leaves the bar as it is.
    QWidget small;
    small.setMinimumHeight(20);
    PAGE_ITEM other{"小面板", &small, nullptr, 0};
    // The send may write a number back into kind, as ModuleLogin shows, so it is set again before
    // it is used for another group.
    kind = PAGE_GROUP_TAB;
    MessageBus::BusSend(PM_UI_ADD_PAGE, reinterpret_cast<intptr_t>(&other), reinterpret_cast<intptr_t>(&kind));
    EXPECT_EQ(menuBar->height(), 96 + 42);
    // Both panels are local objects that end before the frame does. They are taken off the bar
    // first, so that it keeps no pointer to them.
    menuBar->RemovePluginItems();
}

// A module that fills both bars at every login, as the patient module does.
QWidget *patientList = nullptr;
void ModuleLogin(intptr_t, intptr_t)
{
    PAGE_ITEM group{"库存管理", nullptr, nullptr, 0};
    // Goes in as the kind of page and comes back as the number of the new group. The last button
    // below uses that number to land in the group just made.
    char kind = 1;
    MessageBus::BusSend(PM_UI_ADD_PAGE, reinterpret_cast<intptr_t>(&group), reinterpret_cast<intptr_t>(&kind));
    // The entry without texts and with command 0 is a separator. The 2 puts the first three into
    // the second of the host's groups.
    NAV_ITEM buttons[] = {{"挂号", "挂号", new QPixmap(32, 32), kModule, 2, 10},
                          {nullptr, nullptr, nullptr, kModule, 2, 0},
                          {"收费", "收费", new QPixmap(32, 32), kModule, 2, 11},
                          {"入库", "入库", nullptr, kModule, uint16_t(kind), 12}};
    // The second argument chooses the bar: 1 stands for the menu bar here, and 10 further down for
    // the left bar.
    for (NAV_ITEM &button : buttons)
        MessageBus::BusSend(PM_UI_ADD_NAV_ITEM, reinterpret_cast<intptr_t>(&button), 1);
    PAGE_ITEM page{"今日患者", patientList, nullptr, 1};
    // Like kind above, it is overwritten by the answer, here with the number of the page in the
    // left bar.
    char pageKind = 11;
    MessageBus::BusSend(PM_UI_ADD_PAGE, reinterpret_cast<intptr_t>(&page), reinterpret_cast<intptr_t>(&pageKind));
    NAV_ITEM leftButton{nullptr, "刷新", new QPixmap(16, 16), kModule, 0, 13};
    MessageBus::BusSend(PM_UI_ADD_NAV_ITEM, reinterpret_cast<intptr_t>(&leftButton), 10);
    module.groupNumber = kind;
    module.pageNumber = pageKind;
}

TEST_F(MainWindowTest, NavItemsComeAtLoginAndGoAtLogout)
{
    QWidget list;
    patientList = &list;
    MessageBus::BusRegister(PM_USER_LOGIN, kModule, ModuleLogin);
    MessageBus::BusRegister(PM_HOST_COMMAND, kModule, RecordCommand);
    MessageBus::BusRegister(PM_RIGHT_CHECK, kModule, AnswerRight);
    startHost();
    CMenuBar *menuBar = frame->groupMenuBar();
    CLeftBar *leftBar = frame->leftBar();
    EXPECT_FALSE(leftBar->isVisible());

    // The second round repeats the login after a logout. Anything left over from the first would
    // shift the group and page numbers or double the buttons.
    for (int round = 0; round < 2; ++round) {
        module.commands.clear();
        send(PM_USER_LOGIN);
        QApplication::processEvents();
        EXPECT_EQ(module.groupNumber, 7) << "module groups follow the host's six";
        EXPECT_EQ(module.pageNumber, 1) << "left pages count from 1 after each login";
        ASSERT_EQ(menuBar->groups().size(), 7u);
        EXPECT_EQ(menuBar->groups().back().caption, "库存管理");
        QStringList texts;
        for (const CMenuBar::Button &b : menuBar->buttons())
            texts.append(QString::number(b.group) + b.text);
        // Each text begins with the number of its group, so "2" alone is the separator. The host's
        // own two buttons, in group 1, follow those of the module.
        EXPECT_EQ(texts, QStringList({"2挂号", "2", "2收费", "7入库", "1帮助", "1工作区"}));
        EXPECT_EQ(menuBar->panes().size(), 2u);
        // Each pane comes to the front by a click on its picture tab; a
        // window of another bar has no pane tab.
        for (const CMenuBar::Page &pane : menuBar->panes()) {
            click(menuBar, menuBar->PaneTabRect(pane.window).center());
            EXPECT_TRUE(pane.window->isVisible());
        }
        // The loop clicked the last pane last, so the first one must have gone behind it.
        EXPECT_FALSE(menuBar->panes().front().window->isVisible());
        EXPECT_TRUE(menuBar->PaneTabRect(&list).isEmpty());
        EXPECT_TRUE(leftBar->isVisible());
        EXPECT_TRUE(list.isVisible());
        ASSERT_EQ(leftBar->buttons().size(), 1u);

        // The separator takes no width: the next button starts 10 pixels after it.
        const auto &buttons = menuBar->buttons();
        EXPECT_EQ(buttons[1].rect.width(), 0);
        EXPECT_EQ(buttons[2].rect.left(), buttons[1].rect.left() + 10);
        click(menuBar, buttons[2].rect.center());
        click(menuBar, QPoint(buttons[1].rect.left(), 60));   // the separator is never clicked
        click(leftBar, leftBar->buttons()[0].rect.center());
        // One command for the button and one for the left bar, with none from the separator. Each
        // carries the module's own handle.
        EXPECT_EQ(module.commands, (QList<QPair<int, MODULE_HANDLE>>{{11, kModule}, {13, kModule}}));

        send(PM_USER_LOGOUT);
        EXPECT_EQ(menuBar->groups().size(), 6u);
        EXPECT_TRUE(menuBar->buttons().empty());
        EXPECT_TRUE(menuBar->panes().empty());
        EXPECT_TRUE(leftBar->pages().empty());
        EXPECT_TRUE(leftBar->buttons().empty());
        EXPECT_FALSE(leftBar->isVisible());
        EXPECT_FALSE(list.isVisible());
        // Logout takes the page off the bar and hides it, but does not delete it, since the module
        // adds the same widget again at the next login.
        EXPECT_EQ(list.parentWidget(), leftBar);   // still the module's own, not deleted
    }
    frame.reset();
    // The widget is a local object here. If the frame kept it as a child, the frame's destruction
    // would try to delete something that was not allocated with new.
    EXPECT_EQ(list.parentWidget(), nullptr);
}

TEST_F(MainWindowTest, ButtonRowScrollsWhenTooLong)
{
    startHost(QSize(700, 600));   // buttons may reach x = 480
    CMenuBar *menuBar = frame->groupMenuBar();
    for (uint16_t command = 1; command <= 14; ++command) {
        // Only two buttons need a name to be looked up by: the 12th, which the end of the band
        // cuts, and the 14th, which lies beyond it.
        NAV_ITEM item{command == 12 ? "半截" : command == 14 ? "末项" : "", nullptr, nullptr, kModule, 2, command};
        send(PM_UI_ADD_NAV_ITEM, &item, 1);
    }
    // A single button in another group, used at the end to see that the scrolling does not carry
    // over.
    NAV_ITEM other{"", nullptr, nullptr, kModule, 3, 20};
    send(PM_UI_ADD_NAV_ITEM, &other, 1);
    ASSERT_FALSE(menuBar->scrollRightMark().isNull());
    EXPECT_TRUE(menuBar->scrollLeftMark().isNull());
    const int firstLeft = menuBar->buttons().front().rect.left();

    // A button past the band's end is not shown; one cut off by it is shown
    // by its part inside the band only; scrolling brings the last one in.
    const int bandRight = 480;
    EXPECT_TRUE(menuBar->ItemRect(QStringLiteral("末项")).isEmpty());
    const QRect cut = menuBar->ItemRect(QStringLiteral("半截"));
    ASSERT_FALSE(cut.isEmpty());
    EXPECT_LE(cut.right(), bandRight);
    // The 12th button has index 11. Its full rectangle is wider than the part reported as shown.
    EXPECT_LT(cut.width(), menuBar->buttons().at(11).rect.width());
    // The limit of ten clicks ends the loop even if the row should not move, and the check after
    // it then fails.
    for (int clicks = 0; clicks < 10 && menuBar->ItemRect(QStringLiteral("末项")).isEmpty(); ++clicks)
        click(menuBar, menuBar->scrollRightMark().center());
    EXPECT_FALSE(menuBar->ItemRect(QStringLiteral("末项")).isEmpty());
    EXPECT_LE(menuBar->ItemRect(QStringLiteral("末项")).right(), bandRight);
    // More clicks than needed: scrolling back stops at 0, and once the mark is gone its empty
    // rectangle gives no place to scroll from.
    for (int i = 0; i < 10; ++i)
        click(menuBar, menuBar->scrollLeftMark().center());
    ASSERT_EQ(menuBar->scrollOffset(), 0);

    click(menuBar, menuBar->scrollRightMark().center());
    click(menuBar, menuBar->scrollRightMark().center());
    // One click moves the row by 40 pixels, so two give -80, and the buttons move along by the
    // same amount.
    EXPECT_EQ(menuBar->scrollOffset(), -80);
    EXPECT_EQ(menuBar->buttons().front().rect.left(), firstLeft - 80);
    ASSERT_FALSE(menuBar->scrollLeftMark().isNull());
    // Two clicks are enough to get back, and the third shows that the offset does not pass 0.
    for (int i = 0; i < 3; ++i)
        click(menuBar, menuBar->scrollLeftMark().center());
    EXPECT_EQ(menuBar->scrollOffset(), 0);
    EXPECT_TRUE(menuBar->scrollLeftMark().isNull());

    // Another group starts at its first button again.
    click(menuBar, menuBar->scrollRightMark().center());
    click(menuBar, menuBar->groups().at(2).rect.center());
    // Groups are numbered from 1, so index 2 is group 3.
    EXPECT_EQ(menuBar->currentGroup(), 3);
    EXPECT_EQ(menuBar->scrollOffset(), 0);
    EXPECT_TRUE(menuBar->scrollRightMark().isNull());
}

TEST_F(MainWindowTest, WorkAreaButtonFollowsRights)
{
    struct Case {
        QSet<int> held;
        bool offered;
    };
    // The button is withheld in one case only: right 1 is held and right 111 is not. Holding
    // neither still offers it.
    const Case cases[] = {{{}, true}, {{1}, false}, {{1, 111}, true}, {{111}, true}};
    for (const Case &c : cases) {
        module.heldRights = c.held;
        // Registered anew in each round, because the reset at the end of the round clears the bus.
        MessageBus::BusRegister(PM_RIGHT_CHECK, kModule, AnswerRight);
        startHost();
        send(PM_USER_LOGIN);
        QStringList texts;
        for (const CMenuBar::Button &b : frame->groupMenuBar()->buttons())
            texts.append(b.text);
        EXPECT_EQ(texts.contains("工作区"), c.offered) << c.held.size();
        EXPECT_TRUE(texts.contains("帮助"));
        frame.reset();
        MessageBus::instance().reset();
    }
}

TEST_F(MainWindowTest, HotKeysAndHostCommands)
{
    MessageBus::BusRegister(PM_HOST_COMMAND, kModule, RecordCommand);
    startHost();
    // Only its address matters, as the handle of a second owner. It is never read.
    int otherTag;
    send(PM_UI_ADD_HOTKEY, MakeHotkeyCode(7, 0x74), kModule);        // F5
    // The key is already taken by kModule with command 7. The first owner keeps it, so command 8
    // must not appear below.
    send(PM_UI_ADD_HOTKEY, MakeHotkeyCode(8, 0x74), &otherTag);      // F5 again: never fires
    send(PM_UI_ADD_HOTKEY, 0x7F000000 | MakeHotkeyCode(9, 'A'), kModule);   // high bits ignored
    send(PM_VIEW_OPEN, kOther, "其他");
    auto *view = qobject_cast<OtherView *>(activeFrameView());
    ASSERT_NE(view, nullptr);

    // The hot keys go by the key alone: F5 with Ctrl gives 7 like F5 by itself, and Shift+A gives
    // 9. B was not registered and has to arrive at the view.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int command;   // 0: the view gets the key
    } cases[] = {{Qt::Key_F5, Qt::NoModifier, 7}, {Qt::Key_F5, Qt::ControlModifier, 7},
                 {Qt::Key_A, Qt::ShiftModifier, 9}, {Qt::Key_B, Qt::NoModifier, 0}};
    for (const auto &c : cases) {
        module.commands.clear();
        view->keys.clear();
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        // Sent straight to the view, so an empty key list shows that the host took the key before
        // the view's own handler ran.
        QApplication::sendEvent(view, &press);
        if (c.command) {
            EXPECT_EQ(module.commands, (QList<QPair<int, MODULE_HANDLE>>{{c.command, kModule}})) << c.key;
            EXPECT_TRUE(view->keys.isEmpty());
        } else {
            EXPECT_TRUE(module.commands.isEmpty());
            EXPECT_EQ(view->keys, QList<int>{c.key});
        }
    }

    // Command 3 belongs to the host only when no owner is named.
    send(PM_HOST_COMMAND, 3, reinterpret_cast<intptr_t>(kModule));
    EXPECT_FALSE(frame->leftBar()->isVisible());
    // The command works as a switch: the first shows the left bar and the second hides it again.
    send(PM_HOST_COMMAND, 3, 0);
    EXPECT_TRUE(frame->leftBar()->isVisible());
    send(PM_HOST_COMMAND, 3, 0);
    EXPECT_FALSE(frame->leftBar()->isVisible());
}

// A database module as the clock sees it.
struct FakeDatabase final : IDbRecordset {
    QString address;
    QByteArray time;   // empty: no rows
    bool lends = true;
    int queries = 0;
    // Counted so that the test can check that each recordset used for a query was given back.
    int released = 0;
    int32_t Query(const char *sql) override
    {
        ++queries;
        EXPECT_STREQ(sql, "select now() as time");
        return time.isEmpty() ? 0 : 1;
    }
    bool Execute(const char *) override { return false; }
    // Only the column named time has a value; any other gives an empty text.
    const char *GetField(const char *column) override { return qstrcmp(column, "time") ? "" : time.constData(); }
    bool IsEOF() override { return time.isEmpty(); }
    void MoveNext() override {}
    void MovePrev() override {}
    void MoveFirst() override {}
    void Release() override { ++released; }
    uint32_t GetAffectedRows() override { return 0; }
} database;

void OnAddress(intptr_t a, intptr_t) { *reinterpret_cast<QString *>(a) = database.address; }
void OnRecordset(intptr_t, intptr_t b)
{
    // When nothing is lent, the caller's pointer stays as it was, as it would with no database
    // module present.
    if (database.lends)
        *reinterpret_cast<IDbRecordset **>(b) = &database;
}

TEST_F(MainWindowTest, HostNowServesTheDatabaseClock)
{
    const QDateTime hourAhead = QDateTime::currentDateTime().addSecs(3600);
    // The text carries whole seconds only, so the comparison further down allows a difference of
    // two.
    const QByteArray hourAheadText = hourAhead.toString("yyyy-MM-dd HH:mm:ss").toLatin1();
    struct Case {
        const char *address;
        QByteArray time;
        bool lends;
        // Two negative values are marks and not offsets: -1 says that the caller's time is left
        // alone, -2 that it becomes an invalid time.
        qint64 aheadSecs;   // of the local clock; -1: *a keeps its preset
        int trusted;        // -1: *b keeps its preset
        int queriesPerCall;
    };
    const Case cases[] = {
        {"127.0.0.1", hourAheadText, true, 0, 1, 0},          // local server: local clock, no query
        {"192.168.1.10", hourAheadText, true, 3600, 1, 0},    // offset taken once at start
        {"localhost", hourAheadText, true, 3600, 1, 0},       // a name is not taken as local
        {"192.168.1.10", "not a time", true, -2, 0, 1},       // untrusted: asks on every call
        {"192.168.1.10", hourAheadText, false, -1, -1, 0},    // no database: nothing written
    };
    for (const Case &c : cases) {
        database = {};
        database.address = c.address;
        database.time = c.time;
        database.lends = c.lends;
        MessageBus::BusRegister(PM_DB_GET_SERVER_ADDRESS, kModule, OnAddress);
        MessageBus::BusRegister(PM_DB_GET_RECORDSET, kModule, OnRecordset);
        startHost();
        // The start may already have asked for the time. Taking this count off leaves just the
        // queries caused by the two calls below.
        const int queriesAtStart = database.queries;
        const QDateTime preset(QDate(2000, 1, 1), QTime(0, 0));
        QDateTime now = preset;
        // Neither 0 nor 1, so a flag that nobody wrote can be told from both real answers.
        char trusted = 7;
        send(PM_HOST_NOW, &now, &trusted);
        // Asked twice to tell an offset that is kept from one fetched each time: the untrusted
        // case must show 2 queries, the others 0.
        send(PM_HOST_NOW, &now, &trusted);
        SCOPED_TRACE(c.address);
        EXPECT_EQ(database.queries - queriesAtStart, 2 * c.queriesPerCall);
        // Holds over the whole round, including the queries made at the start.
        EXPECT_EQ(database.released, database.queries);
        EXPECT_EQ(trusted, c.trusted == -1 ? 7 : c.trusted);
        if (c.aheadSecs == -1)
            EXPECT_EQ(now, preset);
        else if (c.aheadSecs == -2)
            EXPECT_FALSE(now.isValid());
        else
            EXPECT_NEAR(QDateTime::currentDateTime().secsTo(now), c.aheadSecs, 2);
        frame.reset();
        MessageBus::instance().reset();
        // The clock is one object for the whole program and outlives the frame. Without the reset
        // the next case would start with the offset of this one.
        CServerClock::instance().reset();
    }
}

} // namespace

#include "mainwindow_test.moc"

// The help pages are not installed with the program: the button says so.
TEST_F(MainWindowTest, HelpWithoutItsPagesSaysSo)
{
    startHost();
    QStringList boxes;
    // The answerer refers to the local list, so it is removed again before the test ends.
    SetMessageBoxAnswerer([&boxes](const MessageBoxRequest &request) {
        // Eight characters cover the sentence up to its colon. What follows is left out, so the
        // check does not depend on the rest of the message.
        boxes << request.caption + QLatin1Char('|') + request.text.left(8);
        return QMessageBox::Ok;
    });
    send(PM_HOST_COMMAND, 1, 0);
    SetMessageBoxAnswerer(nullptr);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("帮助|找不到帮助文件：")});
}

// Qt's standard buttons speak Chinese once the host loaded Qt's translation.
TEST(QtTranslationTest, StandardButtonsAreChinese)
{
    // The caller has to take the translator off and delete it, as the end of this test does. A
    // null pointer means that no translation was installed.
    QTranslator *translator = ProgramStart::InstallChinese(*QCoreApplication::instance());
    ASSERT_NE(translator, nullptr);
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("?"), QMessageBox::Ok | QMessageBox::Cancel);
    // The text is read from a box built after the installation, since a button made earlier would
    // hold the untranslated text.
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    // The other tests of this program read Qt's own texts.
    QCoreApplication::removeTranslator(translator);
    // Deleted only after it was removed from the application, which would otherwise have to drop
    // it during the deletion.
    delete translator;
}
