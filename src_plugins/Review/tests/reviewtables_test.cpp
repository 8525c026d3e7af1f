// The tables' upgrades, the rule cache and the bus services of the revisits
// module: deleting a patient's revisits, the reminder tab, the search page,
// the staff replacement and the branch condition of the statistics.
#include "reviewfixture.h"

#include "reviewrules.h"
#include "reviewsections.h"
#include "upgradekeys.h"

#include "gridctrl.h"
#include "listpatientcases.h"
#include "patientrowsdelete.h"
#include "systemtexts.h"
#include "testcapture.h"
#include "nettleby.h"

#include <QWidget>

namespace {

// The tests drive the revisits module from outside: they put rows in the database, send bus
// messages or run table upgrades, then read back the rows, the operation log, the network events
// caught in fakes.sent, the grids and the message boxes. Start() comes first, except that a
// handler for the search page's registration has to be there before it. Rights are given through
// fakes.heldRights just before the message that needs them, so one test can see both the refusal
// and the answer. Failures are forced with database triggers, which refuse the statement on the
// server itself.
TEST_F(ReviewTest, EmptyDatabaseEndsAtLastVersionsWithTwoDisabledRules)
{
    Start();
    // Whole rows are compared in id order, so a changed default in either rule shows here, not
    // only a missing row.
    EXPECT_EQ(db.Rows("SELECT id,revname,revcheck,revhalf,revspantime,detail,revman FROM review_config ORDER BY id"),
              (QList<QStringList>{{"1", "挂号后回访", "0", "1", "1", "", "0"}, {"2", "收费后回访", "0", "2", "1", "", "0"}}));
    // The 2 picks the rule whose revhalf is 2. With true and -1 the list below is empty while both
    // rows hold revcheck 0.
    const QList<ReviewRules::Rule> charge = ReviewRules::SelectRules(CTestBus::BusSend, false, 2);
    ASSERT_EQ(charge.size(), 1);
    EXPECT_EQ(charge.first().value("revname"), QStringLiteral("收费后回访"));
    EXPECT_TRUE(ReviewRules::SelectRules(CTestBus::BusSend, true, -1).isEmpty());
}

TEST_F(ReviewTest, UpgradeRunsOnlyTheStepsDueAndStopsAtAFailure)
{
    // The current table is replaced by an older layout without a single key, so the upgrade from 8
    // has to build the keys and the changed columns on rows that already exist.
    Start();
    ASSERT_TRUE(db.Exec("DROP TABLE review"));
    ASSERT_TRUE(db.Exec("CREATE TABLE review (id char(32) default '', reviewer char(32) NOT NULL default '', review_date "
                        "char(10) default '', patient char(32) NOT NULL default '', treatment_date char(10) default '', "
                        "doctor char(32) NOT NULL default '', contentment int default '-1', reason text, treatment_id "
                        "char(32) NOT NULL default '', revname int default 0, firstvisit bool default 0, note text, "
                        "visitcon char(50) default '', section char(32) NOT NULL default '')"));
    // One row of each firstvisit value: the single distinct 3 read further down proves that both 0
    // and 1 were rewritten.
    ASSERT_TRUE(db.Exec("INSERT INTO review(id,patient,firstvisit) VALUES('r1','p1',0),('r2','p1',1)"));
    // The result is the version reached, not a success flag: 13 says that every step due from 8 on
    // went through.
    EXPECT_EQ(Upgrade("review", 8), 13);
    EXPECT_EQ(db.KeyColumns(QStringLiteral("review"), QStringLiteral("review_date")),
              QStringLiteral("review_date,contentment"))
        << "the day's key of before widened";
    EXPECT_EQ(Upgrade("review", 13), 13) << "a second run changes nothing";
    EXPECT_EQ(db.Rows("SELECT DISTINCT firstvisit FROM review"), (QList<QStringList>{{"3"}}));
    // revname began as an int; a 32-character id must now go in.
    EXPECT_TRUE(db.Exec("INSERT INTO review(id,revname) VALUES('r3','0123456789abcdef0123456789abcdef')"));

    // visitcon is there already: the step from 4 fails and nothing after it runs.
    EXPECT_EQ(Upgrade("review", 4), 4);
    EXPECT_EQ(Upgrade("REVIEW_CONFIG", 5), 5);
    // The version travels by pointer, so a handler could overwrite it. For a table this module
    // does not own, the 3 must come back untouched.
    int32_t other = 3;
    bus.Send(PM_TABLE_UPGRADE, reinterpret_cast<intptr_t>("patient"), reinterpret_cast<intptr_t>(&other));
    EXPECT_EQ(other, 3);
}

// Revisits of a source, of a patient and of a span of days (their state told
// from the key, the rows stored by their day), and a branch's span counted,
// are read through keys.
TEST_F(ReviewTest, LookupColumnsAreKeyed)
{
    Start();
    // The table made by Start() goes first, so its keys cannot hide a step that fails to create
    // one.
    ASSERT_TRUE(db.Exec("DROP TABLE review"));
    // Table, version, key name and the key's columns. The column order counts, since MySQL uses a
    // key from its left: branch_span finds a section first and then a span of dates in it. The
    // primary key starts with review_date, so a lookup by id alone needs the key of its own.
    const UpgradeKey keys[] = {
        {"review", 9, "treatment_id", "treatment_id"},
        {"review", 9, "patient", "patient"},
        {"review", 11, "review_date", "review_date,contentment"},
        {"review", 12, "PRIMARY", "review_date,id"},
        {"review", 12, "id", "id"},
        {"review", 10, "branch_span", "section,review_date,contentment,doctor,reviewer"},
    };
    EXPECT_EQ(MissingKeys(db, keys, [&](const char *table, int version) { return Upgrade(table, version); }), QStringList());
}

// As the patient form sends them once his row is gone: his name with the
// message, then the announcement (the patient cache knows him no more).
TEST_F(ReviewTest, DeletingAPatientRemovesAllHisRevisitsAnnouncingOnlyLocalOnes)
{
    Start();
    // Both r1 and r2 belong to the patient, but r2 carries another branch: it has to be deleted as
    // well, yet leaves neither an event nor a log line here. r3 belongs to someone else and must
    // survive.
    AddRevisit("r1", "p1", "20240105", 4);
    AddRevisit("r2", "p1", "20240106", 4, "branch-b");
    AddRevisit("r3", "p2", "20240106", 4);
    // With the name gone from the cache, the one in the log line below can only come from the
    // message's second argument.
    patientNames.remove(QStringLiteral("p1"));
    bus.Send(PM_PATIENT_DELETING, reinterpret_cast<intptr_t>("p1"), reinterpret_cast<intptr_t>(u8"王小明"));
    const NET_RECORD announced{NET_PATIENT_DELETED, "p1", 2};
    // This second notice names the same patient after his rows are gone. The single event expected
    // below shows that it announces nothing again.
    bus.Send(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&announced), 1);
    EXPECT_EQ(db.Rows("SELECT id FROM review"), (QList<QStringList>{{"r3"}}));
    ASSERT_EQ(fakes.sent.size(), 1);
    EXPECT_EQ(fakes.sent.first().event, NET_REVIEW_DELETED);
    EXPECT_EQ(fakes.sent.first().data, QByteArray("r1"));
    // The token column holds the number of the network event, and the note keeps the patient, the
    // day and the doctor, which can no longer be read from the deleted row.
    EXPECT_EQ(db.Rows("SELECT oper,obj,obj_id,token,note FROM operlog"),
              (QList<QStringList>{{"删除", "回访", "r1", QString::number(NET_REVIEW_DELETED),
                                   "患者：王小明 日期：20240105,医生：李医生, 删除患者时被关联删除"}}));
}

TEST_F(ReviewTest, DeletionThatFailsIsNeitherLoggedNorAnnounced)
{
    // A trigger that signals SQLSTATE 45000 makes the server refuse the delete, so the module
    // meets a real database error. One box must tell the user, and the row, the log and the
    // network must stay as they were.
    Start();
    AddRevisit("r1", "p1", "20240105", 4);
    ASSERT_TRUE(db.Exec("CREATE TRIGGER keep_review BEFORE DELETE ON review FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='kept'"));
    CTestCapture capture;
    bus.Send(PM_PATIENT_DELETING, reinterpret_cast<intptr_t>("p1"), reinterpret_cast<intptr_t>(u8"王小明"));
    // The whole list is compared, so a second box for the same failure would fail the test too.
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList({PatientRowsNotDeletedText(
                                          QStringLiteral("王小明"), "回访", QString::fromUtf8(SystemText::kOperationFailed))}));
    EXPECT_EQ(db.Value("SELECT count(*) FROM review"), "1");
    EXPECT_TRUE(fakes.sent.isEmpty());
    EXPECT_EQ(LogRows(), 0);
}

// The branch queue is made from the log: a revisit whose line cannot be
// written stays, and the next deletion takes both.
TEST_F(ReviewTest, DeletionWhoseLogLineIsRefusedKeepsTheRevisit)
{
    Start();
    AddRevisit("r1", "p1", "20240105", 4);
    // Here the delete itself would succeed; only the log insert is refused. The revisit may
    // therefore go only together with its log line.
    ASSERT_TRUE(db.Exec("CREATE TRIGGER refuse_log BEFORE INSERT ON operlog FOR EACH ROW SIGNAL SQLSTATE '45000'"));
    CTestCapture capture;
    // No name is sent this time: the second argument is 0.
    bus.Send(PM_PATIENT_DELETING, reinterpret_cast<intptr_t>("p1"), 0);
    EXPECT_EQ(capture.TakeBoxTexts().size(), 1);
    EXPECT_EQ(db.Value("SELECT count(*) FROM review"), "1");
    EXPECT_TRUE(fakes.sent.isEmpty());
    ASSERT_TRUE(db.Exec("DROP TRIGGER refuse_log"));
    // The same message again, now that the log accepts lines. One event and one line, not two,
    // show that the refused attempt left nothing behind to be counted twice.
    bus.Send(PM_PATIENT_DELETING, reinterpret_cast<intptr_t>("p1"), 0);
    EXPECT_EQ(db.Value("SELECT count(*) FROM review"), "0");
    EXPECT_EQ(fakes.sent.size(), 1);
    EXPECT_EQ(LogRows(), 1);
}

TEST_F(ReviewTest, TodayTabListsTodaysOpenRevisitsOnlyWithTheRight)
{
    Start();
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    // Only r1 fits: r2 is of today but has state 0, and r3 has state 4 but an old date.
    AddRevisit("r1", "p1", today, 4);
    AddRevisit("r2", "p2", today, 0);
    AddRevisit("r3", "p2", "20200101", 4);
    CGridCtrl grid;
    bus.Send(PM_REMIND_FILL_TAB, reinterpret_cast<intptr_t>(&grid), reinterpret_cast<intptr_t>("今日回访"));
    // Without the right the grid gets no row at all, not even the title.
    EXPECT_EQ(grid.GetRowCount(), 0);

    fakes.heldRights = {690};
    bus.Send(PM_REMIND_FILL_TAB, reinterpret_cast<intptr_t>(&grid), reinterpret_cast<intptr_t>("今日回访"));
    // Three rows are the title, the column heads and the one patient, so the data starts at row 2.
    ASSERT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.GetItemText(0, 0), QStringLiteral("今日回访"));
    EXPECT_EQ(grid.RowTexts(1), (QStringList{"病历号", "姓名", "手机", "电话", "就诊医生"}));
    EXPECT_EQ(grid.GetItemText(2, 1), QStringLiteral("王小明"));
    EXPECT_EQ(grid.GetItemText(2, 4), QStringLiteral("李医生"));
    // The cell's name carries the patient's id, apart from the text the user sees.
    EXPECT_EQ(grid.GetCellName(2, 0), QStringLiteral("p1"));
}

TEST_F(ReviewTest, SearchPageListsDissatisfiedRevisitsAndEndsThePaging)
{
    // The page is handed over while the module starts, so the handler has to be added before
    // Start(); later it would leave page null.
    QWidget *page = nullptr;
    bus.AddHandler(PM_SEARCH_REGISTER_PAGE,
                   [&page](intptr_t a, intptr_t) { page = BusArgA<PM_SEARCH_REGISTER_PAGE>(a)->page; });
    Start();
    ASSERT_TRUE(page);
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    AddRevisit("r1", "p1", today, 2);
    AddRevisit("r2", "p2", today, 1);
    CGridCtrl grid;
    // The module does not get the grid with the run message; it asks for it on the bus and the
    // handler writes the pointer into the slot it is given.
    bus.AddHandler(PM_SEARCH_GET_GRID, [&grid](intptr_t, intptr_t b) { *BusArgB<PM_SEARCH_GET_GRID>(b) = &grid; });
    int32_t pageNumber = 1;
    bus.Send(PM_SEARCH_RUN_PAGE, reinterpret_cast<intptr_t>(page), reinterpret_cast<intptr_t>(&pageNumber));
    // The page number is passed by pointer. A refusal leaves it at 1 and shows a box; the run with
    // the right sets it to 0, which ends the paging.
    EXPECT_EQ(pageNumber, 1);
    EXPECT_EQ(boxes, QStringList{"对不起，您无此权限!"});

    fakes.heldRights = {341};
    bus.Send(PM_SEARCH_RUN_PAGE, reinterpret_cast<intptr_t>(page), reinterpret_cast<intptr_t>(&pageNumber));
    EXPECT_EQ(pageNumber, 0);
    // Heads, one revisit and the total make three rows: of the states 2 and 1 only the 2 is
    // listed, and the total counts 1.
    ASSERT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("王小明"));
    EXPECT_EQ(grid.GetItemText(2, 1), QStringLiteral("合 计"));
    EXPECT_EQ(grid.GetItemText(2, 2), QStringLiteral("1人次"));
}

// The table's patient, one deleted from it, the temporary "0" and none: each
// row shows what a question per row gave.
TEST_F(ReviewTest, TodayTabAndSearchShowEachPatientAsTheModuleAnswers)
{
    QWidget *page = nullptr;
    bus.AddHandler(PM_SEARCH_REGISTER_PAGE,
                   [&page](intptr_t a, intptr_t) { page = BusArgA<PM_SEARCH_REGISTER_PAGE>(a)->page; });
    Start();
    ASSERT_TRUE(page);
    ASSERT_TRUE(AddListPatients(db)) << db.LastError().toStdString();
    AnswerListPatients();
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    int n = 0;
    // Each patient case gets two revisits of today under one number, such as o0 and u0: state 4
    // for the reminder tab and state 2 for the search page.
    for (const ListPatientCase &c : ListPatientCases()) {
        AddRevisit(QStringLiteral("o%1").arg(n), c.id, today, 4);
        AddRevisit(QStringLiteral("u%1").arg(n++), c.id, today, 2);
    }
    fakes.heldRights = {690, 341};
    CGridCtrl tab;
    bus.Send(PM_REMIND_FILL_TAB, reinterpret_cast<intptr_t>(&tab), reinterpret_cast<intptr_t>("今日回访"));
    // Both grids have two rows beyond the patients, but placed differently: the tab has title and
    // heads on top, the search page has heads on top and the total at the end. Patients therefore
    // start at row 2 in the tab and at row 1 in the search.
    ASSERT_EQ(tab.GetRowCount(), 2 + ListPatientCases().size());
    CGridCtrl grid;
    bus.AddHandler(PM_SEARCH_GET_GRID, [&grid](intptr_t, intptr_t b) { *BusArgB<PM_SEARCH_GET_GRID>(b) = &grid; });
    int32_t pageNumber = 1;
    bus.Send(PM_SEARCH_RUN_PAGE, reinterpret_cast<intptr_t>(page), reinterpret_cast<intptr_t>(&pageNumber));
    ASSERT_EQ(grid.GetRowCount(), 2 + ListPatientCases().size());
    QStringList tabIds, searchIds;
    for (int row = 0; row < int(ListPatientCases().size()); ++row) {
        tabIds << tab.GetCellName(row + 2, 0);
        // The expected texts are looked up by the id found in the row, so the test does not depend
        // on the order of the rows.
        const ListPatientCase &shown = ListPatientCaseOf(tabIds.last());
        SCOPED_TRACE(shown.id.toStdString());
        EXPECT_EQ(tab.RowTexts(row + 2).mid(0, 4), (QStringList{shown.number, shown.name, shown.mobile, shown.phone}));
        searchIds << grid.GetItemMemo(row + 1, 0);
        EXPECT_EQ(grid.GetItemText(row + 1, 1), ListPatientCaseOf(searchIds.last()).name);
    }
    // Sorted and compared with the full id list, the ids show that no patient is missing or listed
    // twice.
    tabIds.sort();
    searchIds.sort();
    EXPECT_EQ(tabIds, ListPatientIds());
    EXPECT_EQ(searchIds, ListPatientIds());
    EXPECT_EQ(ListPatientTableAsks(), 0);
}

TEST_F(ReviewTest, StaffReplacementMovesDoctorAndReviewer)
{
    Start();
    AddRevisit("r1", "p1", "20240105", 0);
    // The reviewer is set to the doctor's own id, so one replacement has to change both columns.
    ASSERT_TRUE(db.Exec("UPDATE review SET reviewer='d1'"));
    const STAFF_REPLACEMENT replacement{"d1", "d2"};
    bus.Send(PM_STAFF_REPLACED, 0, reinterpret_cast<intptr_t>(&replacement));
    // Sent with 0 as first argument the message changes nothing; the same replacement sent with 1
    // moves both columns to d2.
    EXPECT_EQ(db.Value("SELECT concat(doctor,reviewer) FROM review"), "d1d1");
    bus.Send(PM_STAFF_REPLACED, 1, reinterpret_cast<intptr_t>(&replacement));
    EXPECT_EQ(db.Value("SELECT concat(doctor,reviewer) FROM review"), "d2d2");
}

TEST_F(ReviewTest, SectionConditionFromTheTickedBranches)
{
    Start();
    // The tree keeps plain pointers to these items, so they are declared outside the loop and
    // outlive each tree. The quote in the id of the second one checks the escaping.
    DOMAIN_ITEM a{.id = "a", .parent = "", .name = "东院", .kind = 0, .attribute = 0, .code = ""};
    DOMAIN_ITEM b{.id = "b'", .parent = "", .name = "西院", .kind = 0, .attribute = 0, .code = ""};
    DOMAIN_ITEM c3{.id = "c", .parent = "", .name = "南院", .kind = 0, .attribute = 0, .code = ""};
    const struct {
        const char *name;
        bool root;
        QStringList ticked;
        QSet<int> rights;
        QString expected;
    } cases[] = {
        {"root ticked, not limited to his branch", true, {}, {}, "1=1"},
        {"nothing ticked", false, {}, {}, ""},
        {"two branches, quoted", false, {"总部/东院", "总部/西院"}, {}, "section IN('a','b\\'')"},
        {"root ticked, limited to his branch", true, {}, {1862}, "section IN('a','b\\'','c')"},
    };
    // A new tree for each case, so no tick is carried over. The ticked root gives 1=1 without the
    // right 1862, and with it a list of all three branches, the unticked ones included.
    for (const auto &c : cases) {
        Nettleby tree;
        tree.SetHasCheckboxes(true);
        tree.SetItemData(tree.AddString("总部/东院"), reinterpret_cast<intptr_t>(&a));
        tree.SetItemData(tree.AddString("总部/西院"), reinterpret_cast<intptr_t>(&b));
        tree.SetItemData(tree.AddString("总部/南院"), reinterpret_cast<intptr_t>(&c3));
        if (c.root)
            tree.SetCheck(tree.GetTree()->GetRootItem(), true);
        for (const QString &name : c.ticked)
            tree.SetCheck(tree.SelectString(name), true);
        fakes.heldRights = c.rights;
        EXPECT_EQ(ReviewSections::BuildSectionCondition(CTestBus::BusSend, tree), c.expected) << c.name;
    }
}

} // namespace
