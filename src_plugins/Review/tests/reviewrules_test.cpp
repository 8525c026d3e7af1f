// The rule list "自动回访设置" and the rule editor "回访追踪规则设置"
// offscreen: the texts of the rows, adding, cancelling and deleting, the
// editor's refusals, the item tree's ticks, and a save the table refused.
#include "reviewfixture.h"

#include "cdlgtrack.h"
#include "cdlgtrackconfig.h"
#include "reviewrules.h"

#include "gridctrl.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Tests the rule dialogs against three places that must agree: the review_config table, the cache
// in ReviewRules and the grid. SetUp starts the modules, and the table upgrade leaves two rules,
// ids 1 and 2, which the tests count on. An editor is built from a cached rule, or from an empty
// one for a new rule, and OnOk checks it, writes the table and reports through a message box. The
// charge handlers supply the categories and items of the editor's tree.
class ReviewRulesTest : public ReviewTest {
protected:
    void SetUp() override
    {
        // The base SetUp comes first because it hands the database to the modules that Start
        // loads.
        ReviewTest::SetUp();
        Start();
        bus.AddHandler(PM_CHARGE_LIST_CATEGORIES, [](intptr_t, intptr_t b) {
            *BusArgB<PM_CHARGE_LIST_CATEGORIES>(b) = {{"c1", "治疗"}, {"c2", "修复"}};
        });
        // 补牙 stands in both categories under different ids. Rules store item names, so the tree
        // test can show what one name does in two places.
        bus.AddHandler(PM_CHARGE_LIST_STANDARDS, [](intptr_t a, intptr_t b) {
            const QString category = QString::fromUtf8(BusArgA<PM_CHARGE_LIST_STANDARDS>(a));
            if (category == "c1")
                *BusArgB<PM_CHARGE_LIST_STANDARDS>(b) = {{"s1", "洗牙"}, {"s2", "补牙"}};
            else if (category == "c2")
                *BusArgB<PM_CHARGE_LIST_STANDARDS>(b) = {{"s3", "补牙"}, {"s4", "烤瓷冠"}};
        });
    }

    static QList<QStringList> Rows(CDlgTrack &list)
    {
        QList<QStringList> rows;
        for (int row = 1; row < list.Grid()->GetRowCount(); ++row)
            rows << list.Grid()->RowTexts(row);
        return rows;
    }
    // Returns a copy, so later changes to the cache do not reach it. An unknown id gives an empty
    // rule, which is also what an editor for a new rule is built from.
    static ReviewRules::Rule CachedRule(const QString &id)
    {
        for (const ReviewRules::Rule &rule : ReviewRules::GetRuleCache(CTestBus::BusSend))
            if (rule.value("id") == id)
                return rule;
        return {};
    }
    // Without an item index the category itself is returned.
    static QTreeWidgetItem *TreeItem(CDlgTrackConfig &editor, int category, int item = -1)
    {
        QTreeWidgetItem *top = editor.findChild<QTreeWidget *>("items")->topLevelItem(category);
        return item < 0 ? top : top->child(item);
    }
    // The editor a click opens, handed to act while its modal run goes on.
    static void WhenEditorOpens(QTimer &poll, std::function<void(CDlgTrackConfig &)> act)
    {
        // The modal run has its own event loop, in which this timer keeps firing. act is called
        // again at each tick while the editor is visible, so it should close the editor, and the
        // caller stops the timer afterwards.
        QObject::connect(&poll, &QTimer::timeout, [act] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *editor = qobject_cast<CDlgTrackConfig *>(widget);
                if (editor && editor->isVisible()) {
                    act(*editor);
                    // act may have closed the editor, so the list of widgets taken before it is
                    // not walked any further.
                    return;
                }
            }
        });
        poll.start(20);
    }
};

TEST_F(ReviewRulesTest, ListShowsEachRuleInItsWords)
{
    // The fourth value is revhalf, the fifth the days and the sixth the detail. For rule 3,
    // revhalf 0 gives "收费中包含：" with nothing after it, as its detail is empty; for rule 4, revhalf
    // 5 has no text and the condition stays blank.
    ASSERT_TRUE(db.Exec("INSERT INTO review_config VALUES('3','洗牙回访',1,0,3,'',1),('4','其他',0,5,2,'',0)"));
    CDlgTrack list(CTestBus::BusSend, nullptr);
    EXPECT_EQ(Rows(list), (QList<QStringList>{{"停用", "1天后", "未指定", "挂号后回访", "患者挂号后"},
                                               {"停用", "1天后", "未指定", "收费后回访", "患者新增收费后"},
                                               {"启用", "3天后", "主治医生", "洗牙回访", "收费中包含："},
                                               {"停用", "2天后", "未指定", "其他", ""}}));
    list.resize(760, 320);
    EXPECT_TRUE(list.grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("review-rules.png")));
}

TEST_F(ReviewRulesTest, CancelledNewRuleStoresNothingAndDeletingIsToldNotLogged)
{
    CDlgTrack list(CTestBus::BusSend, nullptr);
    QTimer poll;
    WhenEditorOpens(poll, [](CDlgTrackConfig &editor) { editor.reject(); });
    list.OnNewRule();
    // Stopped before the deletions, so that the timer cannot act on anything opened later.
    poll.stop();
    // Only the two rules of the table upgrade are left in the grid, the table and the cache.
    EXPECT_EQ(Rows(list).size(), 2);
    EXPECT_EQ(db.Value("SELECT count(*) FROM review_config"), "2");
    EXPECT_EQ(ReviewRules::GetRuleCache(CTestBus::BusSend).size(), 2);

    // Taken before the deletions, because only a change in the number matters, not how many lines
    // exist already.
    const int logged = LogRows();
    answer = [](const QString &) { return QMessageBox::Yes; };
    // The second rule is gone at another desk already: its delete still succeeds.
    ASSERT_TRUE(db.Exec("DELETE FROM review_config WHERE id='2'"));
    // From the bottom up: removing row 2 leaves row 1 in its place, whereas removing row 1 first
    // would move the other rule up.
    for (int row : {2, 1}) {
        list.Grid()->SetFocusCell(row, 0);
        list.OnDeleteRule();
    }
    EXPECT_TRUE(Rows(list).isEmpty());
    EXPECT_EQ(db.Value("SELECT count(*) FROM review_config"), "0");
    EXPECT_TRUE(ReviewRules::GetRuleCache(CTestBus::BusSend).isEmpty());
    EXPECT_EQ(fakes.SentTexts(), (QStringList{QString::number(NET_REVIEW_RULE_DELETED) + " 2",
                                              QString::number(NET_REVIEW_RULE_DELETED) + " 1"}));
    EXPECT_EQ(LogRows(), logged);
}

TEST_F(ReviewRulesTest, EditorRefusesWhatARuleCannotHold)
{
    // Text without a leading number counts as 0 and is refused like "0", while "7x" is read up to
    // the x and stored as 7. The accepted case has to be last, since its row would be found by the
    // query of any case after it.
    const struct {
        const char *name;
        const char *days;
        bool kind;
        const char *message;
        const char *stored;   // revspantime of the new row, none when refused
    } cases[] = {
        {"复诊回访", "0", true, "回访间隔天数必须大于0！", nullptr},
        {"复诊回访", "-1", true, "回访间隔天数必须大于0！", nullptr},
        {"复诊回访", "abc", true, "回访间隔天数必须大于0！", nullptr},
        {"", "3", true, "请填写回访内容！", nullptr},
        {"复诊回访", "3", false, "请选择规则条件！", nullptr},
        {"复诊回访", "7x", true, "规则保存成功！", "7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.days);
        boxes.clear();
        // The empty rule makes this a new one, so an accepted save inserts a row and a refused one
        // leaves none with revhalf 3.
        CDlgTrackConfig editor(CTestBus::BusSend, ReviewRules::Rule(), nullptr);
        editor.findChild<QLineEdit *>("revname")->setText(QString::fromUtf8(c.name));
        editor.findChild<QLineEdit *>("days")->setText(c.days);
        editor.findChild<QRadioButton *>("kind3")->setChecked(c.kind);
        editor.OnOk();
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(c.message)});
        // No row reads as an empty string, which is what the refused cases expect.
        EXPECT_EQ(db.Value("SELECT revspantime FROM review_config WHERE revhalf=3"), c.stored ? c.stored : "");
    }
}

TEST_F(ReviewRulesTest, ItemTreeTicksCategoriesAndKindChangeClearsTheItems)
{
    ASSERT_TRUE(db.Exec("INSERT INTO review_config VALUES('3','项目回访',1,0,3,'洗牙;补牙;烤瓷冠',0)"));
    CDlgTrackConfig editor(CTestBus::BusSend, CachedRule("3"), nullptr);
    // Both items of 治疗 named; 烤瓷冠 lacks its ";".
    EXPECT_EQ(TreeItem(editor, 0)->checkState(0), Qt::Checked);
    // 补牙 is ticked here too, because items are matched by name, but with 烤瓷冠 unticked the category
    // is not complete.
    EXPECT_EQ(TreeItem(editor, 1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(TreeItem(editor, 1, 0)->checkState(0), Qt::Checked);
    EXPECT_EQ(TreeItem(editor, 1, 1)->checkState(0), Qt::Unchecked);

    // One item unticked is enough to untick its category, although 补牙 remains ticked below it.
    TreeItem(editor, 0, 0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(TreeItem(editor, 0)->checkState(0), Qt::Unchecked);
    // Works downwards as well: ticking the category ticks the items under it.
    TreeItem(editor, 1)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(TreeItem(editor, 1, 1)->checkState(0), Qt::Checked);
    editor.OnOk();
    // The names are written in tree order, each closed with ";": 补牙 from the first category, then
    // 补牙 and 烤瓷冠 from the second. The repeated name is kept.
    EXPECT_EQ(db.Value("SELECT detail FROM review_config WHERE id='3'"), "补牙;补牙;烤瓷冠;");

    // Built from the cache again, so the save above must have reached the cache as well as the
    // table.
    CDlgTrackConfig again(CTestBus::BusSend, CachedRule("3"), nullptr);
    again.findChild<QRadioButton *>("kind2")->setChecked(true);
    again.OnOk();
    EXPECT_EQ(db.Rows("SELECT revhalf, detail FROM review_config WHERE id='3'"), (QList<QStringList>{{"2", ""}}));
    EXPECT_EQ(CachedRule("3").value("detail"), "");
}

TEST_F(ReviewRulesTest, RefusedUpdateLeavesTheCachedRuleAsItWas)
{
    // A copy of the whole rule, so the comparison after the refusal covers all its fields and not
    // just the two edited ones.
    const ReviewRules::Rule before = CachedRule("2");
    // Only updates fail; the rule can still be read, so the refusal comes at the moment of saving.
    ASSERT_TRUE(db.Exec("CREATE TRIGGER rule_locked BEFORE UPDATE ON review_config FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='locked'"));
    CDlgTrackConfig editor(CTestBus::BusSend, before, nullptr);
    editor.findChild<QCheckBox *>("enabled")->setChecked(true);
    editor.findChild<QLineEdit *>("days")->setText("3");
    editor.OnOk();
    EXPECT_EQ(boxes, QStringList{"数据库保存失败！"});
    EXPECT_EQ(CachedRule("2"), before);
    EXPECT_TRUE(fakes.sent.isEmpty());

    // Changed at another desk meanwhile: told, not overwritten.
    ASSERT_TRUE(db.Exec("DROP TRIGGER rule_locked"));
    ASSERT_TRUE(db.Exec("UPDATE review_config SET revspantime=5 WHERE id='2'"));
    boxes.clear();
    // The same editor saves again, still based on the rule as it was read before the other desk
    // set 5 days. The save has to notice the difference instead of writing 3 over it.
    editor.OnOk();
    EXPECT_EQ(boxes, QStringList{"该记录已被其他工作站修改或删除，请刷新后重试！"});
    EXPECT_EQ(db.Value("SELECT revspantime FROM review_config WHERE id='2'"), "5");
    // The cache reads the rule again, so the next editor starts from it.
    EXPECT_EQ(CachedRule("2").value("revspantime"), "5");
    // This editor starts from the re-read 5 days, which match the table, so the same change to 3
    // now goes through.
    CDlgTrackConfig next(CTestBus::BusSend, CachedRule("2"), nullptr);
    next.findChild<QLineEdit *>("days")->setText("3");
    boxes.clear();
    next.OnOk();
    EXPECT_EQ(db.Value("SELECT revspantime FROM review_config WHERE id='2'"), "3");
}

} // namespace
