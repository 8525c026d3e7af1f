// The log windows on the built database module against a database of each
// test's own: the query window's filters, clearing, the export, the history
// of one object (also through the built log module's bus entry) and the
// entry window a double click opens.
#include "dlglog.h"
#include "dlglogmx.h"
#include "dlgtarget.h"

#include "editdate.h"

#include "gridctrl.h"
#include "gridmgr.h"
#include "testbus.h"
#include "testcapture.h"
#include "testdatabase.h"
#include "testfakes.h"
#include "testunzip.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <set>

namespace {

// The background the grid gives rows whose action is "删除"; other rows must not have it.
const QColor kDeletedColour(255, 192, 162);

// The table as its last upgrade step leaves it.
const char kCreate[] = "CREATE TABLE operlog (id int(11) NOT NULL auto_increment,date varchar(20) NOT NULL default '',"
                       "client char(32) NOT NULL default '',oper varchar(10) default NULL,obj varchar(20) default NULL,"
                       "obj_id char(32) NOT NULL default '',note text NOT NULL,token int(11) NOT NULL default 0,"
                       "SynChecked tinyint(1) NOT NULL default 0,isDeleted tinyint(1) NOT NULL default 0,"
                       "domain char(40) NOT NULL default '',PRIMARY KEY (id))";

// Written out of date order, so that the lists show their sorting.
const char kRows[] = "INSERT INTO operlog(date,client,oper,obj,obj_id,note,token,isDeleted) VALUES"
                     "('2024-03-05 23:59:59','张医生','删除','收费单','r1','退费 50%',0,0),"
                     "('2024-03-04 09:00:00','张医生','新增','患者','p1','姓名：王五',20496,0),"
                     "('2024-03-06 00:00:00','张医生','新增','收费单','r2','O`Brien',20600,0),"
                     "('2024-03-05 08:00:00','李护士','修改','患者','p1','电话改为123',20497,0),"
                     "('2024-03-05 10:00:00','张医生','作废','患者','p1','早已清空',0,1)";

// Column n of every entry row.
QStringList Column(const CGridCtrl *grid, int col)
{
    // Starts after the fixed rows, so the headings are never part of the result and an empty grid
    // gives an empty list.
    QStringList texts;
    for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row)
        texts << grid->GetItemText(row, col);
    return texts;
}

QStringList Notes(const CGridCtrl *grid)
{
    // The note differs in every row of kRows, so this column alone identifies which entries are
    // listed, and in what order.
    return Column(grid, 4);
}

// Runs check on the modal window that the action opens, then closes it.
void OnModal(const std::function<void()> &action, const std::function<void(QWidget *)> &check)
{
    // The action blocks in the modal window's own event loop, so the timer has to be set before it
    // runs; it then fires inside that loop. The flag catches an action that returns without having
    // opened anything.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        seen = true;
        check(modal);
        // Without this the action would never return. A failed ASSERT inside check leaves only
        // check, so the window is closed in that case too.
        modal->close();
    });
    action();
    EXPECT_TRUE(seen) << "no modal window was shown";
}

// Gives each test a database of its own with the five rows of kRows, the real database module on
// the bus, and faked rights.
class LogViewerTest : public ::testing::Test {
protected:
    // Test name and process id make the database name unique, so parallel runs do not meet:
    // ExportWritesTheListedRows in process 4711 uses q8_lv_ExportWritesTheListedRows_4711.
    LogViewerTest()
        : db(QStringLiteral("q8_lv_%1_%2")
                 .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()))
                 .arg(getpid()))
    {
    }

    // The order matters: the table is filled and the database module pointed at this database
    // before that module is loaded, and the start-up message goes out only once the fakes are in
    // place.
    void SetUp() override
    {
        ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
        ASSERT_TRUE(db.Exec(kCreate)) << db.LastError().toStdString();
        ASSERT_TRUE(db.Exec(kRows)) << db.LastError().toStdString();
        ASSERT_TRUE(db.UseForDatabaseModule());
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
        fakes.Install(bus);
        bus.RunHostInit();
    }

    // Runs before the members are destroyed, so the bus is shut down while the database still
    // exists.
    void TearDown() override { EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString(); }

    template <typename T>
    static T *Child(QWidget *window, const char *name)
    {
        T *child = window->findChild<T *>(QLatin1String(name));
        // EXPECT instead of ASSERT, since an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // Fills the filters as a user types them and presses "查询".
    void Query(CDlgLog &window, const QString &from, const QString &to, const QStringList &texts = {})
    {
        Child<CEditDate>(&window, "from")->SetData(from);
        Child<CEditDate>(&window, "to")->SetData(to);
        // The order in which the cases list their texts. A shorter list leaves the remaining
        // fields empty, which also wipes what the previous query typed: {"", "删除"} filters by
        // action alone.
        const char *names[] = {"client", "oper", "obj", "note", "token"};
        for (int i = 0; i < 5; ++i)
            Child<QLineEdit>(&window, names[i])->setText(i < texts.size() ? texts[i] : QString());
        Child<QPushButton>(&window, "query")->click();
    }

    // Declared first and so destroyed last, after the fakes.
    CTestDatabase db;
    CTestBus &bus = CTestBus::Instance();
    CTestFakes fakes;   // the rights held: fakes.heldRights
};

// Expected notes stand in date order, not in the order of insertion. For the single day 5 March,
// the entries of 08:00:00 and 23:59:59 are listed, the one of 10:00:00 is missing because it is
// cleared, and midnight of 6 March falls outside.
TEST_F(LogViewerTest, FiltersListTheMatchingEntriesInDateOrder)
{
    const struct {
        const char *name;
        const char *from;
        const char *to;
        QStringList texts;   // client, oper, obj, note, token
        QStringList notes;
    } cases[] = {
        {"one day up to its last second", "20240305", "20240305", {}, {"电话改为123", "退费 50%"}},
        {"a range, cleared entries left out", "20240304", "20240306", {},
         {"姓名：王五", "电话改为123", "退费 50%", "O`Brien"}},
        {"user", "20240304", "20240306", {"张医生"}, {"姓名：王五", "退费 50%", "O`Brien"}},
        {"action", "20240304", "20240306", {"", "删除"}, {"退费 50%"}},
        {"object", "20240304", "20240306", {"", "", "收费单"}, {"退费 50%", "O`Brien"}},
        {"description anywhere in the text", "20240304", "20240306", {"", "", "", "改为"}, {"电话改为123"}},
        {"all filters at once", "20240304", "20240306", {"张医生", "新增", "患者", "王五", "20496"}, {"姓名：王五"}},
        {"event code", "20240301", "20240331", {"", "", "", "", "20600"}, {"O`Brien"}},
        {"quotes in a name are text", "20240301", "20240331", {"x' or '1'='1"}, {}},
        {"quotes in a description are text", "20240301", "20240331", {"", "", "", "' or ''='"}, {}},
        {"backslash and quote", "20240301", "20240331", {"", "", "", "\\' or 1=1 -- "}, {}},
        {"range before every entry", "20240101", "20240303", {}, {}},
    };
    // One window serves all the cases, as it would a user, so a filter left over from one case
    // would show in the next.
    CDlgLog window(&CTestBus::BusSend);
    EXPECT_EQ(window.windowTitle(), "操作记录查询");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Start from a full list, so that an empty answer shows as one.
        Query(window, "20240101", "20241231");
        // Five rows less the cleared one.
        ASSERT_EQ(Notes(window.Grid()).size(), 4);
        Query(window, c.from, c.to, c.texts);
        EXPECT_EQ(Notes(window.Grid()), c.notes);
    }
    // Counts the cleared row as well, so a lost row of either kind is noticed.
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM operlog"), "5") << "no filter may change the table";
}

TEST_F(LogViewerTest, ListShowsColumnsAndTintsDeletions)
{
    CDlgLog window(&CTestBus::BusSend);
    const CGridCtrl *grid = window.Grid();
    ASSERT_EQ(grid->GetColumnCount(), 6);
    // Before the first query the grid holds its headings only.
    EXPECT_EQ(Column(grid, 0).size(), 0);
    const QStringList headings = {"时间", "操作人", "动作", "目标", "记录", "标识"};
    const int widths[] = {140, 60, 70, 80, 380, 60};
    for (int col = 0; col < 6; ++col) {
        EXPECT_EQ(grid->GetItemText(0, col), headings[col]);
        EXPECT_EQ(grid->GetColumnWidth(col), widths[col]);
    }

    Query(window, "20240304", "20240305");
    EXPECT_EQ(Column(grid, 0), QStringList({"2024-03-04 09:00:00", "2024-03-05 08:00:00", "2024-03-05 23:59:59"}));
    EXPECT_EQ(Column(grid, 1), QStringList({"张医生", "李护士", "张医生"}));
    EXPECT_EQ(Column(grid, 2), QStringList({"新增", "修改", "删除"}));
    EXPECT_EQ(Column(grid, 3), QStringList({"患者", "患者", "收费单"}));
    EXPECT_EQ(Column(grid, 5), QStringList({"20496", "20497", "0"}));
    for (int col = 0; col < 6; ++col) {
        // Row 0 is the heading, so row 1 is the new patient of 4 March and row 3 the deleted bill
        // of 5 March. The tint covers the whole row, hence the loop over the columns.
        EXPECT_NE(grid->GetItemBkColour(1, col), kDeletedColour);
        EXPECT_EQ(grid->GetItemBkColour(3, col), kDeletedColour);
    }
    // A later list puts another entry where the deletion stood: no tint stays.
    Query(window, "20240304", "20240306", {"", "新增"});
    EXPECT_EQ(Notes(grid), QStringList({"姓名：王五", "O`Brien"}));
    EXPECT_NE(grid->GetItemBkColour(2, 0), kDeletedColour);
}

// Each case first makes a valid query that lists four entries. The refused one must then show
// exactly one box and leave those four standing, so that a typing mistake does not cost the user
// the list.
TEST_F(LogViewerTest, RefusedFiltersAreToldAndTheListStays)
{
    const struct {
        const char *name;
        const char *from;
        const char *to;
        QStringList texts;   // client, oper, obj, note, token
        const char *told;
    } cases[] = {
        {"start after end", "20240306", "20240305", {}, "开始日期应小于结束日期！"},
        {"event code that is no number", "20240304", "20240306", {"", "", "", "", "1 or 1=1"}, "标识应为数字！"},
        {"event code with a letter", "20240304", "20240306", {"", "", "", "", "20600a"}, "标识应为数字！"},
    };
    CDlgLog window(&CTestBus::BusSend);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Query(window, "20240304", "20240306");
        // Created after the valid query, so that only boxes of the refused one are counted.
        CTestCapture capture;
        Query(window, c.from, c.to, c.texts);
        ASSERT_EQ(capture.Boxes().size(), 1);
        EXPECT_EQ(capture.Boxes()[0].text, QString::fromUtf8(c.told));
        EXPECT_EQ(capture.Boxes()[0].caption, "提示");
        EXPECT_EQ(capture.Boxes()[0].icon, QMessageBox::Information);
        EXPECT_EQ(Notes(window.Grid()).size(), 4);
    }
}

// The cases share one table and their order matters: the confirmed clearing cannot be undone, so
// it comes last, after the two that must leave the entries alone.
TEST_F(LogViewerTest, ClearingMarksEveryEntryWhenAllowedAndConfirmed)
{
    const struct {
        const char *name;
        std::set<int> held;
        QMessageBox::StandardButton answer;
        QStringList boxes;
        bool cleared;
    } cases[] = {
        {"without the right", {1201}, QMessageBox::Yes, {"对不起，您无此权限!"}, false},
        {"the question answered no", {1202}, QMessageBox::No,
         {"“清空日志”操作将清空所有的操作日志，确定要进行该操作吗?"}, false},
        {"allowed and confirmed", {1202}, QMessageBox::Yes,
         {"“清空日志”操作将清空所有的操作日志，确定要进行该操作吗?"}, true},
    };
    CDlgLog window(&CTestBus::BusSend);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fakes.heldRights = QSet<int>(c.held.begin(), c.held.end());
        Query(window, "20240301", "20240331");
        QStringList boxes;
        // Gives the same answer to every box and notes its text. Without the right, the refusal
        // must be the only box: the question is not asked, although the answer would be yes.
        SetMessageBoxAnswerer([&](const MessageBoxRequest &request) {
            boxes << request.text;
            return c.answer;
        });
        Child<QPushButton>(&window, "clear")->click();
        SetMessageBoxAnswerer({});
        EXPECT_EQ(boxes, c.boxes);
        // Four and not five, since one row of kRows is cleared from the start.
        EXPECT_EQ(db.Value("SELECT COUNT(*) FROM operlog WHERE isDeleted=0"), c.cleared ? "0" : "4");
        // No query is made after the click, so the window itself has to empty its list.
        EXPECT_EQ(Notes(window.Grid()).size(), c.cleared ? 0 : 4);
    }
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM operlog"), "5") << "clearing deletes no row";
    // A range far wider than the data shows that the entries are hidden by the mark and not by
    // their dates.
    Query(window, "20200101", "20301231");
    EXPECT_TRUE(Notes(window.Grid()).isEmpty());
    // The history of an object still shows its cleared entries.
    CDlgTarget history(&CTestBus::BusSend, "p1");
    EXPECT_EQ(Notes(history.Grid()), QStringList({"姓名：王五", "电话改为123", "早已清空"}));
}

// The query lists three entries of 5 and 6 March. With the heading they fill four sheet rows, and
// the sixth column is F, so the last cell written is F4.
TEST_F(LogViewerTest, ExportWritesTheListedRows)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("log.xlsx");
    // Supplies the file name in place of a dialog, which would block the test; the name is
    // captured by value.
    CGridMgr::SetExportFileChooser([file] { return file; });
    CDlgLog window(&CTestBus::BusSend);
    Query(window, "20240305", "20240306");
    Child<QPushButton>(&window, "export")->click();
    // The chooser is static and would otherwise stay set for later tests.
    CGridMgr::SetExportFileChooser(nullptr);
    const QString strings = WorkbookTexts(file);
    for (const char *text : {"时间", "记录", "李护士", "退费 50%", "O`Brien"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(text))) << text;
    // The time as a date cell (2024-03-05 08:00 is day 45356 and a third) or its text.
    EXPECT_TRUE(strings.contains("45356.3333") || strings.contains("2024-03-05 08:00:00"));
    // The entry of 4 March is in the table but outside the range queried.
    EXPECT_FALSE(strings.contains("王五")) << "only what the list shows";
    EXPECT_TRUE(UnzipMember(file, "xl/worksheets/sheet1.xml").contains("r=\"F4\""));
}

TEST_F(LogViewerTest, HistoryOfOneObjectAndItsEntryWindow)
{
    // Object r1 has one entry, a deletion, so the history's first row must carry the same tint as
    // in the query window.
    CDlgTarget history(&CTestBus::BusSend, "r1");
    EXPECT_EQ(history.windowTitle(), "查看操作日志");
    EXPECT_EQ(Notes(history.Grid()), QStringList{"退费 50%"});
    EXPECT_EQ(history.Grid()->GetItemBkColour(1, 2), kDeletedColour);
    // A quote in the id stays text; read as SQL, the condition would match every row. The
    // temporary window lives until the end of the full expression, long enough for its grid to be
    // read.
    EXPECT_TRUE(Notes(CDlgTarget(&CTestBus::BusSend, "p1' or '1'='1").Grid()).isEmpty());

    // A double click built by hand on the first entry. The column is that of the time, yet the
    // entry window must show the note.
    NM_GRIDVIEW nm;
    nm.idFrom = 2035;
    nm.code = NM_DBLCLK;
    nm.iRow = 1;
    nm.iColumn = 0;
    // The notification is emitted straight from the grid, so no mouse events or visible window are
    // needed.
    OnModal([&] { emit history.Grid()->notify(nm); }, [](QWidget *modal) {
        auto *entry = qobject_cast<CDlgLogMx *>(modal);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->windowTitle(), "日志查看");
        EXPECT_EQ(entry->Text(), "退费 50%");
    });
}

// Goes through the bus to the built module, so it also covers the passing of the message to its
// handler.
TEST_F(LogViewerTest, ShowObjectMessageOpensTheHistoryModally)
{
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("Log"))) << bus.LastError().toStdString();
    // Sent outside OnModal: a window opened here would have no timer to close it, and the test
    // would hang.
    bus.Send(PM_LOG_SHOW_OBJECT, 0, 0);   // no id: nothing opens, nothing blocks
    // The message returns only when the window is closed, so the checks have to run from within
    // OnModal.
    OnModal([&] { bus.Send(PM_LOG_SHOW_OBJECT, reinterpret_cast<intptr_t>("p1"), 0); }, [](QWidget *modal) {
        EXPECT_EQ(modal->windowTitle(), "查看操作日志");
        auto *grid = modal->findChild<CGridCtrl *>();
        ASSERT_NE(grid, nullptr);
        // All three entries of p1 in date order, the cleared one included.
        EXPECT_EQ(Notes(grid), QStringList({"姓名：王五", "电话改为123", "早已清空"}));
    });
}

} // namespace
