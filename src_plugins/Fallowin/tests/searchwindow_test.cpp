// The combined search window as the page owners and the user meet it: the
// page tree, screens and their buttons, the refresh notices, and the row
// actions (select, text messages, export) on the rows an owner put there.
#include "gridcellcheck.h"
#include "gridctrl.h"
#include "messagebox.h"
#include "testbus.h"
#include "testfakes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Same dashes as the caption the module turns into a separator.
constexpr char kSeparator[] = "----------------------";

struct Patient {
    QString id;
    QString name;
    QString mobile;
    bool refuses;
};

// Plays the module's neighbours on the test bus: the page owners, who register pages and fill the
// grid, and the handlers that answer for patients, text messages and exports. A test sets patients
// and rowsPerScreen, calls Start and then Open, clicks buttons by object name and reads the
// recorded lists. The bus is one shared instance, so TearDown unloads the module after each test.
class SearchWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Boxes are answered Ok at once and their text is kept, so a test can tell which message
        // came up. The callback captures the fixture, hence its removal in TearDown.
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            boxes << request.text;
            return QMessageBox::Ok;
        });
        // 100 is the right Open asks for; 695 is the one the export test takes away.
        fakes.heldRights = {100, 695};
    }

    void TearDown() override
    {
        SetMessageBoxAnswerer({});
        // Runs while the pages still live: they are fixture members, destroyed after TearDown, and
        // the window has to release them first. It must also succeed when the test itself has
        // already called Exit.
        EXPECT_TRUE(bus.Exit());
    }

    // The owners register in the host's init walk, before any window exists.
    void Start(const QList<QPair<QString, QWidget *>> &pages)
    {
        fakes.Install(bus);
        bus.AddHandler(PM_HOST_INIT, [this, pages](intptr_t, intptr_t) {
            for (const auto &[caption, page] : pages) {
                // These bytes last for one pass of the loop, so the module has to copy the caption
                // while it handles the message.
                const QByteArray text = caption.toUtf8();
                const SEARCH_PAGE entry{text.constData(), page};
                BusSend<PM_SEARCH_REGISTER_PAGE>(&CTestBus::BusSend, &entry, 0);
            }
        });
        bus.AddHandler(PM_SEARCH_RUN_PAGE, [this](intptr_t a, intptr_t b) {
            QWidget *page = BusArgA<PM_SEARCH_RUN_PAGE>(a);
            int *screen = BusArgB<PM_SEARCH_RUN_PAGE>(b);
            runs << page;
            // Filled before the number is lowered, because FillScreen looks up the rows under the
            // screen that was asked for.
            if (page && page == ownPage.get())
                FillScreen(*screen);
            // Fewer than 100 rows means that no screen follows, and the owner says so by lowering
            // the number: 100 rows on screen 1 leave it at 1, none on screen 2 turn it into 1. A
            // screen without an entry in rowsPerScreen counts as 0 rows here, so tests that leave
            // the map empty end at their first screen.
            if (page && page == ownPage.get() && rowsPerScreen.value(*screen, 0) < 100)
                --*screen;
        });
        bus.AddHandler(PM_SEARCH_PAGE_SHOWN, [this](intptr_t, intptr_t b) { shown << BusArgB<PM_SEARCH_PAGE_SHOWN>(b); });
        bus.AddHandler(PM_PATIENT_SELECT, [this](intptr_t a, intptr_t) { selected << QString::fromUtf8(BusArgA<PM_PATIENT_SELECT>(a)); });
        bus.AddHandler(PM_TABLE_EXPORT_PATIENTS, [this](intptr_t a, intptr_t) { exported << *BusArgA<PM_TABLE_EXPORT_PATIENTS>(a); });
        bus.AddHandler(PM_PATIENT_GET_MOBILE, [this](intptr_t a, intptr_t b) { *BusArgB<PM_PATIENT_GET_MOBILE>(b) = Find(a).mobile; });
        bus.AddHandler(PM_PATIENT_REFUSES_SMS, [this](intptr_t a, intptr_t b) { *BusArgB<PM_PATIENT_REFUSES_SMS>(b) = Find(a).refuses; });
        bus.AddHandler(PM_PATIENT_GET_NAME, [this](intptr_t a, intptr_t b) { *BusArgB<PM_PATIENT_GET_NAME>(b) = Find(a).name; });
        bus.AddHandler(PM_PATIENT_GET_SALUTATION, [this](intptr_t a, intptr_t b) { *BusArgB<PM_PATIENT_GET_SALUTATION>(b) = Find(a).name + QStringLiteral("您好"); });
        bus.AddHandler(PM_SMS_COMPOSE, [this](intptr_t a, intptr_t b) {
            const SMS_RECIPIENT *to = BusArgA<PM_SMS_COMPOSE>(a);
            composed << QStringList{QString::fromUtf8(to->name), QString::fromUtf8(to->mobile), QString::fromUtf8(BusArgB<PM_SMS_COMPOSE>(b))};
        });
        // Loaded before the init walk, because the init handler above sends the pages to the
        // module.
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath("Fallowin"))) << bus.LastError().toStdString();
        bus.RunHostInit();
    }

    // Reads the raw message argument as UTF-8 id text. An id not in patients gives an empty
    // record: no name, no mobile, not refusing.
    Patient Find(intptr_t a) const
    {
        const QString id = QString::fromUtf8(reinterpret_cast<const char *>(a));
        for (const Patient &p : patients) {
            if (p.id == id)
                return p;
        }
        return {};
    }

    // The owner's contract: header, one check-box row per patient, a totals row.
    void FillScreen(int screen)
    {
        CGridCtrl *grid = Grid();
        ASSERT_TRUE(grid);
        // A screen missing from rowsPerScreen shows all patients. With 2 patients the grid has 4
        // rows: header 0, patients 1 and 2, totals 3. Rows beyond the patient list get made-up
        // ids, so 100 rows without patients run from p1 to p100.
        const int rows = rowsPerScreen.value(screen, int(patients.size()));
        grid->SetColumnCount(3);
        grid->SetFixedRowCount(1);
        grid->SetRowCount(rows + 2);
        for (int r = 1; r <= rows; ++r) {
            grid->SetCellType<CGridCellCheck>(r, 0);
            const QString id = r <= patients.size() ? patients[r - 1].id : QStringLiteral("p%1").arg(r);
            grid->SetItemMemo(r, 0, id);
            grid->SetItemText(r, 2, id);
        }
        grid->SetItemText(rows + 1, 1, QStringLiteral("合 计"));
    }

    CGridCtrl *Grid()
    {
        // Stays null when no handler answers, as well as before the window exists.
        CGridCtrl *grid = nullptr;
        bus.Send(PM_SEARCH_GET_GRID, 0, reinterpret_cast<intptr_t>(&grid));
        return grid;
    }

    QWidget *Window() const
    {
        // Looked up afresh by object name on each call, hidden windows included, so no pointer is
        // kept to a window that went with its module.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("CDlg_Find"))
                return w;
        }
        return nullptr;
    }
    // Finds a descendant by object name, a button unless another type is given. The window must
    // already exist.
    template <class T = QAbstractButton>
    T *Child(const char *name) const { return Window()->findChild<T *>(QString::fromLatin1(name)); }
    QTreeWidget *Tree() const { return Child<QTreeWidget>("pageTree"); }
    QLabel *ScreenLabel() const { return Child<QLabel>("screenLabel"); }
    void Click(const char *name) { Child(name)->click(); }
    void Open() { bus.Send(PM_SEARCH_OPEN); }
    void Select(int entry) { Tree()->setCurrentItem(Tree()->topLevelItem(entry)); }

    CTestBus &bus = CTestBus::Instance();
    CTestFakes fakes;
    // The one page whose searches the fixture answers by filling the grid; a run of any other page
    // is just recorded.
    std::unique_ptr<QWidget> ownPage = std::make_unique<QWidget>();
    std::unique_ptr<QWidget> otherPage = std::make_unique<QWidget>();
    QList<Patient> patients;
    QMap<int, int> rowsPerScreen;
    // In the order of the run messages; null stands for a separator or a page already deleted.
    QList<QWidget *> runs;
    QList<QWidget *> shown;
    QStringList selected;
    QStringList boxes;
    QList<QStringList> exported;
    QList<QStringList> composed;
};

// With no entry to select, the search sends no run message and the grid has not even a header row.
TEST_F(SearchWindowTest, AnEmptyListGivesAnEmptyWindowAndASearchThatRunsNothing)
{
    Start({});
    EXPECT_EQ(Grid(), nullptr) << "no grid before the window exists";
    Open();
    ASSERT_TRUE(Window());
    EXPECT_EQ(Window()->windowTitle(), QStringLiteral("搜索"));
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);
    Click("search");
    EXPECT_TRUE(runs.isEmpty());
    EXPECT_EQ(Grid()->GetRowCount(), 0);
    EXPECT_TRUE(ScreenLabel()->isHidden());
}

// Opening makes the first entry current, here the separator, so the search goes out with a null
// page. The fixture leaves the screen number alone for a null page, and an unlowered number is
// enough to enable the next-screen button.
TEST_F(SearchWindowTest, ASeparatorRunsWithANullPageAndOffersTheNextScreen)
{
    Start({{kSeparator, nullptr}, {QStringLiteral("姓名查询"), ownPage.get()}});
    Open();
    ASSERT_EQ(Tree()->topLevelItemCount(), 2);
    EXPECT_EQ(Tree()->topLevelItem(1)->text(0), QStringLiteral("姓名查询"));
    Click("search");
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0], nullptr);
    EXPECT_TRUE(Child("nextScreen")->isEnabled());
    EXPECT_FALSE(Child("previousScreen")->isEnabled());
    EXPECT_TRUE(ScreenLabel()->isVisible());
    EXPECT_EQ(ScreenLabel()->text(), QStringLiteral("第1页"));
}

// Screens count from 0 on the bus and from 1 on the label. Screens 0 and 1 hold 100 rows and leave
// the number as it came, so the next button stays enabled. Screen 2 holds none and the number
// drops to 1, yet the label still reads page 3 and only the way back is offered.
TEST_F(SearchWindowTest, ScreensFollowTheOwnersAnswer)
{
    rowsPerScreen = {{0, 100}, {1, 100}, {2, 0}};
    Start({{QStringLiteral("姓名查询"), ownPage.get()}});
    Open();
    struct Step {
        const char *button;
        const char *label;
        bool next;
        bool previous;
    };
    const Step steps[] = {
        {"search", "第1页", true, false},
        {"nextScreen", "第2页", true, true},     // exactly 100 rows on the last full screen
        {"nextScreen", "第3页", false, true},    // and the empty one after it
        {"previousScreen", "第2页", true, true}, // back to a full screen
        {"search", "第1页", true, false},
    };
    for (const Step &step : steps) {
        Click(step.button);
        EXPECT_EQ(ScreenLabel()->text(), QString::fromUtf8(step.label)) << step.button;
        EXPECT_EQ(Child("nextScreen")->isEnabled(), step.next) << step.label;
        EXPECT_EQ(Child("previousScreen")->isEnabled(), step.previous) << step.label;
    }
    // A new selection starts again from an empty grid.
    Select(0);
    // With a single entry, Select(0) may leave the current item as it is; clearing it makes the
    // change of selection certain.
    Tree()->setCurrentItem(nullptr);
    EXPECT_EQ(Grid()->GetRowCount(), 0);
    EXPECT_FALSE(Child("nextScreen")->isEnabled());
    EXPECT_TRUE(ScreenLabel()->isHidden());
}

TEST_F(SearchWindowTest, ACreatedPageIsToldWhenShownAgainAndWithTheWindow)
{
    Start({{QStringLiteral("a"), ownPage.get()}, {QStringLiteral("b"), otherPage.get()}});
    Open();   // the first page is created, then shown with the window
    EXPECT_EQ(ownPage->parentWidget()->window(), Window());
    EXPECT_TRUE(ownPage->isVisible());
    EXPECT_EQ(shown, QList<QWidget *>({ownPage.get()}));
    shown.clear();
    Select(1);   // created now: no notice
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(ownPage->isVisible());
    EXPECT_TRUE(otherPage->isVisible());
    Select(0);   // shown again
    EXPECT_EQ(shown, QList<QWidget *>({ownPage.get()}));
    // The count goes from 1 to 2 on hiding, so a notice goes out then as well, and reopening the
    // window makes the third.
    Window()->hide();
    EXPECT_EQ(shown.size(), 2);
    Open();
    EXPECT_EQ(shown, QList<QWidget *>({ownPage.get(), ownPage.get(), ownPage.get()}));
}

TEST_F(SearchWindowTest, ExportTakesTickedAndSelectedRowsAfterTheRight)
{
    patients = {{"p1", "甲", "13900000001", false}, {"p2", "乙", "13900000002", false}};
    Start({{QStringLiteral("a"), ownPage.get()}});
    Open();
    Click("search");
    // ticked and selectedRow are grid rows, with -1 for no selection. An empty box means that its
    // text is not compared.
    struct Case {
        const char *what;
        bool right;
        QList<int> ticked;
        int selectedRow;
        QStringList exported;
        QString box;
    };
    const Case cases[] = {
        {"no right", false, {1}, -1, {}, {}},
        {"nothing chosen", true, {}, -1, {}, QStringLiteral("请至少选择一条记录！")},
        {"selected row, not ticked", true, {}, 2, {"p2"}, {}},
        {"ticked and selected", true, {1}, 2, {"p1", "p2"}, {}},
    };
    for (const Case &c : cases) {
        fakes.heldRights = c.right ? QSet<int>{100, 695} : QSet<int>{100};
        for (int r = 1; r <= 2; ++r)
            Grid()->GetCellAs<CGridCellCheck>(r, 0)->SetCheck(c.ticked.contains(r));
        // Ticks are set again for each case, while a range is set just for a selected row, so the
        // cases without one come first.
        Grid()->SetFocusCell(c.selectedRow, 1);
        if (c.selectedRow > 0)
            Grid()->SetSelectedRange(c.selectedRow, 0, c.selectedRow, 2);
        exported.clear();
        boxes.clear();
        Click("exportPatients");
        // value(0) gives an empty list when nothing was exported, which suits the first two cases;
        // the size then tells no message from one with an empty list.
        EXPECT_EQ(exported.value(0), c.exported) << c.what;
        EXPECT_EQ(exported.size(), c.exported.isEmpty() ? 0 : 1) << c.what;
        if (!c.box.isEmpty()) {
            EXPECT_EQ(boxes, QStringList{c.box}) << c.what;
        }
        if (!c.right) {
            EXPECT_EQ(boxes.size(), 1) << "the right's refusal";
        }
    }
}

// p1 has no mobile and p2 refuses messages, so three ticked rows lead to one composed message, for
// p3. Three patients make row 4 the totals row.
TEST_F(SearchWindowTest, MessagesGoOnlyToReachablePatientsWithTheirSalutation)
{
    patients = {{"p1", "甲", "", false}, {"p2", "乙", "13900000002", true}, {"p3", "丙", "13900000003", false}};
    Start({{QStringLiteral("a"), ownPage.get()}});
    Open();
    Click("search");
    Child<QCheckBox>("selectAll")->click();
    for (int r = 1; r <= 3; ++r)
        EXPECT_TRUE(Grid()->GetCellAs<CGridCellCheck>(r, 0)->GetCheck()) << r;
    EXPECT_FALSE(Grid()->GetCellAs<CGridCellCheck>(4, 0)) << "the totals row has no box";
    Click("sendSms");
    EXPECT_EQ(composed, QList<QStringList>({{"丙", "13900000003", "丙您好"}}));
}

// The notice is emitted directly from the grid, without a mouse, for rows 0, 2 and 3 of a four-row
// grid. Only row 2 carries a patient; the header and the totals row must not send
// PM_PATIENT_SELECT.
TEST_F(SearchWindowTest, ASelectedRowMakesItsPatientCurrentButTheTotalsRowNobody)
{
    patients = {{"p1", "甲", "", false}, {"p2", "乙", "", false}};
    Start({{QStringLiteral("a"), ownPage.get()}});
    Open();
    Click("search");
    for (int row : {0, 2, 3})
        emit Grid()->notify(NM_GRIDVIEW{2000, GVN_SELCHANGED, row, 1});
    EXPECT_EQ(selected, QStringList{"p2"});
}

TEST_F(SearchWindowTest, PagesOutliveTheWindowAndTheWindowOutlivesPages)
{
    auto *doomed = new QWidget;
    // Turns null if the window deletes the page, which ownPage itself could not show. Qt deletes
    // children with their parent, so a page still inside the window would go with it and then be
    // deleted again by ownPage.
    QPointer<QWidget> kept = ownPage.get();
    Start({{QStringLiteral("a"), ownPage.get()}, {QStringLiteral("b"), doomed}});
    Open();
    Select(1);
    // The page was put into the window by the selection above. Its entry must stay selectable
    // afterwards, and a search on it runs with a null page.
    delete doomed;   // its owner went first
    Select(0);
    Select(1);
    Click("search");
    EXPECT_EQ(runs.value(0), nullptr);
    EXPECT_TRUE(bus.Exit());   // the window goes with its module, the page stays its owner's
    EXPECT_TRUE(kept);
    EXPECT_EQ(ownPage->parentWidget(), nullptr);
}

} // namespace
