// The two register views offscreen on the real tables: what a query shows,
// which rows a save writes, deletes or passes over, and the question on
// closing with unsaved edits.
#include "registerfixture.h"

#include "cformdisinfection.h"
#include "cformmaintenance.h"
#include "gridctrl.h"
#include "lockwaitender.h"
#include "systemtexts.h"

#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

const QString kToday = QDate::currentDate().toString(Qt::ISODate);

class RegisterViewsTest : public RegisterTest {
protected:
    void SetUp() override
    {
        RegisterTest::SetUp();
        terms = {{QStringLiteral("c1"), QStringLiteral("小型器械"), {}, 32, 1},
                 {QStringLiteral("c2"), QStringLiteral("拔牙器械"), {}, 32, 2},
                 {QStringLiteral("m1"), QStringLiteral("高温高压灭菌"), {}, 33, 1}};
        Start(true);
        ASSERT_EQ(Upgrade("disinfection", 0), 2);
        ASSERT_EQ(Upgrade("device_maintenance", 0), 3);
    }

    // What a user's in-place edit leaves behind.
    // As the cell editor does: the edit begins, the text is typed, the edit ends.
    static void Edit(CRegisterView &view, int row, int col, const QString &text)
    {
        emit view.Grid()->notify(NM_GRIDVIEW{CRegisterView::kGridId, GVN_BEGINLABELEDIT, row, col});
        view.Grid()->SetItemText(row, col, text);
        emit view.Grid()->notify(NM_GRIDVIEW{CRegisterView::kGridId, GVN_ENDLABELEDIT, row, col});
    }
    static bool SaveEnabled(CRegisterView &view) { return view.findChild<QPushButton *>(QStringLiteral("save"))->isEnabled(); }

    QStringList Rows(const char *sql)
    {
        QStringList rows;
        for (const QStringList &row : db.Rows(QString::fromUtf8(sql)))
            rows << row.join(QLatin1Char('|'));
        return rows;
    }
};

} // namespace

TEST_F(RegisterViewsTest, QueryShowsTheMonthsEntriesAboveNineEmptyRows)
{
    const QDate today = QDate::currentDate();
    const QString firstOfMonth = QDate(today.year(), today.month(), 1).toString(Qt::ISODate);
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO disinfection(id,sort,method,title,date,date_regist,register) VALUES"
                                       "('d1','c2','gone','钳子','%1','%1','u1'),('d2','c1','m1','','%2','','u1'),"
                                       "('d3','c1','m1','','2000-01-01','','u1')").arg(kToday, firstOfMonth)));
    CFormDisinfection view(&CTestBus::BusSend, nullptr);
    EXPECT_EQ(view.From()->date().toString(Qt::ISODate), firstOfMonth);
    EXPECT_EQ(view.To()->date(), today);
    CGridCtrl *grid = view.Grid();
    ASSERT_EQ(grid->GetRowCount(), 12);
    EXPECT_EQ(grid->GetItemText(11, 0), QStringLiteral("11"));
    EXPECT_FALSE(SaveEnabled(view));
    const int row = grid->GetCellName(1, 1) == QStringLiteral("d1") ? 1 : 2;
    ASSERT_EQ(grid->GetCellName(row, 1), QStringLiteral("d1"));
    // A method id no longer among the terms shows empty; the saver by name.
    EXPECT_EQ(grid->RowTexts(row).mid(1), (QStringList{"拔牙器械", "", "钳子", "", kToday, "", kToday, "张护士"}));
    EXPECT_TRUE(grid->GetItemState(row, 8) & GVIS_READONLY);
    EXPECT_EQ(grid->GetCellType(5, 1), QStringLiteral("CGridCellCombo"));
    EXPECT_EQ(grid->GetCellType(5, 5), QStringLiteral("CGridCellDateTime"));

    // A from date after the to date finds nothing.
    view.From()->setDate(today.addDays(1));
    view.OnQuery();
    EXPECT_EQ(grid->GetRowCount(), 10);
    EXPECT_TRUE(grid->GetItemText(1, 3).isEmpty());
}

TEST_F(RegisterViewsTest, SaveStoresDatedRowsDeletesUndatedOnesAndKeepsAnEmptyEntryDate)
{
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO disinfection(id,sort,method,title,date,date_regist,register) VALUES"
                                       "('d1','c1','m1','旧','%1','2020-05-06','x'),('d2','c1','m1','删','%1','','x')").arg(kToday)));
    CFormDisinfection view(&CTestBus::BusSend, nullptr);
    CGridCtrl *grid = view.Grid();
    const int kept = grid->GetCellName(1, 1) == QStringLiteral("d1") ? 1 : 2;
    const int removed = 3 - kept;

    Edit(view, kept, 3, QStringLiteral("O'Neil的钳子"));
    Edit(view, kept, 7, QString());                   // the stored entry date stays
    Edit(view, removed, 5, QString());                // no date: removed
    Edit(view, 3, 1, QStringLiteral("拔牙器械"));      // new, dated
    Edit(view, 3, 2, QStringLiteral("高温高压灭菌"));
    Edit(view, 3, 5, kToday);
    Edit(view, 4, 3, QStringLiteral("无日期"));        // new, undated: passed over
    EXPECT_TRUE(SaveEnabled(view));
    view.OnSave();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_FALSE(SaveEnabled(view));
    EXPECT_FALSE(grid->GetGridChanged());

    const QString newId = grid->GetCellName(3, 1);
    EXPECT_EQ(newId.size(), 32);
    EXPECT_TRUE(grid->GetCellName(removed, 1).isEmpty());
    EXPECT_EQ(grid->GetItemText(4, 3), QStringLiteral("无日期"));
    EXPECT_EQ(Rows("select id,sort,method,title,date,date_regist,register from disinfection order by title"),
              (QStringList{newId + "|c2|m1||" + kToday + "||u1", "d1|c1|m1|O`Neil的钳子|" + kToday + "|2020-05-06|u1"}));

    // Dated again, the removed entry comes back under a new id.
    Edit(view, removed, 5, kToday);
    view.OnSave();
    EXPECT_EQ(db.Value("select count(*) from disinfection where title='删'"), QStringLiteral("1"));
    EXPECT_EQ(db.Value("select count(*) from disinfection where id='d2'"), QStringLiteral("0"));
}

// Two desks on d1: the other desk's statement runs after this desk's query,
// then this desk retitles d1 or clears its date (removes it) and saves.
TEST_F(RegisterViewsTest, AnotherDesksChangeIsToldAndAnEntryGoneCountsAsRemoved)
{
    const QString changed = QString::fromUtf8(SystemText::kChangedElsewhere);
    struct Case {
        const char *elsewhere;
        bool remove;          // this desk clears the date, else retitles
        bool told;
        const char *stored;   // d1's title and description, "" when gone
    };
    const Case cases[] = {
        {"update disinfection set title='他的' where id='d1'", false, true, "他的|"},
        {"update disinfection set description='备注' where id='d1'", false, false, "我的|备注"},
        {"delete from disinfection where id='d1'", false, true, ""},
        {"delete from disinfection where id='d1'", true, false, ""},
        {"update disinfection set title='他的' where id='d1'", true, true, "他的|"},
        {"DO 1", true, false, ""},
    };
    answer = QMessageBox::Cancel;   // closing asks when an edit was refused
    for (const Case &c : cases) {
        ASSERT_TRUE(db.Exec("delete from disinfection"));
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO disinfection(id,sort,method,title,description,date,register) VALUES"
                                           "('d1','c1','m1','旧','','%1','x')").arg(kToday)));
        CFormDisinfection view(&CTestBus::BusSend, nullptr);
        ASSERT_EQ(view.Grid()->GetCellName(1, 1), QStringLiteral("d1"));
        ASSERT_TRUE(db.Exec(QString::fromUtf8(c.elsewhere)));
        boxes.clear();
        if (c.remove)
            Edit(view, 1, 5, QString());
        else
            Edit(view, 1, 3, QStringLiteral("我的"));
        Edit(view, 2, 1, QStringLiteral("拔牙器械"));   // a new entry below: saved whatever d1's fate
        Edit(view, 2, 5, kToday);
        view.OnSave();
        EXPECT_EQ(db.Value("select count(*) from disinfection where sort='c2'"), QStringLiteral("1")) << c.elsewhere;
        EXPECT_EQ(boxes, c.told ? QStringList{changed} : QStringList()) << c.elsewhere;
        EXPECT_EQ(db.Value("select concat_ws('|',title,description) from disinfection where id='d1'"), QString::fromUtf8(c.stored))
            << c.elsewhere;
        EXPECT_EQ(SaveEnabled(view), c.told) << c.elsewhere;
    }
}

// Another desk holds an entry: the register stays painted while its save
// waits, shows that it is saving and tells the busy database; the entry
// keeps its stored title and its mark. The next save writes it.
TEST_F(RegisterViewsTest, SavingAHeldEntryIsToldBusyAndTheNextSaveWrites)
{
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO disinfection(id,sort,method,title,description,date,register) VALUES"
                                       "('d1','c1','m1','旧','','%1','x')").arg(kToday)));
    CFormDisinfection view(&CTestBus::BusSend, nullptr);
    ASSERT_EQ(view.Grid()->GetCellName(1, 1), QStringLiteral("d1"));
    Edit(view, 1, 3, QStringLiteral("新"));
    ASSERT_TRUE(db.Exec("START TRANSACTION"));
    ASSERT_TRUE(db.Exec("select id from disinfection where id='d1' for update"));
    bool noticeSeen = false;
    {
        CLockWaitEnder ender(db);
        view.OnSave();
        EXPECT_GE(ender.Ended(), 1);
        EXPECT_GE(ender.Ticks(), 8) << "the interface thread ran during the save";
        noticeSeen = ender.NoticeSeen();
    }
    ASSERT_TRUE(db.Exec("ROLLBACK"));
    EXPECT_TRUE(noticeSeen);
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8(SystemText::kDatabaseBusy)});
    EXPECT_EQ(db.Value("select title from disinfection where id='d1'"), QStringLiteral("旧"));
    EXPECT_TRUE(SaveEnabled(view));

    boxes.clear();
    view.OnSave();
    EXPECT_EQ(db.Value("select title from disinfection where id='d1'"), QStringLiteral("新"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_FALSE(SaveEnabled(view));
}

// A row saved in this session is compared as the server stored it, so it
// can be changed again at once, and removed.
TEST_F(RegisterViewsTest, AnEntrySavedHereCanBeChangedAgain)
{
    CFormDisinfection view(&CTestBus::BusSend, nullptr);
    Edit(view, 1, 1, QStringLiteral("拔牙器械"));
    Edit(view, 1, 5, kToday);
    view.OnSave();
    for (const char *title : {"一", "二"}) {
        Edit(view, 1, 3, QString::fromUtf8(title));
        view.OnSave();
        EXPECT_EQ(db.Value("select title from disinfection"), QString::fromUtf8(title));
    }
    Edit(view, 1, 5, QString());
    view.OnSave();
    EXPECT_EQ(db.Value("select count(*) from disinfection"), QStringLiteral("0"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}

TEST_F(RegisterViewsTest, ClosingWithUnsavedEditsSavesUnlessCancelled)
{
    for (const QMessageBox::StandardButton choice : {QMessageBox::Cancel, QMessageBox::Ok}) {
        answer = choice;
        boxes.clear();
        {
            CFormDisinfection view(&CTestBus::BusSend, nullptr);
            Edit(view, 1, 5, kToday);
        }
        EXPECT_EQ(boxes, QStringList{QStringLiteral("消毒登记表格内容已改变, 是否要保存?")});
        EXPECT_EQ(db.Value("select count(*) from disinfection"), choice == QMessageBox::Ok ? QStringLiteral("1") : QStringLiteral("0"));
    }
    boxes.clear();
    { CFormDisinfection untouched(&CTestBus::BusSend, nullptr); }
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(RegisterViewsTest, RepairRegisterTintsUrgentCasesAndWritesChoicesAndCostAsNumbers)
{
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO device_maintenance(id,title,level,state,date_send,date_finish,cost,register) VALUES"
                                       "('r1','牙椅',0,1,'%1','2020-01-02',12.5,'u1'),('r2','灯',5,-1,'%1','',0,'u1')").arg(kToday)));
    CFormMaintenance view(&CTestBus::BusSend, nullptr);
    CGridCtrl *grid = view.Grid();
    ASSERT_EQ(grid->GetRowCount(), 12);
    const int urgent = grid->GetItemMemo(1, 1) == QStringLiteral("r1") ? 1 : 2;
    const int odd = 3 - urgent;
    EXPECT_EQ(grid->RowTexts(urgent).mid(1),
              (QStringList{"牙椅", "", "非常紧急", "", kToday, "", "修理中...", "", "2020-01-02", "12.50", "", "张护士"}));
    for (int col = 1; col <= 12; ++col) {
        EXPECT_EQ(grid->GetItemBkColour(urgent, col), QColor(255, 220, 220)) << col;
        EXPECT_NE(grid->GetItemBkColour(odd, col), QColor(255, 220, 220)) << col;
    }
    EXPECT_TRUE(grid->GetItemText(odd, 3).isEmpty());   // level 5 is none of the list

    Edit(view, odd, 10, QStringLiteral("8"));
    Edit(view, urgent, 9, QString());                   // the stored completion date stays
    Edit(view, urgent, 7, QStringLiteral("维修完成"));
    view.OnSave();
    EXPECT_EQ(Rows("select id,level,state,date_finish,cost from device_maintenance order by id"),
              (QStringList{"r1|0|2|2020-01-02|12.5", "r2|-1|-1||8"}));
}

// A cost that is no amount is refused at the cell, which shows what it held
// again; nothing of it is stored.
TEST_F(RegisterViewsTest, RepairCostThatIsNoAmountIsRefusedAtTheCell)
{
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO device_maintenance(id,title,level,state,date_send,cost,register) VALUES"
                                       "('r1','牙椅',0,1,'%1',12.5,'u1')").arg(kToday)));
    CFormMaintenance view(&CTestBus::BusSend, nullptr);
    for (const char *typed : {"50元", "1,200", "abc", "-30", "1e3", "12.345"}) {
        boxes.clear();
        Edit(view, 1, 10, QString::fromUtf8(typed));
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(SystemText::kWrongAmount)}) << typed;
        EXPECT_EQ(view.Grid()->GetItemText(1, 10), QStringLiteral("12.50")) << typed;
        EXPECT_FALSE(SaveEnabled(view)) << typed;
    }
    boxes.clear();
    Edit(view, 1, 10, QStringLiteral("1200"));
    view.OnSave();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(db.Value("select cost from device_maintenance"), QStringLiteral("1200"));

    // A title longer than its column is named, and nothing of the row is stored.
    Edit(view, 1, 1, QString(41, QChar(0x724c)));
    Edit(view, 1, 10, QStringLiteral("900"));
    view.OnSave();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("内容过长：标题")});
    EXPECT_EQ(db.Rows("select title, cost from device_maintenance"), (QList<QStringList>{{"牙椅", "1200"}}));
}

// A repair cost is money: it comes back with its cents, however large.
TEST_F(RegisterViewsTest, RepairCostKeepsItsCentsWhenQueriedAgain)
{
    const struct {
        const char *typed;
        const char *shown;
        const char *stored;
    } cases[] = {{"12345.67", "12345.67", "12345.67"}, {"100000.5", "100000.50", "100000.5"}};
    for (const auto &c : cases) {
        ASSERT_TRUE(db.Exec(QStringLiteral("DELETE FROM device_maintenance")));
        CFormMaintenance view(&CTestBus::BusSend, nullptr);
        Edit(view, 1, 1, QStringLiteral("综合治疗台"));
        Edit(view, 1, 5, kToday);
        Edit(view, 1, 10, QString::fromUtf8(c.typed));
        view.OnSave();
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
        view.OnQuery();
        EXPECT_EQ(view.Grid()->GetItemText(1, 10), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(db.Value(QStringLiteral("SELECT cost FROM device_maintenance")), QString::fromUtf8(c.stored)) << c.typed;
    }
}

// A repair saved without its entry date gets the day of the save; a typed one
// is stored as typed.
TEST_F(RegisterViewsTest, RepairEntryDateIsTodayUnlessTyped)
{
    CFormMaintenance view(&CTestBus::BusSend, nullptr);
    Edit(view, 1, 1, QStringLiteral("牙椅"));
    Edit(view, 1, 5, kToday);
    Edit(view, 2, 1, QStringLiteral("灯"));
    Edit(view, 2, 5, kToday);
    Edit(view, 2, 11, QStringLiteral("2026-01-05"));
    view.OnSave();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    EXPECT_EQ(Rows("select title,date_regist from device_maintenance order by title"),
              (QStringList{"灯|2026-01-05", "牙椅|" + kToday}));
    view.OnQuery();
    const int chair = view.Grid()->GetItemText(1, 1) == QStringLiteral("牙椅") ? 1 : 2;
    EXPECT_EQ(view.Grid()->GetItemText(chair, 11), kToday);
}
