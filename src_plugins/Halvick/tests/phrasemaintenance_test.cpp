// The phrase category tree and the classic phrase maintenance dialog against
// the phrase and template tables.
#include "halvickfixture.h"

#include "lockwaitender.h"
#include "systemtexts.h"

#include "ashgrove.h"
#include "cdlg_class.h"
#include "cdlg_class_new.h"
#include "cdlg_class2.h"
#include "cdlg_template.h"
#include "cphrasetree.h"
#include "treatmentcache.h"

#include "gridctrl.h"
#include "gridtyping.h"
#include "testcapture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTimer>

#include <functional>

namespace {

// Drives the category tree, the classic list dialog, the phrase form and the grid form against
// real treat_term and template tables, and compares table, shared cache and display afterwards.
// SetUp replaces the phrases with a small known set, hands out predictable ids and answers
// questions with yes. A test selects a class in the tree first, since the list or grids follow
// that selection, and then calls the action or types into a cell. Two tests hold a row in an open
// transaction to reach the busy path.
class PhraseMaintenanceTest : public HalvickDatabaseTest {
protected:
    void SetUp() override
    {
        HalvickDatabaseTest::SetUp();
        BindModuleCode();
        ASSERT_TRUE(db.Exec("DELETE FROM treat_term"));
        // In class, -1 marks a major class and -2 a minor one, whose parent is its major; a
        // positive number is the kind of a phrase, such as 4 for 主诉 and 14 for 诊断. An empty parent
        // means unclassified, so only p3 hangs under 龋病.
        ASSERT_TRUE(db.Exec("INSERT INTO treat_term(id,code,name,class,parent,spell) VALUES"
                            "('m1',1,'牙体',-1,'',''),('m2',2,'牙周',-1,'',''),('n1',3,'龋病',-2,'m1',''),"
                            "('p1',1,'牙痛',4,'',''),('p2',2,'冷痛',4,'',''),('p3',1,'深龋',14,'n1',''),"
                            "('p4',1,'片',8,'','')"));
        ASSERT_TRUE(db.Exec("INSERT INTO template(id,name,code,parent) VALUES('t1','根管',1,'m1'),('t2','通用',2,'')"));
        // New ids run new1, new2 and so on, which lets a test look up the row it just made. A
        // non-empty forcedId is given out instead; when a row already has it, the insert fails.
        bus.AddHandler(PM_DB_NEW_ID, [this](intptr_t, intptr_t b) {
            *reinterpret_cast<QString *>(b) = forcedId.isEmpty() ? QStringLiteral("new%1").arg(++newIds) : forcedId;
        });
        SetMessageBoxAnswerer([](const MessageBoxRequest &) { return QMessageBox::Yes; });
    }
    void TearDown() override
    {
        // Two tests install an answerer that holds a reference to a local list, so it has to be
        // gone before anything later can show a box.
        SetMessageBoxAnswerer({});
        HalvickDatabaseTest::TearDown();
    }

    QTreeWidgetItem *Find(CPhraseTree &tree, const QString &caption)
    {
        const QList<QTreeWidgetItem *> found = tree.findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.value(0);
    }
    // The list as "category:text" lines, headers left out.
    QStringList Listed(CAshgrove *list)
    {
        QStringList lines;
        for (int c = 0; c < list->GetCategoryCount(); ++c) {
            const QString caption = list->GetCategoryName(c, false);
            for (int i = 0; i < list->GetCategoryItemCount(caption); ++i)
                lines << caption + ":" + list->GetCategoryItemName(caption, i);
        }
        return lines;
    }

    // The grid form's phrases under 龋病: two in the first column, one in the third.
    void AddGridPhrases()
    {
        // g4 has column -1 and must show nowhere, while g5 is of kind 5 and must stay off the tab
        // for kind 4. The codes 5 to 8 matter for the code given to the next phrase of kind 4.
        ASSERT_TRUE(db.Exec("INSERT INTO treat_term(id,code,name,class,parent,col,spell) VALUES"
                            "('g1',5,'咬合痛',4,'n1',0,''),('g2',6,'夜间痛',4,'n1',0,''),('g3',7,'隐痛',4,'n1',2,''),"
                            "('g4',8,'不显示',4,'n1',-1,''),('g5',9,'别类',5,'n1',0,'')"));
    }
    // The name and 主诉 of a row of the template grid.
    static QStringList TemplateCells(const CDlg_Class2 &dialog, int row)
    {
        return {dialog.grid(4)->GetItemText(row, 0), dialog.grid(4)->GetItemText(row, 1)};
    }
    // Skips the heading and keeps the empty trailing row, so an editable column without phrases
    // gives one empty text, while a grid with only its heading gives an empty list.
    static QStringList Column(const CDlg_Class2 &dialog, int g)
    {
        QStringList texts;
        for (int row = 1; row < dialog.grid(g)->GetRowCount(); ++row)
            texts << dialog.grid(g)->GetItemText(row, 0);
        return texts;
    }

    int newIds = 0;
    QString forcedId;
    CTreatmentCache cache;
};

TEST_F(PhraseMaintenanceTest, TreeMakesRenamesMarksDeletes)
{
    CPhraseTree tree(cache, QStringLiteral("病历短语、模板"));
    ASSERT_EQ(tree.Root()->childCount(), 2);
    EXPECT_EQ(tree.Root()->child(0)->child(0)->text(0), QStringLiteral("龋病"));
    EXPECT_EQ(tree.MenuEntries(tree.Root()->child(0)->child(0)).size(), 3);
    EXPECT_FALSE(tree.MenuEntries(tree.Root()->child(0)->child(0)).join("").contains("新增"));
    EXPECT_TRUE(tree.MenuEntries(tree.Root()->child(0)).last().startsWith("新增疾病小类"));
    EXPECT_EQ(tree.HitItem(QPoint(5, tree.viewport()->height() - 2)), nullptr);

    // Escape on a new minor class still makes it.
    tree.setCurrentItem(tree.Root()->child(1));
    // The new item goes below the selected one, so here it becomes a minor class, -2, of m2.
    QTreeWidgetItem *fresh = tree.NewCategory();
    EXPECT_EQ(fresh->parent(), tree.Root()->child(1));
    // The last argument says that the edit was cancelled. The row exists all the same, with the
    // default name 新建分类, so the item does not stay in the tree without a record.
    tree.EndLabelEdit(fresh, QString(), true);
    EXPECT_EQ(db.Rows("select name,class,parent from treat_term where id='new1'"),
              QList<QStringList>({{"新建分类", "-2", "m2"}}));
    EXPECT_EQ(CPhraseTree::Row(fresh), cache.GetTreatTermCache(true).last());

    // A rename with an apostrophe is stored as the record base stores texts.
    EXPECT_TRUE(tree.EndLabelEdit(fresh, QStringLiteral("it's"), false));
    EXPECT_EQ(db.Rows("select name from treat_term where id='new1'").value(0).value(0), "it`s");
    EXPECT_EQ(fresh->text(0), "it`s");

    tree.setCurrentItem(fresh);
    ASSERT_TRUE(tree.ToggleUsual());
    EXPECT_EQ(CPhraseTree::Row(fresh)->GetSpell(), "usual");
    ASSERT_TRUE(tree.ToggleUsual());
    EXPECT_EQ(db.Rows("select spell from treat_term where id='new1'").value(0).value(0), "");

    // An item whose insert failed (an id taken) only leaves the tree.
    forcedId = "m1";
    tree.setCurrentItem(tree.Root());
    QTreeWidgetItem *orphan = tree.NewCategory();
    tree.EndLabelEdit(orphan, QStringLiteral("孤"), false);
    EXPECT_EQ(CPhraseTree::Row(orphan), nullptr);
    EXPECT_EQ(orphan->text(0), QStringLiteral("孤"));
    const qsizetype rows = cache.GetTreatTermCache(true).size();
    ASSERT_TRUE(tree.DeleteSelected());
    EXPECT_EQ(cache.GetTreatTermCache(true).size(), rows);
    // The real m1 must survive: an item without a record has no row of its own to delete.
    EXPECT_EQ(db.Rows("select id from treat_term where id='m1'").size(), 1);
    EXPECT_EQ(tree.Root()->childCount(), 2);
}

TEST_F(PhraseMaintenanceTest, MajorDeleteTakesMinorsAndTemplates)
{
    CPhraseTree tree(cache, QStringLiteral("病历短语分类"));
    const qsizetype before = cache.GetTreatTermCache(true).size();
    tree.setCurrentItem(Find(tree, "牙体"));
    ASSERT_TRUE(tree.DeleteSelected());
    EXPECT_EQ(db.Rows("select id from treat_term where id in ('m1','n1')").size(), 0);
    EXPECT_EQ(db.Rows("select id from template where id='t1'").size(), 0);
    EXPECT_EQ(db.Rows("select id from treat_term where id='p3'").size(), 1);   // one level only
    // m1 and n1 leave the cache, 7 records becoming 5; p3 is kept although its parent n1 is gone.
    EXPECT_EQ(cache.GetTreatTermCache(true).size(), before - 2);
    EXPECT_EQ(cache.GetTemplateCache(true).size(), 1);
    EXPECT_EQ(tree.Root()->childCount(), 1);
}

TEST_F(PhraseMaintenanceTest, ClassicListsSelected)
{
    CDlg_Class dialog(cache);
    EXPECT_EQ(dialog.list()->GetCount(), 0);
    dialog.tree()->setCurrentItem(dialog.tree()->Root());
    // The top entry lists what has no parent. p4 has none either, but its kind 8 has no category
    // in this list, so it is left out.
    EXPECT_EQ(Listed(dialog.list()), QStringList({"主诉:牙痛", "主诉:冷痛", "病历模板:通用"}));
    EXPECT_EQ(dialog.context()->text(), QStringLiteral("未分类短语、模板"));
    dialog.tree()->setCurrentItem(Find(*dialog.tree(), "牙体"));
    EXPECT_EQ(Listed(dialog.list()), QStringList({"病历模板:根管"}));
    dialog.tree()->setCurrentItem(Find(*dialog.tree(), "龋病"));
    // A minor class shows its own phrases together with the templates of its major: t1 belongs to
    // m1, not to n1.
    EXPECT_EQ(Listed(dialog.list()), QStringList({"诊断:深龋", "病历模板:根管"}));
    EXPECT_EQ(dialog.context()->text(), QStringLiteral("牙体 -> 龋病"));
    EXPECT_TRUE(dialog.grab().save(QStringLiteral(Q8_BIN_DIR "/../phrases-classic.png")));
}

TEST_F(PhraseMaintenanceTest, ClassicDialogMovesAndDeletes)
{
    CDlg_Class dialog(cache);
    dialog.tree()->setCurrentItem(dialog.tree()->Root());
    dialog.list()->SetCurSel(QStringLiteral("主诉"), 0);
    // true moves up and false moves down; at the top there is no neighbour to exchange with.
    EXPECT_FALSE(dialog.Move(true));   // the first item stays
    ASSERT_TRUE(dialog.Move(false));
    EXPECT_EQ(db.Rows("select id from treat_term where class=4 order by code"), QList<QStringList>({{"p2"}, {"p1"}}));
    EXPECT_EQ(Listed(dialog.list()).mid(0, 2), QStringList({"主诉:冷痛", "主诉:牙痛"}));
    // The selection follows the moved phrase to place 1, and the delete below relies on it: it
    // removes p1, not the phrase that took its old place.
    EXPECT_EQ(dialog.list()->GetCategoryItemIndex(dialog.list()->GetCurSel()), 1);
    ASSERT_TRUE(dialog.OnDelete());
    EXPECT_EQ(db.Rows("select id from treat_term where id='p1'").size(), 0);
    EXPECT_EQ(Listed(dialog.list()).mid(0, 2), QStringList({"主诉:冷痛", "病历模板:通用"}));
}

// Another desk holds the phrase's row: the dialog stays alive while a move
// or a delete waits, tells the server busy and leaves table and list as they
// were; once the row is free the same action is done.
TEST_F(PhraseMaintenanceTest, ALockedPhraseIsToldBusyAndChangedAfter)
{
    QStringList boxes;
    SetMessageBoxAnswerer([&boxes](const MessageBoxRequest &box) {
        boxes << box.text;
        return QMessageBox::Yes;
    });
    CDlg_Class dialog(cache);
    dialog.tree()->setCurrentItem(dialog.tree()->Root());
    // The cases build on each other: the move leaves p2 before p1, and the delete then starts from
    // that order, so they cannot be swapped.
    const struct {
        const char *what;
        std::function<bool()> act;
        QList<QStringList> stored;
    } cases[] = {
        {"move", [&] { return dialog.Move(false); }, {{"p2"}, {"p1"}}},
        {"delete", [&] { return dialog.OnDelete(); }, {{"p2"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // 主诉 is the first category in the list, so a position in Listed equals the index inside
        // it: 0 in the first case, 1 after the move.
        dialog.list()->SetCurSel(QStringLiteral("主诉"), Listed(dialog.list()).indexOf("主诉:牙痛"));
        const QList<QStringList> before = db.Rows("select id from treat_term where class=4 order by code");
        const QStringList listed = Listed(dialog.list());
        ASSERT_TRUE(db.Exec("START TRANSACTION"));
        // The open transaction keeps p1 locked, and the write from the dialog has to wait for it.
        // Without the transaction started above, the lock would be dropped as soon as this select
        // ended.
        ASSERT_TRUE(db.Exec("select id from treat_term where id='p1' for update"));
        boxes.clear();
        {
            CLockWaitEnder ender(db);
            EXPECT_FALSE(c.act());
            // A wait that was really ended shows that the action met the lock and did not fail for
            // another reason.
            EXPECT_GE(ender.Ended(), 1);
            EXPECT_GE(ender.Ticks(), 8) << "the interface thread ran during the write";
        }
        ASSERT_TRUE(db.Exec("ROLLBACK"));
        // Only the last box counts, as a question may come before it. On an empty list value gives
        // an empty text, so the check fails instead of the program.
        EXPECT_EQ(boxes.value(boxes.size() - 1), QString::fromUtf8(SystemText::kDatabaseBusy));
        EXPECT_EQ(db.Rows("select id from treat_term where class=4 order by code"), before);
        EXPECT_EQ(Listed(dialog.list()), listed);

        ASSERT_TRUE(c.act());
        EXPECT_EQ(db.Rows("select id from treat_term where class=4 order by code"), c.stored);
    }
}

TEST_F(PhraseMaintenanceTest, PhraseFormStores)
{
    CTestCapture capture;
    CDlg_Class dialog(cache);
    dialog.tree()->setCurrentItem(Find(*dialog.tree(), "牙体"));
    CDlg_Class_New form(cache, nullptr, dialog.tree()->MajorCaption(), dialog.tree()->MinorCaption(), "");
    EXPECT_EQ(form.majorClass()->currentText(), QStringLiteral("牙体"));
    EXPECT_EQ(form.minorClass()->count(), 1);
    EXPECT_FALSE(form.Save());
    form.kind()->setCurrentIndex(4);   // 辅助检查
    form.minorClass()->setCurrentIndex(-1);
    EXPECT_FALSE(form.Save());
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList({"请选择分类！", "请选择疾病小类！"}));
    form.majorClass()->setCurrentIndex(form.majorClass()->count() - 1);   // 未分类
    form.name()->setText(QStringLiteral("牙片"));
    EXPECT_FALSE(form.spell()->text().isEmpty());
    ASSERT_TRUE(form.Save());
    // Index 4 is stored as kind 8. p4 already has code 1 in that kind, so the new phrase gets 2;
    // column -1 means it belongs to no column of the grid form.
    EXPECT_EQ(db.Rows("select class,parent,col,code from treat_term where name='牙片'"),
              QList<QStringList>({{"8", "", "-1", "2"}}));
    // Stored, yet not listed: its kind has no category here.
    EXPECT_FALSE(dialog.ShowPhrase(form.savedRow()));
}

TEST_F(PhraseMaintenanceTest, GridFormTypesChangesAndClearsPhrasesInPlace)
{
    AddGridPhrases();
    CTestCapture capture;
    CDlg_Class2 dialog(cache);
    // A major class on a phrase tab: nothing to type into.
    dialog.tree()->setCurrentItem(Find(*dialog.tree(), "牙体"));
    EXPECT_EQ(dialog.context()->text(), QStringLiteral("请选择具体的病历短语小类！"));
    // Only the heading row is left and typing is switched off, because a phrase typed in this form
    // needs a minor class as its parent.
    for (int g = 0; g < CDlg_Class2::kPhraseGrids; ++g) {
        EXPECT_EQ(dialog.grid(g)->GetRowCount(), 1);
        EXPECT_FALSE(dialog.grid(g)->IsEditable());
    }
    EXPECT_FALSE(dialog.EndEdit(0, 1));

    dialog.tree()->setCurrentItem(Find(*dialog.tree(), "龋病"));
    EXPECT_EQ(dialog.context()->text(), QStringLiteral("牙体 -> 龋病"));
    EXPECT_EQ(dialog.grid(0)->GetItemText(0, 0), QStringLiteral("部位"));
    EXPECT_EQ(Column(dialog, 0), QStringList({"咬合痛", "夜间痛", ""}));
    EXPECT_EQ(Column(dialog, 1), QStringList({""}));
    EXPECT_EQ(Column(dialog, 2), QStringList({"隐痛", ""}));

    // Typed into a trailing row: a phrase of the tab's kind, the class and the column.
    dialog.grid(1)->SetItemText(1, 0, QStringLiteral("it's"));
    ASSERT_TRUE(dialog.EndEdit(1, 1));
    // The hidden g4 has the highest code of kind 4, 8, so the new phrase gets 9; g5 also has 9 but
    // is of another kind and does not count. The apostrophe is stored as a backquote, and the cell
    // shows the stored form.
    EXPECT_EQ(db.Rows("select class,parent,col,code,name from treat_term where id='new1'"),
              QList<QStringList>({{"4", "n1", "1", "9", "it`s"}}));
    EXPECT_EQ(Column(dialog, 1), QStringList({"it`s", ""}));
    EXPECT_EQ(cache.GetTreatTermCache(true).last()->GetId(), "new1");
    dialog.tree()->expandAll();
    EXPECT_TRUE(dialog.grab().save(QStringLiteral(Q8_BIN_DIR "/../phrases-grid.png")));

    // Clearing the trailing row does nothing; clearing a phrase deletes it.
    EXPECT_FALSE(dialog.EndEdit(1, 2));
    dialog.grid(0)->SetItemText(1, 0, QString());
    ASSERT_TRUE(dialog.EndEdit(0, 1));
    EXPECT_TRUE(db.Rows("select id from treat_term where id='g1'").isEmpty());
    EXPECT_EQ(Column(dialog, 0), QStringList({"夜间痛", ""}));
    for (CTreatTermRecord *term : cache.GetTreatTermCache(true))
        EXPECT_NE(term->GetId(), "g1");

    dialog.grid(2)->SetItemText(1, 0, QStringLiteral("钝痛"));
    ASSERT_TRUE(dialog.EndEdit(2, 1));
    EXPECT_EQ(db.Rows("select name,col from treat_term where id='g3'"), QList<QStringList>({{"钝痛", "2"}}));

    // A refused insert (the id is taken): the message, and the row empty again.
    forcedId = "g2";
    const qsizetype cached = cache.GetTreatTermCache(true).size();
    dialog.grid(3)->SetItemText(1, 0, QStringLiteral("x"));
    // The refused text must vanish from the cell, since left there it would look stored. The cache
    // must not gain a record either.
    EXPECT_FALSE(dialog.EndEdit(3, 1));
    EXPECT_EQ(Column(dialog, 3), QStringList({""}));
    EXPECT_EQ(cache.GetTreatTermCache(true).size(), cached);
    EXPECT_EQ(capture.TakeBoxTexts(),
              QStringList({"此次操作不成功！请检查数据库服务器工作是否正常，以及网络连接情况是否正常！"}));

    // An edit the grid reports just before another class is chosen belongs to the class shown.
    forcedId.clear();
    dialog.grid(3)->SetItemText(1, 0, QStringLiteral("后到"));
    // The signal stands for an edit the grid has just finished. The class changes right after it,
    // so the row must be written with parent n1 and not with that of 牙周, which is selected by the
    // time the table is read.
    emit dialog.grid(3)->notify(NM_GRIDVIEW{7009, GVN_ENDLABELEDIT, 1, 0});
    dialog.tree()->setCurrentItem(Find(*dialog.tree(), "牙周"));
    EXPECT_EQ(db.Rows("select parent,class,col from treat_term where name='后到'"),
              QList<QStringList>({{"n1", "4", "3"}}));
    dialog.tree()->setCurrentItem(Find(*dialog.tree(), "龋病"));
    EXPECT_EQ(Column(dialog, 3), QStringList({"后到", ""}));

    // Another kind's tab shows that kind only.
    dialog.tabs()->setCurrentIndex(3);
    EXPECT_EQ(dialog.kind(), 5);
    EXPECT_EQ(dialog.grid(0)->GetItemText(0, 0), QStringLiteral("部位"));
    EXPECT_EQ(dialog.grid(1)->GetItemText(0, 0), QStringLiteral("症状"));
    EXPECT_EQ(Column(dialog, 0), QStringList({"别类", ""}));
}

// Phrases typed into the grid form and confirmed with Return, as the user
// does: stored as shown, a new one gets its trailing row; while another
// client holds the phrase the change is told busy and the cell shows the
// stored phrase again.
TEST_F(PhraseMaintenanceTest, GridFormPhrasesTypedWithReturnShowWhatIsStored)
{
    AddGridPhrases();
    QStringList boxes;
    SetMessageBoxAnswerer([&boxes](const MessageBoxRequest &box) {
        boxes << box.text;
        return QMessageBox::Yes;
    });
    CDlg_Class2 dialog(cache);
    dialog.show();
    dialog.tree()->setCurrentItem(Find(*dialog.tree(), "龋病"));
    // The cases run on one dialog, each starting from the columns the one before left. The second
    // writes into the trailing row and must gain a new empty one; the third types over g2 while
    // that row is locked, so the cell goes back to 夜间痛.
    const struct {
        int grid;
        int row;
        const char *typed;
        bool held;
        QStringList shown;
        const char *stored;   // the phrases of the column
    } cases[] = {
        {0, 1, "咬合疼", false, {"咬合疼", "夜间痛", ""}, "咬合疼|夜间痛"},
        {2, 2, "放射痛", false, {"隐痛", "放射痛", ""}, "隐痛|放射痛"},
        {0, 2, "夜痛", true, {"咬合疼", "夜间痛", ""}, "咬合疼|夜间痛"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.clear();
        // When held, another client holds the row while the edit is stored.
        const QString hold = c.held ? QStringLiteral("select id from treat_term where id='g2' for update") : QString();
        ASSERT_TRUE(CLockWaitEnder::WhileHeld(db, hold, [&] { KeyIntoGridCell(dialog.grid(c.grid), c.row, 0, QString::fromUtf8(c.typed)); }));
        EXPECT_EQ(boxes, c.held ? QStringList{QString::fromUtf8(SystemText::kDatabaseBusy)} : QStringList{});
        EXPECT_EQ(Column(dialog, c.grid), c.shown);
        // Ordering by code also checks that a changed phrase keeps its place and a new one comes
        // last.
        EXPECT_EQ(db.Value(QStringLiteral("select group_concat(name order by code separator '|') from treat_term "
                                          "where parent='n1' and class=4 and col=%1").arg(c.grid)),
                  QString::fromUtf8(c.stored));
    }
}

TEST_F(PhraseMaintenanceTest, GridFormMovesWithinAGridAndListsTemplates)
{
    AddGridPhrases();
    CDlg_Class2 dialog(cache);
    dialog.tree()->setCurrentItem(Find(*dialog.tree(), "龋病"));
    EXPECT_FALSE(dialog.Move(false));   // no grid focused
    dialog.grid(0)->SetFocusCell(1, 0);
    EXPECT_FALSE(dialog.Move(true));    // the first row stays
    ASSERT_TRUE(dialog.Move(false));
    EXPECT_EQ(db.Rows("select id,code from treat_term where id in ('g1','g2') order by code"),
              QList<QStringList>({{"g2", "5"}, {"g1", "6"}}));
    EXPECT_EQ(Column(dialog, 0), QStringList({"夜间痛", "咬合痛", ""}));
    EXPECT_EQ(dialog.grid(0)->GetFocusCell().row, 2);
    // g1 now stands in row 2, directly above the empty trailing row, which has no phrase to change
    // places with.
    EXPECT_FALSE(dialog.Move(false));   // onto the trailing row
    EXPECT_EQ(Column(dialog, 0), QStringList({"夜间痛", "咬合痛", ""}));

    // A minor class on the template tab lists its major class's templates.
    dialog.tabs()->setCurrentIndex(8);
    EXPECT_FALSE(dialog.grid(0)->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.grid(4)->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.context()->text(), QStringLiteral("请选择具体的病历短语分类！"));
    ASSERT_EQ(dialog.grid(4)->GetRowCount(), 2);
    EXPECT_EQ(dialog.grid(4)->GetItemText(1, 0), QStringLiteral("根管"));
    dialog.tree()->setCurrentItem(Find(*dialog.tree(), "牙体"));
    EXPECT_EQ(dialog.context()->text(), QStringLiteral("牙体"));
    dialog.tree()->setCurrentItem(dialog.tree()->Root());
    // Only the heading remains: the unclassified t2 is not listed in this form, unlike in the
    // classic dialog.
    EXPECT_EQ(dialog.grid(4)->GetRowCount(), 1);

    // Through the template form: a changed row shows its new cells, a new template joins the list.
    dialog.tree()->setCurrentItem(Find(*dialog.tree(), "牙体"));
    const auto fillForm = [&dialog](const QString &name) {
        // The template form blocks the call that opens it, so the work is queued beforehand. The
        // zero timer fires once the form's event loop runs, finds the form as a child of the
        // dialog, fills it and saves.
        QTimer::singleShot(0, &dialog, [&dialog, name] {
            auto *form = dialog.findChild<CDlg_Template *>();
            ASSERT_NE(form, nullptr);
            form->name()->setText(name);
            form->section(0)->setPlainText(QStringLiteral("牙痛"));
            form->Save();
        });
    };
    fillForm(QStringLiteral("根管治疗"));
    dialog.ChangeTemplate(1);
    EXPECT_EQ(TemplateCells(dialog, 1), QStringList({"根管治疗", "牙痛"}));
    fillForm(QStringLiteral("新模板"));
    dialog.NewTemplate();
    ASSERT_EQ(dialog.grid(4)->GetRowCount(), 3);
    EXPECT_EQ(TemplateCells(dialog, 2), QStringList({"新模板", "牙痛"}));
    EXPECT_EQ(db.Rows("select parent from template where name='新模板'"), QList<QStringList>({{"m1"}}));

    // DeleteTemplate works on the focused row, so the focus is set on t1 first. Afterwards the
    // heading and 新模板 make two grid rows, and t2 with 新模板 make two cache entries.
    dialog.grid(4)->SetFocusCell(1, 0);
    ASSERT_TRUE(dialog.DeleteTemplate());
    EXPECT_TRUE(db.Rows("select id from template where id='t1'").isEmpty());
    EXPECT_EQ(dialog.grid(4)->GetRowCount(), 2);
    EXPECT_EQ(cache.GetTemplateCache(true).size(), 2);

    CTestCapture capture;
    dialog.tree()->setCurrentItem(dialog.tree()->Root());
    // With the top entry selected there is no major class to put a template under, so NewTemplate
    // must return with the message; no form filler is queued here.
    dialog.NewTemplate();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList({"请选择病历短语分类!"}));
}

} // namespace
