// The patient pages of the combined search window, run in the real window
// against patients in the test database.
#include "patienttestbase.h"

#include "gridctrl.h"
#include "messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

// Tests fill this positionally, so the field order is part of every row literal. The fields from
// address on have defaults, which lets a test stop after mobile. Dates are plain digits, such as
// 19800315.
struct Row {
    QString id;
    QString name;
    QString phone;
    QString mobile;
    QString address = {};
    QString birthday = {};
    QString firstDoctor = {};
    QString lastDoctor = {};
    QString lastDate = {};
};

class SearchPagesTest : public PatientTestBase {
protected:
    void SetUp() override
    {
        PatientTestBase::SetUp();
        // Each message box is answered with OK at once and only its text is kept, so a test can
        // check what the user would have been told.
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            boxes << request.text;
            return QMessageBox::Ok;
        });
        // A starting set only: a test assigns a whole new list to change it, also while the window
        // is open, and the next search follows the new list.
        rights = {100, 201};
    }

    void TearDown() override
    {
        // The base class is torn down while the answerer is still installed, so a box raised on
        // the way out still gets an answer. The answerer captures this fixture and so has to be
        // removed before the fixture goes.
        PatientTestBase::TearDown();
        SetMessageBoxAnswerer({});
    }

    // Brings up the window in two rounds. The first runs the table upgrades and stops the modules
    // again, so that rows can be inserted; the second loads the real modules and opens the window.
    // searchFirst loads Fallowin before Brenmoor.
    void Start(const QList<Row> &rows, bool searchFirst = false)
    {
        StartModules();
        ASSERT_EQ(Upgrade("patient", 0), 37);
        ASSERT_EQ(Upgrade("patlog", 0), 17);
        StopModules();
        for (const Row &row : rows)
            Insert(row);
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL")));
        const char *order[] = {"Brenmoor", "Fallowin"};
        if (searchFirst)
            std::swap(order[0], order[1]);
        for (const char *module : order)
            ASSERT_TRUE(bus.Load(CTestBus::ModulePath(module))) << bus.LastError().toStdString();
        AddFakes();
        bus.RunHostInit();
        bus.Send(PM_HOST_START);
        bus.Send(PM_SEARCH_OPEN);
        ASSERT_TRUE(Window());
    }

    void Insert(const Row &row)
    {
        // Values go into the SQL text unescaped, so a row must not contain an apostrophe. The
        // first arg call fills %1 to %9 in one pass and the second fills the remaining %10; a
        // percent sign followed by a digit in a value would be taken for a place marker there.
        // str1 receives the last four characters of the id.
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO patient(id,name,str1,phone,mobile,address,birthdaydate,"
                                           "first_doctor,last_doctor,last_date) VALUES('%1','%2','%3','%4','%5','%6',"
                                           "'%7','%8','%9','%10')")
                                .arg(row.id, row.name, row.id.right(4),
                                     row.phone, row.mobile, row.address, row.birthday, row.firstDoctor, row.lastDoctor)
                                .arg(row.lastDate)))
            << db.LastError().toStdString();
    }

    // Looks the window up afresh on each call and gives null when there is none, which the unload
    // test relies on. The other helpers use the result unchecked, so they need an open window.
    static QWidget *Window()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("CDlg_Find"))
                return w;
        }
        return nullptr;
    }
    static CGridCtrl *Grid() { return Window()->findChild<CGridCtrl *>(QStringLiteral("searchGrid")); }
    // Matches subclasses of T too, so a button can be fetched as QAbstractButton whatever its
    // concrete class.
    template <class T>
    static T *Child(const char *name) { return Window()->findChild<T *>(QString::fromLatin1(name)); }

    static void Choose(const char *caption)
    {
        auto *tree = Child<QTreeWidget>("pageTree");
        const auto items = tree->findItems(QString::fromUtf8(caption), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << caption;
        // Making the item current is what switches the page, as a user's selection would.
        tree->setCurrentItem(items[0]);
    }
    static void Type(const char *edit, const QString &text) { Child<QLineEdit>(edit)->setText(text); }
    // The click is handled before this returns, so results can be read straight away. A disabled
    // button ignores it.
    static void Click(const char *button) { Child<QAbstractButton>(button)->click(); }

    // Column col of the result rows, in grid order.
    static QStringList Column(int col)
    {
        QStringList texts;
        // Row 0 is the header and the last row holds the totals, so both are skipped: three rows
        // mean one patient. An emptied grid or a lone header gives an empty list.
        for (int r = 1; r + 1 < Grid()->GetRowCount(); ++r)
            texts << Grid()->GetItemText(r, col);
        return texts;
    }
    // Only meaningful after a search that ran, since a refused one leaves no totals row.
    static QStringList Totals()
    {
        const int last = Grid()->GetRowCount() - 1;
        return {Grid()->GetItemText(last, 1), Grid()->GetItemText(last, 2)};
    }

    QStringList boxes;
};

TEST_F(SearchPagesTest, TheWindowListsTheElevenPagesInTheirOrder)
{
    Start({});
    auto *tree = Child<QTreeWidget>("pageTree");
    const QStringList captions = {"姓名查询", "地址查询", "联系电话查询", "初诊日期、初诊医生查询", "陪同人查询",
                                  "最后一次就诊日期查询", "患者生日查询", "患者备注查询", "患者状态/分类查询",
                                  "工作单位查询", "挂号记录查询"};
    ASSERT_EQ(tree->topLevelItemCount(), captions.size());
    for (int i = 0; i < captions.size(); ++i)
        EXPECT_EQ(tree->topLevelItem(i)->text(0), captions[i]);
}

TEST_F(SearchPagesTest, ANameWithAnApostropheIsFoundAndAnEmptyNameDoesNothing)
{
    // Names are stored with a back-quote for the apostrophe; the typed one is compared so.
    Start({{PatientId(1), "欧`阳娜", "", ""}, {PatientId(2), "欧阳峰", "", ""}, {PatientId(3), "阳`光", "", ""}});
    Choose("姓名查询");
    Type("name", QStringLiteral("欧'阳"));
    Click("search");
    EXPECT_EQ(Column(2), QStringList{"欧`阳娜"});
    // The memo of the first cell carries the patient id, which ties a grid row to its patient.
    EXPECT_EQ(Grid()->GetItemMemo(1, 0), PatientId(1));
    EXPECT_EQ(Totals(), QStringList({"合 计", "1位"}));
    EXPECT_TRUE(Window()->grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("search-window.png")));
    Type("name", QString());
    Click("search");   // the window empties the grid; the page leaves it so
    EXPECT_EQ(Grid()->GetRowCount(), 0);
}

TEST_F(SearchPagesTest, AddressPartsMatchInOrderAndTypedWildcardsMatchThemselves)
{
    // 丙 has other text between the two parts and 丁 has them in reverse order, so only 丁 tests the
    // order. In 戊 the percent sign is part of the address.
    Start({{PatientId(1), "甲", "", "", "北京市朝阳区"},
           {PatientId(2), "乙", "", "", "北京朝阳"},
           {PatientId(3), "丙", "", "", "北京海淀，朝阳路"},
           {PatientId(4), "丁", "", "", "朝阳北京"},
           {PatientId(5), "戊", "", "", "上海100%"}});
    Choose("地址查询");
    const struct {
        QString typed;
        QStringList names;
    } cases[] = {
        {"北京 朝阳", {"甲", "乙", "丙"}},
        {"北京，朝阳", {"甲", "乙", "丙"}},
        {"100%", {"戊"}},
        {"1_0", {}},
    };
    for (const auto &c : cases) {
        Type("address", c.typed);
        Click("search");
        QStringList names = Column(2);
        // Both sides are sorted because the order of the hits is not under test here.
        names.sort();
        QStringList expected = c.names;
        expected.sort();
        EXPECT_EQ(names, expected) << c.typed.toStdString();
        EXPECT_EQ(Totals().value(1), QStringLiteral("%1位").arg(c.names.size()));
    }
}

TEST_F(SearchPagesTest, PhoneSearchKeepsToOwnPatientsOnBothNumbersAndMasksWithoutTheRight)
{
    // 甲 is the user's through the first doctor and matches by phone; 乙 through the last doctor and
    // matches by mobile. 丙 matches on both numbers but belongs to someone else, and 丁 is the
    // user's but has no number.
    Start({{PatientId(1), "甲", "13911112222", "", "地址甲", {}, userId},
           {PatientId(2), "乙", "", "13933334444", "地址乙", {}, QString(), userId},
           {PatientId(3), "丙", "13955556666", "13955556666", "地址丙", {}, "other"},
           {PatientId(4), "丁", "", "", "地址丁", {}, userId}});
    rights = {100, 201, 1861};
    Choose("联系电话查询");
    Type("phone", QStringLiteral("139"));
    Click("search");
    EXPECT_EQ(Column(2), QStringList({"甲", "乙"}));
    EXPECT_EQ(Column(3), QStringList({"13911112222", ""}));
    rights = {100};
    Click("search");
    // Without 1861 the other doctor's patient appears as well, and just once although both numbers
    // match. Without 201 the three columns are masked, even for 乙, whose phone is empty.
    EXPECT_EQ(Column(2), QStringList({"甲", "乙", "丙"}));
    for (int col : {3, 4, 5})
        EXPECT_EQ(Column(col), QStringList(3, "******")) << col;
    EXPECT_EQ(Column(1).size(), 3);
}

TEST_F(SearchPagesTest, BirthdaysOnADayOrInARangeAcrossTheYearEnd)
{
    // The years differ on purpose, as only month and day count. 十一月 falls on November 30, the day
    // before the range 1201-0131 starts and the last day of 0301-1130, so it checks both limits.
    Start({{PatientId(1), "三月", "", "", "", "19800315"},
           {PatientId(2), "也三月", "", "", "", "20010315"},
           {PatientId(3), "十二月", "", "", "", "19751225"},
           {PatientId(4), "一月", "", "", "", "19900110"},
           {PatientId(5), "二月", "", "", "", "19900215"},
           {PatientId(6), "十一月", "", "", "", "19901130"}});
    Choose("患者生日查询");
    const struct {
        const char *what;
        bool oneDay;
        QStringList fields;   // month, day or start month, start day, end month, end day
        QStringList names;
        QString box;
    } cases[] = {
        {"3/15", true, {"3", "15"}, {"三月", "也三月"}, {}},
        {"any month, 15th", true, {"", "15"}, {"三月", "也三月", "二月"}, {}},
        {"1201-0131", false, {"12", "1", "1", "31"}, {"十二月", "一月"}, {}},
        {"0301-1130", false, {"3", "1", "11", "30"}, {"三月", "也三月", "十一月"}, {}},
        {"no start month", false, {"", "1", "1", "31"}, {}, "请填写起始时间的月份！"},
        {"no end day", false, {"12", "1", "1", ""}, {}, "请填写结束时间的日期！"},
    };
    for (const auto &c : cases) {
        boxes.clear();
        Child<QRadioButton>(c.oneDay ? "oneDay" : "range")->setChecked(true);
        const char *const edits[2][4] = {{"month", "day"}, {"startMonth", "startDay", "endMonth", "endDay"}};
        // The one-day row of edits has just two names and the rest are null; the loop stays within
        // them because it runs over the case's own fields.
        for (int i = 0; i < c.fields.size(); ++i)
            Type(edits[c.oneDay ? 0 : 1][i], c.fields[i]);
        Click("search");
        QStringList names = Column(2);
        QStringList expected = c.names;
        names.sort();
        expected.sort();
        EXPECT_EQ(names, expected) << c.what;
        EXPECT_EQ(boxes, c.box.isEmpty() ? QStringList() : QStringList{c.box}) << c.what;
        if (!c.box.isEmpty()) {
            // A refused search leaves the header without a totals row, which the empty name list
            // alone would not show.
            EXPECT_EQ(Grid()->GetRowCount(), 1) << "header only: " << c.what;
        }
    }
}

TEST_F(SearchPagesTest, AFullScreenKeepsTheNextScreenOfferedAndAShortOneEndsIt)
{
    QList<Row> rows;
    // Exactly 100 rows fill one screen. The page cannot tell from a full screen that nothing
    // follows, so the next screen is offered and comes up empty. With 99 rows the end is known at
    // once.
    for (int i = 1; i <= 100; ++i)
        rows.append({PatientId(i), QStringLiteral("病人%1").arg(i), "", "", "", "", "", "", "20200101"});
    Start(rows);
    Choose("最后一次就诊日期查询");
    Click("search");
    EXPECT_EQ(Column(2).size(), 100);
    EXPECT_TRUE(Child<QAbstractButton>("nextScreen")->isEnabled());
    Click("nextScreen");
    EXPECT_EQ(Column(2).size(), 0);
    EXPECT_FALSE(Child<QAbstractButton>("nextScreen")->isEnabled());
    ASSERT_TRUE(db.Exec(QStringLiteral("DELETE FROM patient WHERE id='%1'").arg(PatientId(100))));
    Click("search");
    EXPECT_EQ(Column(2).size(), 99);
    EXPECT_FALSE(Child<QAbstractButton>("nextScreen")->isEnabled());
}

TEST_F(SearchPagesTest, RegistrationsOfOwnPatientsOnly)
{
    Start({{PatientId(1), "自己的", "", "", "", "", userId}, {PatientId(2), "别人的", "", "", "", "", "other"}});
    // The test types no dates, so the registrations are dated today to fall within what the page
    // searches by itself.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 09:30:00");
    for (int i : {1, 2}) {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO patlog(id,patient,start_patient,type,bOrigin) "
                                           "VALUES('%1','%2','%3',0,1)")
                                .arg(PatientId(100 + i), PatientId(i), today)))
            << db.LastError().toStdString();
    }
    Choose("挂号记录查询");
    rights = {100, 1861};
    Click("search");
    EXPECT_EQ(Column(2), QStringList{"自己的"});
    EXPECT_EQ(Column(6), QStringList{"初诊"});
    rights = {100};
    Click("search");
    EXPECT_EQ(Column(2).size(), 2);
}

// The parameter is passed to Start as searchFirst, so each run frees Brenmoor and Fallowin in the
// opposite order to the other.
class SearchUnloadTest : public SearchPagesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SearchUnloadTest, EitherModuleMayGoFirstOnceItsPagesAreShown)
{
    Start({{PatientId(1), "甲", "", ""}}, GetParam());
    // The first page is chosen again at the end, so that returning to a page already shown is
    // covered before unloading.
    for (const char *caption : {"姓名查询", "患者生日查询", "挂号记录查询", "姓名查询"})
        Choose(caption);
    StopModules();   // frees the modules in load order
    EXPECT_FALSE(Window());
}

INSTANTIATE_TEST_SUITE_P(LoadOrders, SearchUnloadTest, ::testing::Values(false, true));

} // namespace
