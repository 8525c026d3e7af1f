// The directory editor offscreen on a database of its own: new nodes, the
// organisation fields and their checks, cut and paste with its refusals,
// delete and the leave question; tables, cache and tree stay together.
#include "directoryfixture.h"

#include "cdlg_machinner.h"
#include "corvallemodule.h"
#include "directorystore.h"
#include "lockwaitender.h"
#include "messagebox.h"
#include "systemtexts.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace {

// Drives the dialog as a user would and compares the message boxes, the rows in both tables, the
// cache and the tree after each step. SetUp builds a small tree of two regions and two
// organisations, which the cases then change. Message boxes are answered by a callback that
// records the text and returns the member answer, so a case sets answer before the step that may
// ask. Label edits end with key events sent to the open editor. The cases with a locked row or a
// modal editor need something that runs while the dialog's call is still in progress.
const QString kFailedPaste = QStringLiteral("无法剪切：目标条目是源条目的子条目！");
const QString kRegionUnderOrganisation = QStringLiteral("机构/单位下面不能建地区！");
const QString kModified = QStringLiteral("内容已被修改，需要保存吗？");

// Holds the module, the dialog built on it and the record of message boxes; gtest makes a new
// fixture for each test, so nothing carries over in these members.
class DirectoryEditorTest : public DirectoryTest {
protected:
    void SetUp() override
    {
        // The order matters: the tables must exist before the rows go in, and the rows must be
        // there before the module and the dialog, whose cache is not reloaded once it holds nodes.
        DirectoryTest::SetUp();
        Start();
        UpgradeBoth();
        // R1 > R2 > O1, and O2 at the top level.
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into domain(id,parent,name,class) values('R1','','华东',1),"
                                           "('R2','R1','上海',1),('O1','R2','浦东店',%1),('O2','','义齿加工所',%2)")
                                .arg((4 << 16) | 2)
                                .arg((1 << 16) | 2)));
        // The class here is the bare type: 4 for O1, whose domain row packs it as (4 << 16) | 2 =
        // 262146. The regions have no plant row.
        ASSERT_TRUE(db.Exec("insert into plant(id,name,class,phone) values('O1','浦东店',4,'021-1'),"
                            "('O2','义齿加工所',1,'')"));
        // Installed before the dialog exists, so that no box waits for a click.
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            boxes << request.text;
            return answer;
        });
        module = std::make_unique<CCorvalleModule>(&CTestBus::BusSend, nullptr);
        dialog = std::make_unique<CDlg_Machinner>(*module);
        dialog->show();
    }

    void TearDown() override
    {
        // The dialog was built on the module and must go before it.
        dialog.reset();
        module.reset();
        // The callback captures this fixture, so it is taken away before the fixture is destroyed.
        SetMessageBoxAnswerer({});
        DirectoryTest::TearDown();
    }

    // An empty id selects the top item, which stands for no row. A failed assertion in here leaves
    // only this helper, and the calling test goes on.
    void Select(const QString &id)
    {
        QTreeWidgetItem *item = id.isEmpty() ? dialog->TopItem() : dialog->FindItem(id);
        ASSERT_NE(item, nullptr) << id.toStdString();
        dialog->Tree()->setCurrentItem(item);
    }

    // Ends the open label edit as the user would: typed text and Enter, or Esc.
    void EndLabel(const QString *text)
    {
        QLineEdit *editor = nullptr;
        // An editor that was closed is deleted later and can still be a hidden child of the
        // viewport, so only a visible one counts.
        for (QLineEdit *open : dialog->Tree()->viewport()->findChildren<QLineEdit *>()) {
            if (open->isVisible())
                editor = open;
        }
        ASSERT_NE(editor, nullptr);
        if (text)
            editor->setText(*text);
        // A null text means Esc, which is not the same as an empty text, typed and committed with
        // Enter. The event can live on the stack because sendEvent delivers it before returning.
        QKeyEvent key(QEvent::KeyPress, text ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(editor, &key);
        // The editor closes from a queued call; the label is stored after that.
        for (int pass = 0; pass < 3; ++pass)
            QApplication::processEvents();
    }

    // Finds a widget by object name and type together; a mismatch in either gives a null pointer.
    template <typename T>
    T *Field(const char *name)
    {
        return dialog->findChild<T *>(QString::fromUtf8(name));
    }

    // Reads the table and not the cache, so that a move can be checked in both places.
    QString ParentOf(const QString &id)
    {
        return db.Value(QStringLiteral("select parent from domain where id='%1'").arg(id));
    }

    std::unique_ptr<CCorvalleModule> module;
    std::unique_ptr<CDlg_Machinner> dialog;
    // Collects texts in the order the boxes were shown until a case clears it, so it is cleared
    // before a step whose boxes are compared.
    QStringList boxes;
    // Yes lets deletions and saves on leaving go ahead unless a case changes it.
    QMessageBox::StandardButton answer = QMessageBox::Yes;
};

} // namespace

TEST_F(DirectoryEditorTest, NewRegionAndOrganisationAreStoredAndCached)
{
    // SetUp puts only R1 and O2 at the top level; 本地 is not one of its rows.
    ASSERT_EQ(dialog->TopItem()->childCount(), 3);   // 本地, 华东, 义齿加工所
    Select("");
    dialog->OnNewRegion();
    const QString south = QStringLiteral("华南");
    EndLabel(&south);
    QTreeWidgetItem *region = dialog->Tree()->currentItem();
    const DOMAIN_ITEM *regionNode = CDlg_Machinner::NodeOf(region);
    ASSERT_NE(regionNode, nullptr);
    EXPECT_EQ(regionNode->id.size(), 32);
    // With an empty parent the text starts with the bar. A null parent would turn the whole concat
    // into null, so this also shows that the column holds an empty text.
    EXPECT_EQ(db.Value(QStringLiteral("select concat(parent,'|',name,'|',class) from domain where id='%1'")
                           .arg(regionNode->id)),
              QStringLiteral("|华南|1"));

    // A cancelled label still makes the organisation, under the region.
    dialog->OnNewOrganisation();
    EndLabel(nullptr);
    QTreeWidgetItem *organisation = dialog->Tree()->currentItem();
    const DOMAIN_ITEM *node = CDlg_Machinner::NodeOf(organisation);
    ASSERT_NE(node, nullptr);
    // The proposed label is kept when the edit is cancelled.
    EXPECT_EQ(organisation->text(0), QStringLiteral("新建分类"));
    // The class is 2 and not a packed value, because no organisation type has been chosen yet: the
    // high 16 bits are zero.
    EXPECT_EQ(db.Value(QStringLiteral("select concat(parent,'|',name,'|',class) from domain where id='%1'").arg(node->id)),
              regionNode->id + QStringLiteral("|新建分类|2"));
    EXPECT_EQ(Field<QLineEdit>("name")->text(), QStringLiteral("新建分类"));
    EXPECT_TRUE(Field<QLineEdit>("phone")->isEnabled());
    // Filling the fields for the new node must not count as an edit.
    EXPECT_FALSE(Field<QPushButton>("save")->isEnabled());
    // Compares pointers: the tree item and the cache must share one node, not two equal ones.
    EXPECT_EQ(module->GetDomainList().Find(node->id), node);

    // A rename of a stored node is written and shown; a cancelled one changes nothing.
    dialog->OnRename();
    const QString renamed = QStringLiteral("广州店");
    EndLabel(&renamed);
    // The pointer was taken before the rename, so this also shows that the node was changed in
    // place and not replaced.
    EXPECT_EQ(node->name, renamed);
    EXPECT_EQ(db.Value(QStringLiteral("select name from domain where id='%1'").arg(node->id)), renamed);
    dialog->OnRename();
    EndLabel(nullptr);
    EXPECT_EQ(organisation->text(0), renamed);
    // Checked once at the end, for all the steps above.
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}

TEST_F(DirectoryEditorTest, FailedInsertIsReportedAndTriedAgainAtTheNextEdit)
{
    // With the table renamed away the insert fails, while the cache and the tree already loaded
    // stay usable.
    ASSERT_TRUE(db.Exec("RENAME TABLE domain TO domain_away"));
    Select("R1");
    dialog->OnNewRegion();
    const QString first = QStringLiteral("浙江");
    EndLabel(&first);
    QTreeWidgetItem *item = dialog->Tree()->currentItem();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("此次操作不成功！请检查数据库服务器工作是否正常，以及网络连接情况是否正常！")});
    // The item stays in the tree with the typed label but without a node, which marks it as not
    // stored.
    EXPECT_EQ(CDlg_Machinner::NodeOf(item), nullptr);
    EXPECT_EQ(item->text(0), first);

    ASSERT_TRUE(db.Exec("RENAME TABLE domain_away TO domain"));
    // On an item without a node the end of the edit has to insert a row, as there is none to
    // rename.
    dialog->OnRename();
    const QString second = QStringLiteral("江苏");
    EndLabel(&second);
    const DOMAIN_ITEM *node = CDlg_Machinner::NodeOf(item);
    ASSERT_NE(node, nullptr);
    // The parent is still R1, the item selected when the region was first made, although the
    // insert ran only at the second edit.
    EXPECT_EQ(node->parent, QStringLiteral("R1"));
    EXPECT_EQ(db.Value("select count(*) from domain where parent='R1' and name='江苏'"), QStringLiteral("1"));
}

TEST_F(DirectoryEditorTest, OrganisationFieldsAreCheckedAndSavedWithQuotes)
{
    Select("O1");
    EXPECT_EQ(Field<QLineEdit>("phone")->text(), QStringLiteral("021-1"));
    // The row's type 4 is shown as its caption.
    EXPECT_EQ(Field<QComboBox>("class")->currentText(), QStringLiteral("医院/门诊"));
    EXPECT_FALSE(Field<QPushButton>("save")->isEnabled());

    struct Check {
        QString name;
        int classIndex;
        QString box;
    };
    // Each entry breaks one rule and keeps the other, so exactly one box is expected; index -1
    // leaves the combo box without a choice.
    for (const Check &check : {Check{"", 1, "名称不能为空！"}, Check{"x", -1, "请选择类别！"}}) {
        Field<QLineEdit>("name")->setText(check.name);
        Field<QComboBox>("class")->setCurrentIndex(check.classIndex);
        boxes.clear();
        EXPECT_FALSE(dialog->OnSave());
        EXPECT_EQ(boxes, QStringList{check.box});
    }

    // The node takes the name in the one stored form its rows keep (' as `,
    // \\ as /), as a node made or renamed in the tree does.
    const QString name = QStringLiteral("O'Brien\\ 加工所");
    const QString stored = QStringLiteral("O`Brien/ 加工所");
    Field<QLineEdit>("name")->setText(name);
    Field<QLineEdit>("code")->setText(QStringLiteral("AB12"));   // three characters fit the column
    // Index 1 is stored as type 1, which makes the node's class (1 << 16) | 2 = 65538.
    Field<QComboBox>("class")->setCurrentIndex(1);                // 加工所
    ASSERT_TRUE(dialog->OnSave());
    EXPECT_FALSE(Field<QPushButton>("save")->isEnabled());
    // The code AB12 arrives as AB1, in the node row as well as in the plant row.
    EXPECT_EQ(db.Value("select concat(name,'|',class,'|',code) from domain where id='O1'"),
              stored + QStringLiteral("|%1|AB1").arg((1 << 16) | 2));
    // The phone was not touched and must come through the save unchanged.
    EXPECT_EQ(db.Value("select concat(name,'|',class,'|',code,'|',phone) from plant where id='O1'"),
              QStringLiteral("O`Brien/ 加工所|1|AB1|021-1"));
    EXPECT_EQ(dialog->FindItem("O1")->text(0), stored);
    QString found;
    module->GetName("O1", &found);
    EXPECT_EQ(found, stored);
    // The cache must hold the packed class, not the bare type the plant row has.
    int32_t packed = 0;
    module->GetClass("O1", &packed);
    EXPECT_EQ(packed, (1 << 16) | 2);
    QString path;
    module->GetPath("O1", &path);
    EXPECT_EQ(path, QStringLiteral("华东/上海/") + stored + "/");

    // Shown again and saved again: the name is not taken as changed.
    Select("O2");
    // Going away and back fills the fields from the stored row again, so the name compared next is
    // not simply what was typed.
    Select("O1");
    EXPECT_EQ(Field<QLineEdit>("name")->text(), stored);
    Field<QLineEdit>("phone")->setText(QStringLiteral("021-2"));
    ASSERT_TRUE(dialog->OnSave());
    // Only the phone was edited; a second conversion or a false change of the name would show
    // here.
    EXPECT_EQ(db.Value("select name from domain where id='O1'"), stored);
    EXPECT_EQ(db.Value("select concat(name,'|',phone) from plant where id='O1'"), QStringLiteral("O`Brien/ 加工所|021-2"));
    EXPECT_EQ(dialog->FindItem("O1")->text(0), stored);
}

// An organisation made after another was shown saves its own fields: the row
// read for the one shown before is not taken as the new one's.
TEST_F(DirectoryEditorTest, ANewOrganisationAfterAnotherShownSaves)
{
    Select("O1");
    // Selecting a region in between means the new organisation is made under R1, while O1 was the
    // last organisation shown.
    Select("R1");
    dialog->OnNewOrganisation();
    const QString name = QStringLiteral("西店");
    EndLabel(&name);
    const DOMAIN_ITEM *node = CDlg_Machinner::NodeOf(dialog->Tree()->currentItem());
    ASSERT_NE(node, nullptr);
    Field<QComboBox>("class")->setCurrentIndex(0);
    Field<QLineEdit>("phone")->setText(QStringLiteral("021-9"));
    boxes.clear();
    ASSERT_TRUE(dialog->OnSave()) << boxes.join('\n').toStdString();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(db.Value(QStringLiteral("select concat(name,'|',phone) from plant where id='%1'").arg(node->id)),
              QStringLiteral("西店|021-9"));
    // Had the save used the row read for O1, this phone would have been overwritten.
    EXPECT_EQ(db.Value("select phone from plant where id='O1'"), QStringLiteral("021-1"));
}

// Two desks on O1: the other desk's statement runs after this desk showed
// it, then this desk saves a new phone (and the name 新名 where asked).
TEST_F(DirectoryEditorTest, AnotherDesksChangeOfAnOrganisationIsTold)
{
    const QString changed = QString::fromUtf8(SystemText::kChangedElsewhere);
    struct Case {
        const char *elsewhere;
        bool rename;
        bool told;
        const char *stored;   // plant name|phone|contact, domain name
    };
    // A change elsewhere is told only if it touches what this desk writes. The phone collides,
    // while the contact does not and both changes survive. In the third case the node's name
    // collides, and the plant's new phone is undone with it, so 021-1 stays. In the last the row
    // to update is gone, and it must not be inserted again.
    const Case cases[] = {
        {"update plant set phone='021-9' where id='O1'", false, true, "浦东店|021-9||浦东店"},
        {"update plant set contact='王' where id='O1'", false, false, "浦东店|999|王|浦东店"},
        {"update domain set name='他的' where id='O1'", true, true, "浦东店|021-1||他的"},
        {"delete from plant where id='O1'", false, true, "浦东店"},
    };
    for (const Case &c : cases) {
        // Deleted before it is inserted, because an earlier case may have left a changed row; each
        // case starts from the same values.
        ASSERT_TRUE(db.Exec("delete from plant where id='O1'"));
        ASSERT_TRUE(db.Exec("insert into plant(id,name,class,phone) values('O1','浦东店',4,'021-1')"));
        ASSERT_TRUE(db.Exec("update domain set name='浦东店' where id='O1'"));
        // A new module brings an empty cache; the old one would keep the names of the case before.
        // The dialog goes first because it was built on that module.
        dialog.reset();
        module = std::make_unique<CCorvalleModule>(&CTestBus::BusSend, nullptr);
        dialog = std::make_unique<CDlg_Machinner>(*module);
        dialog->show();
        Select("O1");
        // Runs after the selection, so the dialog has read the old row but not yet saved.
        ASSERT_TRUE(db.Exec(QString::fromUtf8(c.elsewhere)));
        Field<QLineEdit>("phone")->setText(QStringLiteral("999"));
        if (c.rename)
            Field<QLineEdit>("name")->setText(QStringLiteral("新名"));
        boxes.clear();
        EXPECT_EQ(dialog->OnSave(), !c.told) << c.elsewhere;
        EXPECT_EQ(boxes, c.told ? QStringList{changed} : QStringList()) << c.elsewhere;
        // concat_ws leaves out null parts but keeps empty ones. An empty contact therefore shows
        // as two bars in a row, and a deleted plant row leaves just the domain name.
        EXPECT_EQ(db.Value("select concat_ws('|',(select concat_ws('|',name,phone,contact) from plant where id='O1'),"
                           "(select name from domain where id='O1'))"),
                  QString::fromUtf8(c.stored))
            << c.elsewhere;
        answer = QMessageBox::No;   // leaving with the refused edit
    }
}

// A name with ' and \\ is stored alike when a node is made and when it is
// renamed in the tree; a rename of a node renamed elsewhere is told.
TEST_F(DirectoryEditorTest, ANameHasOneStoredFormMadeOrRenamed)
{
    const QString typed = QStringLiteral("O'Neil\\口腔");
    const QString stored = QStringLiteral("O`Neil/口腔");
    // The values are id, parent, name, class, attribute and code. The id is left empty for
    // InsertNode to fill, and the empty parent makes this a top-level node.
    DOMAIN_ITEM draft{QString(), QString(), typed, 1, 0, QString()};
    ASSERT_EQ(DirectoryStore::InsertNode(&CTestBus::BusSend, draft), DirectoryStore::Result::Done);
    EXPECT_EQ(draft.name, stored);
    EXPECT_EQ(db.Value(QStringLiteral("select name from domain where id='%1'").arg(draft.id)), stored);
    EXPECT_EQ(DirectoryStore::Rename(&CTestBus::BusSend, "R1", QStringLiteral("华东"), typed), DirectoryStore::Result::Done);
    EXPECT_EQ(db.Value("select name from domain where id='R1'"), stored);
    // R1 no longer holds 华东 after the rename above, so the condition on the old name finds no row.
    EXPECT_EQ(DirectoryStore::Rename(&CTestBus::BusSend, "R1", QStringLiteral("华东"), QStringLiteral("华北")),
              DirectoryStore::Result::ChangedElsewhere);
    // Passing the name as stored, not as typed, makes the condition hold again.
    EXPECT_EQ(DirectoryStore::Rename(&CTestBus::BusSend, "R1", stored, QStringLiteral("华北")), DirectoryStore::Result::Done);
    EXPECT_EQ(db.Value("select name from domain where id='R1'"), QStringLiteral("华北"));
}

// The plant and domain rows change together or not at all.
TEST_F(DirectoryEditorTest, SaveAndDeleteOfAnOrganisationAreAllOrNothing)
{
    const QString failed = QStringLiteral("此次操作不成功！请检查数据库服务器工作是否正常，以及网络连接情况是否正常！");
    // The plant row is deleted first and this trigger then refuses the node's delete, so the first
    // statement has to be undone.
    ASSERT_TRUE(db.Exec("create trigger keep_domain before delete on domain for each row signal sqlstate '45000'"));
    // Refuses only a changed name, so that a save which leaves the name alone still passes below.
    ASSERT_TRUE(db.Exec("create trigger fixed_name before update on domain for each row "
                        "begin if NEW.name<>OLD.name then signal sqlstate '45000'; end if; end"));
    Select("O1");
    Field<QLineEdit>("name")->setText(QStringLiteral("新名"));
    Field<QLineEdit>("phone")->setText(QStringLiteral("999"));
    boxes.clear();
    EXPECT_FALSE(dialog->OnSave());
    EXPECT_EQ(boxes, QStringList{failed});
    // The edit is still pending after the failure, so the user can save again.
    EXPECT_TRUE(Field<QPushButton>("save")->isEnabled());
    // The plant row is written before the node is refused; finding the old phone here shows that
    // the write was taken back.
    EXPECT_EQ(db.Value("select concat(name,'|',phone) from plant where id='O1'"), QStringLiteral("浦东店|021-1"));
    EXPECT_EQ(db.Value("select name from domain where id='O1'"), QStringLiteral("浦东店"));
    EXPECT_EQ(dialog->FindItem("O1")->text(0), QStringLiteral("浦东店"));

    // With the old name back the trigger has nothing to refuse, and the phone 999 typed above is
    // stored.
    Field<QLineEdit>("name")->setText(QStringLiteral("浦东店"));
    ASSERT_TRUE(dialog->OnSave());
    boxes.clear();
    dialog->OnDelete();
    // The question comes first and is answered with Yes, then the failure is reported.
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("的确要删除：“浦东店”吗？"), failed}));
    EXPECT_EQ(db.Value("select count(*) from plant where id='O1'"), QStringLiteral("1"));
    EXPECT_EQ(db.Value("select count(*) from domain where id='O1'"), QStringLiteral("1"));
    // The cache and the tree may drop the node only after the database did.
    EXPECT_NE(module->GetDomainList().Find("O1"), nullptr);
    EXPECT_NE(dialog->FindItem("O1"), nullptr);
}

TEST_F(DirectoryEditorTest, PasteRefusesLoopsAndRegionsUnderOrganisations)
{
    struct Case {
        const char *cut;
        const char *target;   // "" = 全部
        QString box;          // empty: moved
        QString parent;       // stored parent of the cut node afterwards
    };
    // The cases build on each other. R1 is refused on itself and on O1, two levels below it. R2 is
    // refused on O2 and then moved to the top, still holding O1. Last, O1 leaves R2 for O2.
    const QList<Case> cases = {
        {"R1", "R1", kFailedPaste, ""},
        {"R1", "O1", kFailedPaste, ""},
        {"R2", "O2", kRegionUnderOrganisation, "R1"},
        {"R2", "", "", ""},
        {"O1", "O2", "", "O2"},
    };
    for (const Case &c : cases) {
        Select(c.cut);
        // Cuts afresh for each case, so the outcome does not depend on what a refused paste leaves
        // behind.
        dialog->OnCut();
        Select(c.target);
        boxes.clear();
        dialog->OnPaste();
        // No boxes join to an empty text, which equals the empty box of a case that moves.
        EXPECT_EQ(boxes.join(""), c.box) << c.cut << " onto " << c.target;
        EXPECT_EQ(ParentOf(c.cut), c.parent) << c.cut << " onto " << c.target;
        // The cached parent must agree with the stored one after refusals as well as after moves.
        EXPECT_EQ(module->GetDomainList().Find(c.cut)->parent, c.parent);
    }
    // The moved region took nothing along after O1 left, but sits at the top now.
    EXPECT_EQ(dialog->FindItem("R2")->parent(), dialog->TopItem());
    EXPECT_EQ(dialog->FindItem("O1")->parent(), dialog->FindItem("O2"));
}

TEST_F(DirectoryEditorTest, MovedRegionKeepsItsSubtreeAndMenusFollowTheNode)
{
    Select("R2");
    dialog->OnCut();
    Select("");
    // The menu is built but not opened, so its entries can be read without an event loop; the test
    // owns and deletes it.
    std::unique_ptr<QMenu> top(dialog->NewContextMenu(dialog->TopItem()));
    QStringList entries;
    for (QAction *action : top->actions())
        entries << action->text() + (action->isEnabled() ? "" : "-");
    // A trailing minus would mark a disabled entry; 粘贴 has none because R2 has been cut.
    EXPECT_EQ(entries, QStringList({"新建地区", "新建机构/单位", "粘贴"}));
    dialog->OnPaste();
    QTreeWidgetItem *moved = dialog->FindItem("R2");
    EXPECT_EQ(moved->parent(), dialog->TopItem());
    ASSERT_EQ(moved->childCount(), 1);
    // The child is the same item that FindItem gives, so the subtree moved along and was not
    // duplicated.
    EXPECT_EQ(moved->child(0), dialog->FindItem("O1"));
    EXPECT_EQ(dialog->Tree()->currentItem(), moved);

    // An organisation's menu: hidden is checked once toggled, and stored.
    Select("O2");
    dialog->OnToggleHidden();
    std::unique_ptr<QMenu> menu(dialog->NewContextMenu(dialog->FindItem("O2")));
    entries.clear();
    // Here a plus marks a checked entry and a minus a disabled one.
    for (QAction *action : menu->actions())
        entries << action->text() + (action->isChecked() ? "+" : "") + (action->isEnabled() ? "" : "-");
    EXPECT_EQ(entries, QStringList({"新建机构/单位", "设置为隐藏+", "删除", "修改", "剪切", "粘贴-"}));
    EXPECT_EQ(db.Value("select attribute from domain where id='O2'"), QStringLiteral("1"));
}

TEST_F(DirectoryEditorTest, LeavingWithNoDiscardsAndDeleteRemovesRowsAndNode)
{
    Select("O1");
    Field<QLineEdit>("phone")->setText(QStringLiteral("999"));
    answer = QMessageBox::No;
    // Changing the selection leaves the edited organisation, which brings up the question answered
    // with No.
    Select("O2");
    EXPECT_EQ(boxes, QStringList{kModified});
    EXPECT_EQ(db.Value("select phone from plant where id='O1'"), QStringLiteral("021-1"));
    Select("O1");
    // Selecting O1 again must show the stored phone, not the discarded 999.
    EXPECT_EQ(Field<QLineEdit>("phone")->text(), QStringLiteral("021-1"));

    // A parent is refused; a leaf goes from both tables, the cache and the tree.
    answer = QMessageBox::Yes;
    Select("R2");
    boxes.clear();
    dialog->OnDelete();
    // The refusal is the only box: a node with children is turned down before the delete question
    // is asked.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("该条目存在子项，不能被删除！")});
    Select("O1");
    boxes.clear();
    dialog->OnDelete();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("的确要删除：“浦东店”吗？")});
    EXPECT_EQ(db.Value("select count(*) from domain where id='O1'"), QStringLiteral("0"));
    EXPECT_EQ(db.Value("select count(*) from plant where id='O1'"), QStringLiteral("0"));
    EXPECT_EQ(module->GetDomainList().Find("O1"), nullptr);
    EXPECT_EQ(dialog->FindItem("O1"), nullptr);

    // Leaving with Yes saves first.
    Select("O2");
    Field<QLineEdit>("phone")->setText(QStringLiteral("0755"));
    // Closing the dialog counts as leaving; answer is Yes again from above, so the phone is saved.
    dialog->reject();
    EXPECT_EQ(db.Value("select phone from plant where id='O2'"), QStringLiteral("0755"));
}

// Another desk holds the organisation's rows: each change waits with the
// window painted and the saving notice shown, is told busy and leaves rows,
// cache and tree as they were; the same change once the lock is gone stores.
TEST_F(DirectoryEditorTest, ALockedOrganisationIsToldBusyThenStored)
{
    const QString name = QStringLiteral("浦西店");
    // An inner join, so once the organisation is deleted there is no row, and the expected text of
    // the delete case is empty.
    const QString row = QStringLiteral("select concat(d.name,'|',d.attribute,'|',p.phone) from domain d "
                                       "join plant p on p.id=d.id where d.id='O1'");
    // The cases run in order on one organisation, and each expected row includes the changes
    // stored before it: the name 浦西店 from the first is still there in the third.
    const struct {
        const char *label;
        std::function<void()> change;
        const char *stored;
    } cases[] = {
        {"rename", [&] { dialog->OnRename(); EndLabel(&name); }, "浦西店|0|021-1"},
        {"fields", [&] { Field<QLineEdit>("phone")->setText(QStringLiteral("021-9")); dialog->OnSave(); }, "浦西店|0|021-9"},
        {"hide", [&] { dialog->OnToggleHidden(); }, "浦西店|1|021-9"},
        {"delete", [&] { dialog->OnDelete(); }, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        Select("O1");
        // Taken before the locks, as the state that the refused change must leave behind.
        const QString before = db.Value(row);
        const QString shown = dialog->FindItem("O1")->text(0);
        // The test's own connection keeps both rows locked until the ROLLBACK, so the dialog's
        // statements on them have to wait.
        ASSERT_TRUE(db.Exec("START TRANSACTION"));
        ASSERT_TRUE(db.Exec("select id from domain where id='O1' for update"));
        ASSERT_TRUE(db.Exec("select id from plant where id='O1' for update"));
        bool noticeSeen = false;
        boxes.clear();
        {
            // Must exist before the change starts, because the change does not return to the test
            // while it waits.
            CLockWaitEnder ender(db);
            c.change();
            EXPECT_GE(ender.Ended(), 1);
            EXPECT_GE(ender.Ticks(), 8) << "the interface thread ran during the change";
            // Copied out because the ender is gone at the closing brace, while the check comes
            // after the rollback.
            noticeSeen = ender.NoticeSeen();
        }
        // Releases the locks before the checks, so an expectation that fails cannot leave them
        // behind.
        ASSERT_TRUE(db.Exec("ROLLBACK"));
        EXPECT_TRUE(noticeSeen);
        ASSERT_FALSE(boxes.isEmpty());
        // Only the last box is compared, since the delete case asks its question first.
        EXPECT_EQ(boxes.last(), QString::fromUtf8(SystemText::kDatabaseBusy));
        EXPECT_EQ(db.Value(row), before);
        ASSERT_NE(dialog->FindItem("O1"), nullptr);
        EXPECT_EQ(dialog->FindItem("O1")->text(0), shown);
        ASSERT_NE(module->GetDomainList().Find("O1"), nullptr);
        EXPECT_EQ(module->GetDomainList().Find("O1")->name, shown);

        boxes.clear();
        // The same change again, now without the lock. For the toggle this also shows that the
        // refused attempt did not flip the state: otherwise the second one would store 0 instead
        // of 1.
        c.change();
        EXPECT_EQ(db.Value(row), QString::fromUtf8(c.stored)) << boxes.join('\n').toStdString();
    }
    EXPECT_EQ(dialog->FindItem("O1"), nullptr);
}

// Another window asks for a new stock supplier: the editor opens over it
// with the new entry's label open; named and saved, the supplier is cached
// and its id handed back; named and left unsaved, nothing comes back.
TEST_F(DirectoryEditorTest, ANewSupplierAskedForOverAnotherWindow)
{
    // Answers every rights check with 1, so that rights do not stand in the way of the request.
    bus.AddHandler(PM_RIGHT_CHECK, [](intptr_t, intptr_t b) { *BusArgB<PM_RIGHT_CHECK>(b) = 1; });
    QWidget parent;
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save);
        const QString name = save ? QStringLiteral("康华医疗") : QStringLiteral("未存供应商");
        QStringList seen;
        int ticks = 0;
        QTimer user;
        // The request below does not return while the modal editor is open, so the user's part has
        // to run from a timer inside the editor's event loop.
        user.callOnTimeout([&] {
            // The module's own copy of the class: found by name, not by cast.
            auto *editor = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!editor || !editor->inherits("CDlg_Machinner"))
                return;
            // With a tick every 10 ms this gives up after about three seconds.
            if (++ticks > 300) {   // never named: closed, so the test fails instead of hanging
                user.stop();
                editor->reject();
                return;
            }
            for (QLineEdit *label : editor->findChild<QTreeWidget *>(QStringLiteral("tree"))->viewport()->findChildren<QLineEdit *>()) {
                if (!label->isVisible())
                    continue;
                label->setText(name);
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(label, &enter);
                // Returns after Enter, as the label is stored only after the editor closes; a
                // later tick goes on from there.
                return;
            }
            // The name field takes the new name once the label is stored, which makes it the sign
            // that the organisation is ready.
            if (editor->findChild<QLineEdit *>(QStringLiteral("name"))->text() != name)
                return;   // the label not open yet
            // Stopped before the save and the close, so that no further tick can repeat these
            // steps.
            user.stop();
            seen << editor->parentWidget()->objectName() << name
                 << editor->findChild<QComboBox *>(QStringLiteral("class"))->currentText();
            if (save)
                editor->findChild<QPushButton *>(QStringLiteral("save"))->click();
            // In the round without a save the question on leaving has to be answered with No, or
            // the supplier would be stored after all.
            answer = QMessageBox::No;
            editor->reject();
        });
        user.start(10);
        parent.setObjectName(QStringLiteral("stock-in"));
        // A value that must be replaced in both rounds: by the new id, or by an empty text when
        // nothing was saved.
        QString id = QStringLiteral("stale");
        BusSend<PM_ORG_NEW_SUPPLIER>(&CTestBus::BusSend, &parent, &id);
        // The class is already chosen when the label has been named: the request presets 库存供应商.
        EXPECT_EQ(seen, (QStringList{"stock-in", name, "库存供应商"}));
        // A left join, because an organisation left unsaved has a node row but no plant row;
        // ifnull keeps the missing class from turning the whole text into null.
        const QString stored = db.Value(QStringLiteral("select concat(d.parent,'|',d.class,'|',ifnull(p.class,'')) from domain d "
                                                       "left join plant p on p.id=d.id where d.name='%1'")
                                            .arg(name));
        if (save) {
            EXPECT_EQ(id.size(), 32);
            // The saved supplier has type 3, packed as (3 << 16) | 2 = 196610 in the node and bare
            // in the plant row; the empty parent puts it at the top level.
            EXPECT_EQ(stored, QStringLiteral("|%1|3").arg((3 << 16) | 2));
            EXPECT_EQ(Class(id.toUtf8().constData()), (3 << 16) | 2);
        } else {
            EXPECT_EQ(id, QString());
            // The node row made when the label was named stays, with class 2 and no type.
            EXPECT_EQ(stored, QStringLiteral("|2|"));
        }
    }
}

TEST_F(DirectoryEditorTest, Screenshot)
{
    Select("O1");
    // Expanded so that the picture shows the nested nodes too.
    dialog->Tree()->expandAll();
    const QString path = QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("directory-editor.png");
    // save returns false when the file cannot be written, and the test then fails.
    ASSERT_TRUE(dialog->grab().save(path));
}
