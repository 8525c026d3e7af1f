// The view "数据同步" on the test bus: tasks from the operation log, the queue
// upkeep, and the three batch exchanges against a fake head office that
// answers, or leaves unanswered, each request the batch sends.
#include "syncfixture.h"
#include "eventwait.h"

#include "cformquery.h"
#include "stationregistry.h"
#include "syncrequests.h"
#include "synctasks.h"
#include "synctypetree.h"

#include "gridctrl.h"
#include "lockwaitender.h"
#include "systemtexts.h"
#include "tablerecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// A registered business table with a section column.
class CSyncViewRecord : public CTableRecord {
public:
    // Carries nothing but a table name, with no connection given to the base class. The tests need
    // it so that the code under test can learn which table a descriptor stands for.
    explicit CSyncViewRecord(const char *table) : CTableRecord(nullptr), m_table(QString::fromLatin1(table)) {}
    QString GetTableName() override { return m_table; }
    TABLE_FIELD_LIST &GetFieldList() override
    {
        // One list serves all instances and is returned by reference, so a change made through one
        // record shows in the others.
        static TABLE_FIELD_LIST fields = {{QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY}};
        return fields;
    }
    // The temporary Latin-1 text lives until the constructor has copied it into its own string.
    CTableRecord *CreateNew() override { return new CSyncViewRecord(m_table.toLatin1().constData()); }

private:
    QString m_table;
};

QByteArray RequestIdOf(const QByteArray &data)
{
    // The text up to the first zero byte is the id, the part a reply has to repeat.
    return QByteArray(data.constData());
}

SentRecord ReplyWithResult(const SentRecord &sent, uint16_t result)
{
    // Id, closing zero, then the result with its low byte first. The event code is taken from the
    // request, so one function answers refreshes, pushes and data pushes.
    QByteArray data = RequestIdOf(sent.data) + '\0';
    data.append(static_cast<char>(result & 0xFF));
    data.append(static_cast<char>(result >> 8));
    return {NET_FLAG_REPLY | NetEventCode(sent.flags), data};
}

// The texts after the request id: key, then where or the value, then text.
QList<QByteArray> RequestTexts(const SentRecord &sent)
{
    // Cuts at the zero bytes and drops the id, so a push gives key, condition, text at 0, 1 and 2.
    // It doesn't suit a data push: page 1 is 01 00 00 00 and would be cut apart, so the restore
    // test reads its number by offset.
    QList<QByteArray> parts = sent.data.split('\0');
    parts.removeFirst();
    return parts;
}

} // namespace

// Plays the host around the view: tables, domains, settings and the kind of desk come from members
// that the handlers read at each question, so a test can change them after StartView. Refreshes
// and pushes go to the real request object, and from there to the fake head office.
class SyncViewTest : public SyncTest {
protected:
    void StartView(bool isHeadOffice)
    {
        // The order matters: the queue tables need the database module that Start loads, and the
        // station announced below needs its table.
        Start();
        CreateQueueTable();
        headOfficeHere = isHeadOffice;
        // The head office's pushes go through a station running there.
        if (isHeadOffice) {
            ASSERT_TRUE(StationRegistry::Announce(&CTestBus::BusSend, QStringLiteral("hq-station")));
        }
        // The add code 0x5010 is 20496, which makes 20497 the change code and 20498 the delete
        // code. The log entries and queue rows of the tests use these decimal values.
        patients = Desc("患者", 0x5010);
        patients.record = &patientRecord;
        patients.flags = TABLE_FLAG_BUSINESS;
        staff.record = &staffRecord;
        staff.caption = "员工";
        staff.flags = 0x10 | TABLE_FLAG_BASIC;
        terms.record = &termRecord;
        terms.caption = "术语";
        // Terms differ from staff by the flag 0x20. The branch refresh expects a condition on the
        // section for terms and none for staff.
        terms.flags = 0x10 | 0x20 | TABLE_FLAG_BASIC;
        registry = {&patients, &staff, &terms};
        branchA = DOMAIN_ITEM{QStringLiteral("B1"), QString(), QStringLiteral("东城店"), 4 << 16, 0, QString()};
        branchB = DOMAIN_ITEM{QStringLiteral("B2"), QString(), QStringLiteral("西城店"), 4 << 16, 0, QString()};
        lab = DOMAIN_ITEM{QStringLiteral("L1"), QString(), QStringLiteral("技工所"), 5 << 16, 0, QString()};
        // The technical lab stands between the branches on purpose: its type is 5 where theirs is
        // 4, and the trees of the push tests must not list it.
        domains = {&branchA, &lab, &branchB};
        bus.AddHandler(PM_TABLE_GET_LIST, [this](intptr_t, intptr_t b) {
            *BusArgB<PM_TABLE_GET_LIST>(b) = reinterpret_cast<intptr_t>(&registry);
        });
        bus.AddHandler(PM_TABLE_FIND_BY_CODE, [this](intptr_t a, intptr_t b) {
            // Staff and terms have no event codes set, so the test for a non-zero code keeps code
            // 0 from finding them.
            for (TABLE_DESC *desc : registry)
                if (a && (a == desc->addCode || a == desc->changeCode || a == desc->deleteCode))
                    *BusArgB<PM_TABLE_FIND_BY_CODE>(b) = desc;
        });
        bus.AddHandler(PM_HOST_IS_HEAD_OFFICE, [this](intptr_t, intptr_t b) { *BusArgB<PM_HOST_IS_HEAD_OFFICE>(b) = headOfficeHere; });
        bus.AddHandler(PM_ORG_GET_DOMAINS, [this](intptr_t, intptr_t b) { *BusArgB<PM_ORG_GET_DOMAINS>(b) = &domains; });
        bus.AddHandler(PM_SETTING_GET, [this](intptr_t a, intptr_t b) {
            // Settings other than the local domain stay unanswered. B1 is the value that turns up
            // in the refresh condition.
            if (QByteArray(BusArgA<PM_SETTING_GET>(a)) == "LocalDomainID")
                *BusArgB<PM_SETTING_GET>(b) = localDomain;
        });
        bus.AddHandler(PM_SYNC_REFRESH, [this](intptr_t a, intptr_t b) {
            requests->Refresh(BusArgA<PM_SYNC_REFRESH>(a), BusArgB<PM_SYNC_REFRESH>(b));
        });
        bus.AddHandler(PM_SYNC_PUSH, [this](intptr_t a, intptr_t b) {
            requests->Push(BusArgA<PM_SYNC_PUSH>(a), BusArgB<PM_SYNC_PUSH>(b));
        });
        bus.AddHandler(PM_SYNC_PUSH_DATA, [this](intptr_t a, intptr_t b) {
            requests->PushData(BusArgA<PM_SYNC_PUSH_DATA>(a), BusArgB<PM_SYNC_PUSH_DATA>(b));
        });
        // The view comes last so that anything it asks while it is built finds a handler.
        view = std::make_unique<CFormQuery>(&CTestBus::BusSend, nullptr);
        view->resize(1100, 520);
    }

    static TABLE_DESC Desc(const char *caption, uint16_t addCode)
    {
        TABLE_DESC desc;
        desc.caption = caption;
        // The three codes follow one another, so descriptors made here need first codes at least 3
        // apart.
        desc.addCode = addCode;
        desc.changeCode = addCode + 1;
        desc.deleteCode = addCode + 2;
        return desc;
    }

    void TearDown() override
    {
        // The view works over the bus, so it goes before the base class takes the bus and the
        // request object down.
        view.reset();
        SyncTest::TearDown();
    }

    // Runs the event loop until the batch gave 开始执行 back.
    bool WaitForBatch()
    {
        // The batch runs on in the event loop after OnStart has returned, and the start button is
        // enabled again when it ends. A batch refused at once leaves the button enabled, so the
        // wait is over immediately.
        QPushButton *start = view->findChild<QPushButton *>(QStringLiteral("button2023"));
        return RunEventsUntilHolds([start] { return start->isEnabled(); });
    }

    QStringList Labels()
    {
        QStringList labels;
        // Walks the tree from the top with children after their parent, so the lists in the tests
        // show the order on screen. The outcome of a batch is appended to these labels, which is
        // how the tests read it.
        for (QTreeWidgetItemIterator it(view->Tree()); *it; ++it)
            labels << (*it)->text(0);
        return labels;
    }

    void Check(const QString &label)
    {
        // Ticks each item with this label. Matching is on the whole text, so an item that already
        // shows an outcome is not found by its plain name.
        for (QTreeWidgetItemIterator it(view->Tree()); *it; ++it)
            if ((*it)->text(0) == label)
                (*it)->setCheckState(0, Qt::Checked);
    }

    QStringList GridColumn(int col)
    {
        QStringList texts;
        // Row 0 holds the headings, so the data starts at 1.
        for (int row = 1; row < view->Grid()->GetRowCount(); ++row)
            texts << view->Grid()->GetItemText(row, col);
        return texts;
    }

    // The descriptors hold the addresses of these records and the registry holds those of the
    // descriptors, so all of them live in the fixture for the whole test.
    CSyncViewRecord patientRecord{"patient_sync"};
    CSyncViewRecord staffRecord{"worker"};
    CSyncViewRecord termRecord{"term"};
    TABLE_DESC patients;
    TABLE_DESC staff;
    TABLE_DESC terms;
    std::vector<TABLE_DESC *> registry;
    DOMAIN_ITEM branchA;
    DOMAIN_ITEM branchB;
    DOMAIN_ITEM lab;
    DOMAIN_LIST domains;
    int32_t headOfficeHere = 0;
    QString localDomain = QStringLiteral("B1");
    std::unique_ptr<CFormQuery> view;
};

TEST_F(SyncViewTest, TasksFromTheLogTakeTheModeOfTheirCodeAndMarkEveryEntry)
{
    StartView(false);
    CreateOperlogTable();
    // One entry per case: 20496, 20497 and 20498 are the patients' three codes, 4660 belongs to no
    // table, and 0 is no event at all.
    ASSERT_TRUE(db.Exec("insert into operlog(obj_id,note,token) values('p1','',20496),('p2','',20497),"
                        "('p3','',20498),('x1','',4660),('n1','',0)"));
    // This record is already waiting with mode 2. The run must neither add a second row nor change
    // its mode.
    ASSERT_TRUE(db.Exec("insert into Ralliste(appId,token,bDirect) values('p2',20497,2)"));
    view->OnTasksFromLog();
    EXPECT_EQ(boxes, QStringList({"操作已完成！"}));
    EXPECT_EQ(db.Rows("select appId, token, bDirect from Ralliste order by appId"),
              (QList<QStringList>{{"p1", "20496", "0"}, {"p2", "20497", "2"}, {"p3", "20498", "1"}}));
    // The entry with the unknown code is marked although it gives no task, so it isn't looked at
    // again. The one with token 0 is passed over and stays unmarked.
    EXPECT_EQ(db.Rows("select obj_id, SynChecked from operlog order by id"),
              (QList<QStringList>{{"p1", "1"}, {"p2", "1"}, {"p3", "1"}, {"x1", "1"}, {"n1", "0"}}));
}

TEST_F(SyncViewTest, HeadOfficeQueuesOnlyRowsThatBelongToABranch)
{
    StartView(true);
    CreateOperlogTable();
    // The table the patients' record names. Its section column tells the head office whom a row
    // belongs to; an empty section means no branch.
    ASSERT_TRUE(db.Exec("create table patient_sync(id char(32) primary key, section char(32) not null default '')"));
    ASSERT_TRUE(db.Exec("insert into patient_sync values('own',''),('theirs','B1')"));
    // Besides a row of each kind there is an id without a row and one with a quote in it, which
    // has to be escaped when the row is looked up.
    ASSERT_TRUE(db.Exec("insert into operlog(obj_id,note,token) values('own','',20497),('theirs','',20497),"
                        "('gone','',20497),('it''s','',20497)"));
    EXPECT_EQ(SyncTasks::FromLog(&CTestBus::BusSend, true), SyncTasks::Outcome::Done);
    EXPECT_EQ(db.Rows("select appId from Ralliste"), (QList<QStringList>{{"theirs"}}));
    // All four are marked, also the three that gave no task, so the run got past the missing row
    // and the quote.
    EXPECT_EQ(db.Value("select count(*) from operlog where SynChecked=1"), "4");
}

TEST_F(SyncViewTest, TasksFromTheLogWithoutTheQueueTableAreRefused)
{
    StartView(false);
    CreateOperlogTable();
    ASSERT_TRUE(db.Exec("insert into operlog(obj_id,note,token) values('p1','',20496)"));
    // StartView has made the table, so it is taken away again here.
    ASSERT_TRUE(db.Exec("drop table Ralliste"));
    view->OnTasksFromLog();
    EXPECT_EQ(boxes, QStringList({"重传记录表不存在，无法执行该操作！"}));
    // The entry stays unmarked, so it can still become a task once the table exists.
    EXPECT_EQ(db.Value("select SynChecked from operlog"), "0");
}

TEST_F(SyncViewTest, QueueListShowsCodesInHexAndModesByName)
{
    StartView(false);
    // 90 is 5a and 91 is 5b in the list. Mode 5 has no name and must show as an empty cell.
    ASSERT_TRUE(db.Exec("insert into Ralliste(appId,token,bDirect) values('a',90,0),('b',90,1),('c',91,2),('d',90,5)"));
    // This row has been carried already, so the list leaves it out.
    ASSERT_TRUE(db.Exec("insert into Ralliste(appId,token,bOK) values('sent',92,1)"));
    view->OnQuery();
    EXPECT_EQ(GridColumn(0), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(GridColumn(1), QStringList({"5a", "5a", "5b", "5a"}));
    EXPECT_EQ(GridColumn(5), QStringList({"自动传送", "直接传送", "个性化传送", ""}));

    // Row 3 is the entry c, as row 0 holds the headings.
    view->Grid()->SetFocusCell(3, 0);
    view->OnDelete();
    EXPECT_EQ(GridColumn(0), QStringList({"a", "b", "d"}));
    EXPECT_EQ(db.Value("select count(*) from Ralliste where appId='c'"), "0");

    struct Case {
        const char *typed;
        QStringList box;
        QStringList left;
    };
    // "zz" is no hexadecimal number, so a message comes and nothing goes. "5A" is read as 90 in
    // spite of the capital letter, and since the fixture answers the question with OK, the
    // remaining three rows are deleted.
    const Case cases[] = {
        {"zz", {"标识应为十六进制的数字！"}, {"a", "b", "d"}},
        {"5A", {"的确要批量删除标识为: 5A 的重传记录吗？"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.clear();
        view->TokenEdit()->setText(QString::fromLatin1(c.typed));
        view->OnBatchDelete();
        EXPECT_EQ(boxes, c.box);
        EXPECT_EQ(GridColumn(0), c.left);
    }
    EXPECT_EQ(db.Rows("select appId from Ralliste order by id"), (QList<QStringList>{{"sent"}}));
}

// Another desk holds a queued row: the list stays painted while the batch
// deletion waits, shows that it is saving and tells the busy database; none
// of the token's rows goes. The next try deletes them.
TEST_F(SyncViewTest, BatchDeletionOfHeldRowsIsToldBusyAndTheNextTryDeletes)
{
    StartView(false);
    ASSERT_TRUE(db.Exec("insert into Ralliste(appId,token,bDirect) values('a',90,0),('b',90,1)"));
    view->OnQuery();
    view->TokenEdit()->setText(QStringLiteral("5A"));
    ASSERT_TRUE(db.Exec("START TRANSACTION"));
    // Only b is locked, though a has the same token. That a is still there afterwards shows that
    // the deletion takes all rows or none.
    ASSERT_TRUE(db.Exec("select id from Ralliste where appId='b' for update"));
    bool noticeSeen = false;
    {
        // The helper must exist before the deletion starts, because OnBatchDelete returns only
        // after the wait is over and nothing else could end it from here.
        CLockWaitEnder ender(db);
        view->OnBatchDelete();
        EXPECT_GE(ender.Ended(), 1);
        EXPECT_GE(ender.Ticks(), 8) << "the interface thread ran during the deletion";
        // Taken out of the block because the helper ends with it, while the check comes after the
        // lock is given back.
        noticeSeen = ender.NoticeSeen();
    }
    // Gives the row back, without which the second try would wait as well.
    ASSERT_TRUE(db.Exec("ROLLBACK"));
    EXPECT_TRUE(noticeSeen);
    // The last box is compared because the question whether to delete came before it.
    EXPECT_EQ(boxes.last(), QString::fromUtf8(SystemText::kDatabaseBusy));
    EXPECT_EQ(db.Value("select count(*) from Ralliste"), "2");
    EXPECT_EQ(GridColumn(0), QStringList({"a", "b"}));

    // The token is still in the field, so the same deletion runs again, this time without a lock
    // in its way.
    view->OnBatchDelete();
    EXPECT_EQ(db.Value("select count(*) from Ralliste"), "0");
    EXPECT_TRUE(GridColumn(0).isEmpty());
}

TEST_F(SyncViewTest, RetryOfARowGoesOutAsAResend)
{
    StartView(false);
    ASSERT_TRUE(db.Exec("insert into Ralliste(appId,token,bDirect) values('r1',20496,1)"));
    view->OnQuery();
    // No row has been chosen yet, so this try ends in a message and sends nothing.
    view->OnRetry();
    EXPECT_EQ(boxes, QStringList({"请选择一条记录"}));
    view->Grid()->SetFocusCell(1, 0);
    view->OnRetry();
    const std::vector<SentRecord> sent = Sent();
    ASSERT_EQ(sent.size(), 1u) << "no module serves the direct send here";
    EXPECT_EQ(sent[0].flags, uint32_t(NET_SYNC_RESEND));
    // The code comes first in four bytes, low byte first: 20496 is 0x5010 and gives 10 50 00 00.
    // The id follows without a closing zero, so the record has 6 bytes.
    EXPECT_EQ(sent[0].data, QByteArray("\x10\x50\x00\x00r1", 6));
}

TEST_F(SyncViewTest, BranchRefreshStopsAtTheFirstTimeOut)
{
    StartView(false);
    headOffice = [](const SentRecord &sent) -> std::optional<SentRecord> {
        // No answer for staff, so that request runs into the short time-out set by SetUp.
        if (RequestTexts(sent).value(0) == "worker")
            return std::nullopt;
        return ReplyWithResult(sent, 1);
    };
    // Base data types in list order: 员工, 术语 (by section).
    registry = {&terms, &staff, &patients};
    // Makes the patients a base data type, so the list has a third entry that would be asked next
    // if the batch went on.
    patients.flags = 0x10;
    view->Tree()->Fill(&CTestBus::BusSend, CSyncTypeTree::kBaseData, false, CSyncTypeTree::kByBranch);
    Check(QStringLiteral("全部"));
    view->OnStart();
    ASSERT_TRUE(WaitForBatch());
    EXPECT_EQ(view->Status()->text(), "连接超时！");
    EXPECT_EQ(boxes, QStringList({"连接超时，请重试！"}));
    // Terms were answered before the time-out and keep their mark. Staff and patients show no
    // outcome, so a retry can tell what is left.
    EXPECT_EQ(Labels(), QStringList({"全部", "术语(完成)", "员工", "患者"}));
    const std::vector<SentRecord> sent = Sent();
    ASSERT_EQ(sent.size(), 2u) << "the third type is not asked";
    // The condition names the local domain B1 for terms; staff is asked for in full.
    EXPECT_EQ(RequestTexts(sent[0]).mid(0, 2), (QList<QByteArray>{"term", "select * from term where section='B1'"}));
    EXPECT_EQ(RequestTexts(sent[1]).mid(0, 2), (QList<QByteArray>{"worker", "select * from worker"}));
}

TEST_F(SyncViewTest, HeadOfficePushGoesOnPastATimeOut)
{
    StartView(true);
    headOffice = [](const SentRecord &sent) -> std::optional<SentRecord> {
        // The third text of a push is the branch it is meant for, so branch B1 gets no answer and
        // B2 does.
        if (RequestTexts(sent).value(2) == "B1")
            return std::nullopt;
        return ReplyWithResult(sent, 1);
    };
    registry = {&staff};
    view->Tree()->Fill(&CTestBus::BusSend, CSyncTypeTree::kBaseData, true, CSyncTypeTree::kByType);
    // Ticking the type is enough: the push goes to both branches below it.
    Check(QStringLiteral("员工"));
    view->OnStart();
    ASSERT_TRUE(WaitForBatch());
    // Unlike the refresh of a branch, a time-out here marks its own leaf and the next branch still
    // gets its push. The status below reports completion all the same.
    EXPECT_EQ(Labels(), QStringList({"全部", "员工", "东城店(出错)", "西城店(完成)"}));
    EXPECT_EQ(view->Status()->text(), "操作已完成！");
    for (const SentRecord &sent : Sent())
        EXPECT_EQ(sent.flags, NET_FLAG_ALERT | NET_SYNC_PUSH);
}

// The head office's station answers 0 at once for a branch whose database
// it is not given: the leaf says so, and the batch goes on.
TEST_F(SyncViewTest, HeadOfficePushToABranchNotSetUpSaysSo)
{
    StartView(true);
    headOffice = [](const SentRecord &sent) -> std::optional<SentRecord> {
        // A result of 0 is an answer and not a time-out, so the leaf can give the reason.
        return ReplyWithResult(sent, RequestTexts(sent).value(2) == "B1" ? 0 : 1);
    };
    registry = {&staff};
    view->Tree()->Fill(&CTestBus::BusSend, CSyncTypeTree::kBaseData, true, CSyncTypeTree::kByType);
    Check(QStringLiteral("员工"));
    view->OnStart();
    ASSERT_TRUE(WaitForBatch());
    EXPECT_EQ(Labels(), QStringList({"全部", "员工", "东城店(未设置门店数据库)", "西城店(完成)"}));
}

// No station at the head office has said within minutes that it runs (it
// ended, or ended without removing its row): a push or a restore there is
// refused at once and nothing is sent.
TEST_F(SyncViewTest, HeadOfficeWithoutARunningStationSaysSoAtOnce)
{
    StartView(true);
    // The two ways a station can be gone: its row is there but was last seen 10 minutes ago, or
    // there is no row.
    for (const char *gone : {"update RallisteStation set seen = NOW() - INTERVAL 10 MINUTE", "delete from RallisteStation"}) {
        SCOPED_TRACE(gone);
        ASSERT_TRUE(db.Exec(gone));
        // Tab 0 is the push and tab 1 the restore, and both must refuse.
        for (int tab : {0, 1}) {
            boxes.clear();
            view->findChild<QTabBar *>(QStringLiteral("tab2030"))->setCurrentIndex(tab);
            view->Tree()->topLevelItem(0)->setCheckState(0, Qt::Checked);
            QElapsedTimer timer;
            timer.start();
            view->OnStart();
            ASSERT_TRUE(WaitForBatch());
            // The limit shows that the refusal comes from looking at the registry and not from
            // waiting for replies.
            EXPECT_LT(timer.elapsed(), 2000);
            EXPECT_EQ(boxes, QStringList({"总部没有运行中的传输站，无法向门店推送或恢复数据！"}));
        }
    }
    EXPECT_TRUE(Sent().empty());
}

TEST_F(SyncViewTest, RestoreAsksPagesUntilTheLastIsDone)
{
    StartView(false);
    int answers = 0;
    headOffice = [&answers](const SentRecord &sent) -> std::optional<SentRecord> {
        // Result 2 means that more pages follow and 1 that this was the last. The first two
        // answers are 2 and the third is 1, so exactly three pages are asked for.
        return ReplyWithResult(sent, ++answers < 3 ? 2 : 1);
    };
    // Changing the tab fills the tree anew for the restore. It lists the patients alone, the one
    // table with the business flag.
    view->findChild<QTabBar *>(QStringLiteral("tab2030"))->setCurrentIndex(1);
    EXPECT_EQ(Labels(), QStringList({"全部", "患者"}));
    Check(QStringLiteral("患者"));
    view->OnStart();
    ASSERT_TRUE(WaitForBatch());
    // The number in brackets is the count of pages fetched, 3 here.
    EXPECT_EQ(Labels(), QStringList({"全部", "患者[3](完成)"}));
    EXPECT_EQ(view->Status()->text(), "操作已完成！");
    QList<QByteArray> pages;
    for (const SentRecord &sent : Sent()) {
        EXPECT_EQ(sent.flags, NET_FLAG_REQUEST | NET_FLAG_PUSH | NET_SYNC_PUSH_DATA);
        // The name has 12 characters and a closing zero, so the page number starts 13 bytes after
        // it. Its four bytes have the low one first, and the pages count from 1.
        const QByteArray afterKey = sent.data.mid(sent.data.indexOf("patient_sync") + 13, 4);
        pages << afterKey;
    }
    EXPECT_EQ(pages, (QList<QByteArray>{QByteArray("\1\0\0\0", 4), QByteArray("\2\0\0\0", 4), QByteArray("\3\0\0\0", 4)}));
    // These rows only fill the list for the picture saved below. The test checks that the picture
    // can be written and doesn't compare what it shows.
    ASSERT_TRUE(db.Exec("insert into Ralliste(appId,token,bDirect,count,time) values"
                        "('0f3a9c5e2b7d41e8a6c0d9b4e1f27a35',20701,0,2,'2026-12-15 09:30:00'),"
                        "('7c1e4a9b3d5f40e2b8a6c2d0f9e13b57',20702,2,0,'')"));
    view->OnQuery();
    ASSERT_TRUE(view->grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("sync-view.png")));
}
