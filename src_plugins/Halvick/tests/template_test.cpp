// The template form against the template table: new from a record card,
// its checks, and a change that the database refuses.
#include "halvickfixture.h"

#include "cdlg_template.h"
#include "templaterecord.h"
#include "treatmentbus.h"
#include "treatmentcache.h"

#include "testcapture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Opens the template form over real tables and checks what a save leaves in the database, in the
// message boxes and in the cached rows. SetUp seeds two major classes, one class beneath m1, and
// the template t1 under m2. Each test then builds a form over a cache, from a card or from a
// cached row, fills its fields and calls Save. A refused save must leave the row and the typed
// texts usable for another try, so some tests save the same form twice.
class TemplateFormTest : public HalvickDatabaseTest {
protected:
    void SetUp() override
    {
        HalvickDatabaseTest::SetUp();
        BindModuleCode();
        // The form's class list is counted and picked by index below, so the table may hold these
        // three rows only. Class -1 marks the ones offered: m1 lands at index 0 and m2 at index 1,
        // while n1 with -2 stays out.
        ASSERT_TRUE(db.Exec("DELETE FROM treat_term"));
        ASSERT_TRUE(db.Exec("INSERT INTO treat_term(id,code,name,class,parent) VALUES"
                            "('m1',1,'牙体',-1,''),('m2',2,'牙周',-1,''),('n1',3,'龋病',-2,'m1')"));
        // Code 7 is the highest one stored, which is why a new template is expected to get 8.
        ASSERT_TRUE(db.Exec("INSERT INTO template(id,name,code,p1,parent) VALUES('t1','旧模板',7,'旧主诉','m2')"));
        bus.AddHandler(PM_DB_NEW_ID, [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = "tnew"; });
    }

    CTreatmentCache cache;
    CTestCapture capture;
};

TEST_F(TemplateFormTest, MakesATemplateFromACard)
{
    _DATA_ROW card;
    // Each text carries its own index, so a text stored in the wrong column shows up: 文3 belongs
    // in p2 and 文7 in p5.
    for (int i = 0; i < _DATA_ROW::kTexts; ++i)
        card.text[i] = QStringLiteral("文%1").arg(i);
    // The quote and the backslash would break or alter a statement that did not escape them.
    card.text[0] = QStringLiteral("it's \\ 痛");
    CDlg_Template form(cache, card);
    EXPECT_TRUE(form.name()->text().isEmpty());
    EXPECT_EQ(form.majorClass()->currentIndex(), -1);
    EXPECT_EQ(form.majorClass()->count(), 2);   // major classes only
    EXPECT_EQ(form.section(9)->toPlainText(), QStringLiteral("文9"));
    // The class is checked before the name: this save stops at the missing class, the next one at
    // the missing name, and the boxes come in that order.
    EXPECT_FALSE(form.Save());
    form.majorClass()->setCurrentIndex(1);
    EXPECT_FALSE(form.Save());
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList({"请选择疾病大类！", "请输入病历模板名称"}));
    EXPECT_EQ(form.section(5)->toPlainText(), QStringLiteral("文5"));   // typed texts kept

    form.name()->setText(QStringLiteral("根管"));
    ASSERT_TRUE(form.Save());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(db.Rows("select name,code,parent,XBS,p2,p5,docnote from template where id='tnew'"),
              QList<QStringList>({{"根管", "8", "m2", "文1", "文3", "文7", "文9"}}));
    EXPECT_EQ(cache.GetTemplateCache(true).size(), 2);
    // The form hands out the cache's own new row, placed after t1.
    EXPECT_EQ(cache.GetTemplateCache(true).last(), form.savedRow());
    // Text 0 went to p1, so the row in memory and the stored one must agree on the quote and the
    // backslash.
    EXPECT_EQ(form.savedRow()->GetP1(), db.Rows("select p1 from template where id='tnew'").value(0).value(0));
}

// A name longer than the initials' column is saved whole; its initials are
// cut to their column as they are made.
TEST_F(TemplateFormTest, LongNameIsSavedWhole)
{
    CDlg_Template form(cache, _DATA_ROW());
    form.majorClass()->setCurrentIndex(1);
    const QString name = QString(30, QChar(0x6839));   // 根
    form.name()->insert(name);   // as typed
    // Thirty characters give thirty initials, of which twenty are kept.
    EXPECT_EQ(form.spell()->text(), QString(20, QLatin1Char('g')));
    ASSERT_TRUE(form.Save());
    EXPECT_EQ(db.Rows("select name,spell from template where id='tnew'"),
              QList<QStringList>({{name, QString(20, QLatin1Char('g'))}}));
}

TEST_F(TemplateFormTest, ARefusedChangeLeavesTheCachedRow)
{
    CTemplateRecord *row = cache.GetTemplateCache(true).value(0);
    ASSERT_NE(row, nullptr);
    {
        // The form lives in its own block, so the row is looked at again after the form is gone.
        CDlg_Template form(cache, row, "m2");
        EXPECT_EQ(form.majorClass()->currentText(), QStringLiteral("牙周"));
        EXPECT_EQ(form.section(0)->toPlainText(), QStringLiteral("旧主诉"));
        form.section(0)->setPlainText(QStringLiteral("新主诉"));
        // With the table renamed away the update fails on the server, whatever the form holds.
        ASSERT_TRUE(db.Exec("RENAME TABLE template TO template_away"));
        EXPECT_FALSE(form.Save());
        EXPECT_EQ(capture.TakeBoxTexts().size(), 1);
        // The cached row may take the new text only after the database has accepted it.
        EXPECT_EQ(row->GetP1(), QStringLiteral("旧主诉"));
        ASSERT_TRUE(db.Exec("RENAME TABLE template_away TO template"));
        // The same form saves now without retyping, so the refusal kept its contents.
        ASSERT_TRUE(form.Save());
    }
    EXPECT_EQ(row->GetP1(), QStringLiteral("新主诉"));
    // A change keeps the code 7; only a new template is given the next one.
    EXPECT_EQ(db.Rows("select p1,code from template where id='t1'"), QList<QStringList>({{"新主诉", "7"}}));
    // No parent given: nothing preselected.
    CDlg_Template fresh(cache, nullptr, QString());
    EXPECT_EQ(fresh.majorClass()->currentIndex(), -1);
}

// Two desks on one template: another desk's change of another section stays
// beside this form's; one of the same section, or a deletion, is told and
// the cached row takes what the table holds.
TEST_F(TemplateFormTest, AnotherDesksChangeIsKeptOrTold)
{
    // The form always changes p1. A change of p2 merges with it, a change of p1 collides, and a
    // deletion leaves nothing to update, so the cached row goes too.
    const struct {
        const char *otherDesk;
        bool saved;
        QList<QStringList> stored;
        int cached;
    } cases[] = {
        {"UPDATE template SET p2='他查' WHERE id='t1'", true, {{"新主诉", "他查"}}, 1},
        {"UPDATE template SET p1='他改' WHERE id='t1'", false, {{"他改", ""}}, 1},
        {"DELETE FROM template WHERE id='t1'", false, {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.otherDesk);
        // SetUp runs once for all three cases, so each one puts the table back itself and loads a
        // cache of its own.
        ASSERT_TRUE(db.Exec("DELETE FROM template"));
        ASSERT_TRUE(db.Exec("INSERT INTO template(id,name,code,p1,p2,parent) VALUES('t1','旧模板',7,'旧主诉','','m2')"));
        CTreatmentCache desk;
        CTemplateRecord *row = desk.GetTemplateCache(true).value(0);
        ASSERT_NE(row, nullptr);
        CDlg_Template form(desk, row, "m2");
        form.section(0)->setPlainText(QStringLiteral("新主诉"));
        // This must come after the form is built, so that the form still holds the old values when
        // it saves.
        ASSERT_TRUE(db.Exec(c.otherDesk));
        EXPECT_EQ(form.Save(), c.saved);
        EXPECT_EQ(db.Rows("select p1,p2 from template"), c.stored);
        EXPECT_EQ(capture.TakeBoxTexts(),
                  c.saved ? QStringList() : QStringList{QStringLiteral("该记录已被其他工作站修改或删除，请刷新后重试！")});
        ASSERT_EQ(desk.GetTemplateCache(false).size(), c.cached);
        // After the deletion the list is empty and value(0) would be a null pointer.
        if (c.cached) {
            EXPECT_EQ(desk.GetTemplateCache(false).value(0)->GetP1(), c.stored.value(0).value(0));
        }
    }
}

} // namespace
