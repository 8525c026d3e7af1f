// The charge-item message task: its parameter text, the settings dialog
// on the price list of the fixture server (what it shows, how ticks pass
// between a category and its standards, what it refuses and what it hands
// over) and the module opening it for its own kind only.
#include "cdlgsmsconfig.h"
#include "chargefixture.h"
#include "smstaskparameter.h"
#include "testcapture.h"
#include "testfakes.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>

// Reads a task's parameter text, "days&name;name;", and writes it back. The written form has the
// "&" even when the text read had none, so an empty text comes back as "&". As in the package
// detail, a name counts only once its ";" is there.
TEST(SmsTaskParameterTest, DaysAndNamesReadAndWritten)
{
    struct Case {
        const char *text;
        const char *days;
        QStringList names;
        const char *written;
    };
    const Case cases[] = {
        {"3&A;B;", "3", {"A", "B"}, "3&A;B;"},
        {"A;B;", "", {"A", "B"}, "&A;B;"},   // no day count before the names
        {"3&", "3", {}, "3&"},
        {"3&A;B", "3", {"A"}, "3&A;"},       // an unfinished name is none
        {"", "", {}, "&"},
        {"3&A&B;", "3", {"A&B"}, "3&A&B;"},  // only the first "&" divides
    };
    for (const Case &c : cases) {
        const CSmsTaskParameter parameter {QString::fromUtf8(c.text)};
        EXPECT_EQ(parameter.Days(), QString::fromUtf8(c.days)) << c.text;
        EXPECT_EQ(parameter.Names(), c.names) << c.text;
        EXPECT_EQ(parameter.Text(), QString::fromUtf8(c.written)) << c.text;
    }
}

namespace {

// Fixture for the message settings dialog: a small price list with the cases the tree must handle,
// a fake that keeps the tasks handed over for saving, and a capture for the message boxes.
class ChargeSmsConfigTest : public ChargeTablesTest {
protected:
    void SetUp() override
    {
        ChargeTablesTest::SetUp();
        if (HasFatalFailure())
            return;
        // 根管 lies below 治疗; 空类 has no standards; a stopped standard and
        // another branch's are not offered.
        ASSERT_TRUE(db.Exec("INSERT INTO category(id,name,code,type,parent) VALUES('K1','治疗',1,0,''),"
                            "('K11','根管',2,0,'K1'),('K2','预防',3,0,''),('K3','空类',4,0,'')"));
        ASSERT_TRUE(db.Exec("INSERT INTO standard(id,name,category,code,bStop,section) VALUES"
                            "('s1','补牙','K1',1,0,''),('s2','根管治疗','K11',2,0,''),('s3','洁牙','K2',3,0,''),"
                            "('s4','洁牙','K2',4,0,''),('s5','停用项','K2',5,1,''),('s6','分院项','K2',6,0,'B2')"));
        // A fixed id for new tasks, so a test can tell that the dialog asked for one.
        bus.AddHandler(PM_DB_NEW_ID, [](intptr_t, intptr_t b) { *BusArgB<PM_DB_NEW_ID>(b) = QStringLiteral("new"); });
        fakes.Install(bus, CTestFakes::SmsTasks);
    }
    // Returns the box texts recorded since the last call; tests also call it just to drop earlier
    // ones.
    QStringList Boxes() { return capture.TakeBoxTexts(); }

    // Looks up a child by object name and type. It returns null if either does not match, and the
    // callers do not check.
    template <typename Widget>
    static Widget *Find(QWidget &dialog, const char *name)
    {
        return dialog.findChild<Widget *>(QString::fromUtf8(name));
    }
    static QTreeWidget *Tree(QWidget &dialog) { return Find<QTreeWidget>(dialog, "standards"); }
    // Each item as "name" or "name✓", categories with their standards in brackets.
    static QString Shown(QWidget &dialog)
    {
        const auto text = [](const QTreeWidgetItem *item) {
            // Just a full tick is marked; a partly checked item would look the same as an unticked
            // one.
            return item->text(0) + (item->checkState(0) == Qt::Checked ? QStringLiteral("✓") : QString());
        };
        QStringList shown;
        QTreeWidget *tree = Tree(dialog);
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *category = tree->topLevelItem(i);
            QStringList children;
            for (int j = 0; j < category->childCount(); ++j)
                children << text(category->child(j));
            shown << text(category) + QLatin1Char('[') + children.join(QLatin1Char(',')) + QLatin1Char(']');
        }
        return shown.join(QLatin1Char(' '));
    }
    // The user's click on an item's check box (category i, or its standard j).
    static void Click(QWidget &dialog, int i, int j = -1)
    {
        // Changing the check state makes the tree emit itemChanged, as a real click does, so the
        // dialog can pass the tick on to the category or its standards.
        QTreeWidgetItem *item = Tree(dialog)->topLevelItem(i);
        if (j >= 0)
            item = item->child(j);
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    // Fills the five text entries and leaves the active combo box and the ticks as they are.
    static void Fill(QWidget &dialog, const char *name, const char *text, const char *hour, const char *minute,
                     const char *days)
    {
        Find<QLineEdit>(dialog, "name")->setText(QString::fromUtf8(name));
        Find<QPlainTextEdit>(dialog, "text")->setPlainText(QString::fromUtf8(text));
        Find<QLineEdit>(dialog, "hour")->setText(QString::fromUtf8(hour));
        Find<QLineEdit>(dialog, "minute")->setText(QString::fromUtf8(minute));
        Find<QLineEdit>(dialog, "days")->setText(QString::fromUtf8(days));
    }

    CTestFakes fakes;
    // References into the fake, so they must be declared after it: members are initialised in
    // order of declaration.
    QList<SMS_TASK> &saved = fakes.savedTasks;
    QList<intptr_t> &newFlags = fakes.savedTaskNewFlags;
    CTestCapture capture;
};

} // namespace

// Opens stored tasks and accepts them unchanged, which shows how names turn into ticks and back.
TEST_F(ChargeSmsConfigTest, StoredTaskOpensWithItsDaysAndStandardsTicked)
{
    struct Case {
        const char *parameter;
        const char *days;
        const char *shown;
        const char *saved;   // null: refused with "请选择收费标准！"
    };
    // Names are matched by text, so 洁牙 ticks both standards of that name and is written twice. A
    // category is ticked when its standards all are, but one without standards stays unticked. The
    // names are saved in tree order: "根管治疗;补牙;" becomes "补牙;根管治疗;". A name that matches no offered
    // standard, such as 停用项, is gone after the save.
    const Case cases[] = {
        {"180&洁牙;", "180", "治疗[补牙,根管治疗] 预防✓[洁牙✓,洁牙✓] 空类[]", "180&洁牙;洁牙;"},
        {"洁牙;", "", "治疗[补牙,根管治疗] 预防✓[洁牙✓,洁牙✓] 空类[]", nullptr},   // no day count: refused first
        {"3&根管治疗;补牙;", "3", "治疗✓[补牙✓,根管治疗✓] 预防[洁牙,洁牙] 空类[]", "3&补牙;根管治疗;"},
        {"3&补牙;停用项;", "3", "治疗[补牙✓,根管治疗] 预防[洁牙,洁牙] 空类[]", "3&补牙;"},
        {"7&旧名;", "7", "治疗[补牙,根管治疗] 预防[洁牙,洁牙] 空类[]", nullptr},
    };
    for (const Case &c : cases) {
        saved.clear();
        // Drops the boxes of the case before, so the count below belongs to this one.
        Boxes();
        SMS_TASK task {"t1", "洁牙提醒", "<PatName>您好", QString::fromUtf8(c.parameter), "17:0", "", 300, true};
        CDlgSmsConfig dialog(Module(), &task);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("收费类自动短信任务配置"));
        EXPECT_EQ(Find<QLineEdit>(dialog, "days")->text(), QString::fromUtf8(c.days)) << c.parameter;
        EXPECT_EQ(Find<QLineEdit>(dialog, "minute")->text(), QStringLiteral("0"));
        EXPECT_EQ(Find<QComboBox>(dialog, "active")->currentText(), QStringLiteral("启用"));
        EXPECT_EQ(Shown(dialog), QString::fromUtf8(c.shown)) << c.parameter;
        dialog.accept();
        if (!c.saved) {
            EXPECT_EQ(Boxes().size(), 1) << c.parameter;
            EXPECT_TRUE(saved.isEmpty()) << c.parameter;
            continue;
        }
        ASSERT_EQ(saved.size(), 1) << c.parameter;
        // The flag 0 marks a task that existed already; a new one is saved with 1.
        EXPECT_EQ(newFlags.last(), 0);
        // The dialog writes into the task it was given, so the caller's record changes as well.
        EXPECT_EQ(task.parameter, QString::fromUtf8(c.saved));
        EXPECT_EQ(task.time, QStringLiteral("17:0"));
        EXPECT_TRUE(task.active);
    }
}

TEST_F(ChargeSmsConfigTest, TicksPassBetweenACategoryAndItsStandards)
{
    // Without a task the dialog starts empty and creates a new one on accept.
    CDlgSmsConfig dialog(Module(), nullptr);
    struct Step {
        int category, standard;   // standard -1: the category itself
        const char *shown;
    };
    // The steps build on each other, so their order matters. Ticking a category sets its
    // standards, and unticking it clears them. Unticking one standard takes the tick from the
    // category but leaves the other standards, and ticking the last open one brings it back.
    const Step steps[] = {
        {1, -1, "治疗[补牙,根管治疗] 预防✓[洁牙✓,洁牙✓] 空类[]"},
        {1, 1, "治疗[补牙,根管治疗] 预防[洁牙✓,洁牙] 空类[]"},
        {1, 1, "治疗[补牙,根管治疗] 预防✓[洁牙✓,洁牙✓] 空类[]"},   // the last one, in second place
        {1, 0, "治疗[补牙,根管治疗] 预防[洁牙,洁牙✓] 空类[]"},
        {0, 1, "治疗[补牙,根管治疗✓] 预防[洁牙,洁牙✓] 空类[]"},
        {0, 0, "治疗✓[补牙✓,根管治疗✓] 预防[洁牙,洁牙✓] 空类[]"},   // the last one, in first place
        {0, -1, "治疗[补牙,根管治疗] 预防[洁牙,洁牙✓] 空类[]"},
        {2, -1, "治疗[补牙,根管治疗] 预防[洁牙,洁牙✓] 空类✓[]"},
    };
    for (const Step &step : steps) {
        Click(dialog, step.category, step.standard);
        EXPECT_EQ(Shown(dialog), QString::fromUtf8(step.shown)) << step.category << "/" << step.standard;
    }
    // A ticked category without standards adds nothing.
    Fill(dialog, "180天洁牙提醒。", "<PatName>您好", "7", "5", "180");
    dialog.accept();
    ASSERT_EQ(saved.size(), 1);
    // At the end just the second 洁牙 is ticked, so the name is written once.
    EXPECT_EQ(saved[0].parameter, QStringLiteral("180&洁牙;"));
    // Hour and minute are joined as typed, without leading zeros.
    EXPECT_EQ(saved[0].time, QStringLiteral("7:5"));
    EXPECT_EQ(saved[0].id, QStringLiteral("new"));
    EXPECT_EQ(saved[0].kind, 300);
    EXPECT_FALSE(saved[0].active);   // the combo box was never touched
    EXPECT_EQ(newFlags, QList<intptr_t> {1});
}

// Entries are checked in a fixed order: name, text, time, days, standards. Each case fills in what
// comes before its gap, and exactly one box may appear.
TEST_F(ChargeSmsConfigTest, MissingEntriesRefusedInOrder)
{
    struct Case {
        const char *name, *text, *hour, *minute, *days;
        bool tick;
        const char *refusal;
    };
    // Hour and minute are each left out once, because either one alone must be refused. The "半年"
    // case has a category ticked, so the refusal can come only from the day count.
    const Case cases[] = {
        {"", "", "", "", "", false, "请填写任务名称！"},
        {"提醒", "", "", "", "", false, "请填写短信内容！"},
        {"提醒", "您好", "17", "", "", false, "请填写完整发送时间！"},
        {"提醒", "您好", "", "0", "", false, "请填写完整发送时间！"},
        {"提醒", "您好", "17", "0", "", false, "请填写多少天前！"},
        {"提醒", "您好", "17", "0", "半年", true, "请填写多少天前！"},   // not a number: no day to run on
        {"提醒", "您好", "17", "0", "180", false, "请选择收费标准！"},
    };
    for (const Case &c : cases) {
        Boxes();
        CDlgSmsConfig dialog(Module(), nullptr);
        if (c.tick)
            Click(dialog, 0);
        Fill(dialog, c.name, c.text, c.hour, c.minute, c.days);
        dialog.accept();
        EXPECT_EQ(Boxes(), QStringList {QString::fromUtf8(c.refusal)}) << c.name << c.days;
    }
    EXPECT_TRUE(saved.isEmpty());

    // A stored task keeps what passed before the refusal.
    SMS_TASK task {"t1", "旧名", "旧文", "30&旧名;", "8:0", "", 300, false};
    CDlgSmsConfig dialog(Module(), &task);
    Fill(dialog, "新名", "新文", "9", "30", "60");
    Boxes();
    dialog.accept();
    EXPECT_EQ(Boxes(), QStringList {QStringLiteral("请选择收费标准！")});
    EXPECT_EQ(task.name, QStringLiteral("新名"));
    EXPECT_EQ(task.time, QStringLiteral("9:30"));
    EXPECT_EQ(task.parameter, QStringLiteral("30&旧名;"));
    EXPECT_TRUE(saved.isEmpty());
}

// The module is asked to edit tasks of three kinds, and just kind 300 may open a window.
TEST_F(ChargeSmsConfigTest, ModuleOpensTheDialogForItsOwnKindOnly)
{
    QString opened;
    for (int kind : {300, 100, 201}) {
        opened.clear();
        // Set up before the call, because an open dialog blocks in its own event loop and the
        // timer fires inside it. The callback notes the title and the task name, then closes the
        // window, without which EditSmsTask would not return.
        QTimer::singleShot(0, [&opened] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened = modal->windowTitle() + QLatin1Char(' ')
                         + modal->findChild<QLineEdit *>(QStringLiteral("name"))->text();
                modal->close();
            }
        });
        SMS_TASK task {"t1", "洁牙提醒", "您好", "180&洁牙;", "17:0", "", kind, true};
        Module().EditSmsTask(&task, kind);
        // For a kind that opens nothing the timer is still waiting. It is run here, finds no modal
        // window and leaves opened empty, so it cannot reach into the next round.
        QApplication::processEvents();
        EXPECT_EQ(opened, kind == 300 ? QStringLiteral("收费类自动短信任务配置 洁牙提醒") : QString()) << kind;
    }
    // Closing the window is not accepting it, so no task was handed over.
    EXPECT_TRUE(saved.isEmpty());
}
