// The tree combo: items by path, selection by path, ticks that spread down
// and up, the walk over ticked items, and (offscreen) the notices a user's
// tick (35059) and pick (9) send, while calls from code send none.
#include "nettleby.h"

#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// parent owns the combo and, living in the fixture, deletes it after each test. Notices collect in
// codes in the order they are sent.
class TreeCombo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent.resize(300, 100);
        combo = new Nettleby(&parent);
        combo->SubclassDlgItem(2001, &parent);
        QObject::connect(combo, &Nettleby::notify, [this](int id, int code) {
            EXPECT_EQ(id, 2001);
            codes.push_back(code);
        });
    }

    // "全部" with two departments, one with two doctors below it.
    void FillChecked()
    {
        // Comes before the items so that they are made with check boxes.
        combo->SetHasCheckboxes(true);
        root = combo->AddString("全部/");
        inner = combo->AddString("全部/内科");
        doctorA = combo->AddString("全部/内科/张医生/");
        doctorB = combo->AddString("全部/内科/李医生");
        outer = combo->AddString("全部/外科");
        combo->SetItemData(outer, 42);
    }

    QWidget parent;
    Nettleby *combo = nullptr;
    std::vector<int> codes;
    QStandardItem *root = nullptr;
    QStandardItem *inner = nullptr;
    QStandardItem *doctorA = nullptr;
    QStandardItem *doctorB = nullptr;
    QStandardItem *outer = nullptr;
};

TEST_F(TreeCombo, PathsFindOrMakeEachLevel)
{
    FillChecked();
    EXPECT_EQ(combo->AddString("全部"), root) << "an existing path gives its item";
    EXPECT_EQ(inner->parent(), root);
    EXPECT_EQ(doctorA->parent(), inner);
    // Makes two levels in one call; the new branch lands after 外科, as the walk below shows.
    EXPECT_EQ(combo->AddString("全部/新/更新")->parent()->text(), "新");
    // Only separators leave no part, so there is no item to give.
    EXPECT_EQ(combo->AddString("///"), nullptr);
    EXPECT_EQ(combo->GetItemData(outer), 42);
    EXPECT_EQ(combo->GetItemData(nullptr), 0);

    QStringList order;
    for (QStandardItem *item = combo->GetNextItem(nullptr); item; item = combo->GetNextItem(item))
        order << item->text();
    EXPECT_EQ(order.join(','), "全部,内科,张医生,李医生,外科,新,更新");
}

TEST_F(TreeCombo, SelectStringByPathAndRootString)
{
    FillChecked();
    EXPECT_EQ(combo->SelectString("全部/内科/李医生/"), doctorB);
    EXPECT_EQ(combo->GetSelectedItem(), doctorB);
    EXPECT_EQ(combo->currentText(), "李医生");
    EXPECT_EQ(combo->SelectString("全部/儿科/"), nullptr);
    EXPECT_EQ(combo->GetSelectedItem(), doctorB) << "a missing path changes nothing";
    EXPECT_EQ(combo->SelectString(Nettleby::RootString), root);
    // With a start, the path is read from its children, so the doctor's name alone is enough.
    EXPECT_EQ(combo->SelectString("李医生", inner), doctorB);
    EXPECT_TRUE(codes.empty());
}

TEST_F(TreeCombo, TicksSpreadDownAndUp)
{
    FillChecked();
    // Ticks both doctors with their department. Of root's two children one is then ticked, which
    // makes root partly ticked.
    combo->SetCheck(inner);
    EXPECT_TRUE(combo->IsItemChecked(doctorA));
    EXPECT_TRUE(combo->IsItemChecked(doctorB));
    EXPECT_FALSE(combo->IsItemChecked(root)) << "outer is not ticked yet";
    EXPECT_EQ(root->checkState(), Qt::PartiallyChecked);
    // Two of two are now ticked, so root is as well, and the text names only this highest item.
    combo->SetCheck(outer);
    EXPECT_TRUE(combo->IsItemChecked(root));
    EXPECT_EQ(combo->currentText(), "全部");
    // inner now has one of two ticked and becomes partly ticked; the walk passes it by and still
    // finds the doctor below it.
    combo->SetCheck(doctorA, false);
    EXPECT_FALSE(combo->IsItemChecked(inner));
    EXPECT_FALSE(combo->IsItemChecked(root));

    QStringList ticked;
    for (QStandardItem *item = combo->GetFirstCheckedItem(); item; item = combo->GetNextCheckedItem(item))
        ticked << item->text();
    EXPECT_EQ(ticked.join(','), "李医生,外科");
    EXPECT_EQ(combo->currentText(), "李医生,外科");
    EXPECT_TRUE(codes.empty()) << "ticks made by code send no notice";
    // Deletes the items, so root, inner and the others must not be used from here on.
    combo->ResetContent();
    EXPECT_EQ(combo->GetFirstCheckedItem(), nullptr);
}

TEST_F(TreeCombo, UserTickSendsCheckNoticeAndPickSendsNine)
{
    FillChecked();
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    // outer must be in an open branch, or visualRect would be empty and the click would have no
    // target.
    combo->ExpandBranch(root);
    combo->showPopup();
    NettlebyDropList *tree = combo->GetTree();
    ASSERT_TRUE(tree->isVisible());

    // A click on the tick box of 外科.
    QStyleOptionViewItem option;
    // The same option as in OnCheckIndicator, so the centre of this box is inside the one tested
    // there.
    option.initFrom(tree);
    option.rect = tree->visualRect(outer->index());
    option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = outer->text();
    const QRect box = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_TRUE(combo->IsItemChecked(outer));
    // Exactly one notice, though root's state changes too: m_quiet holds back the changes that
    // follow the tick.
    EXPECT_EQ(codes, (std::vector<int>{Nettleby::ChecksChangedCode}));
    EXPECT_TRUE(tree->isVisible()) << "ticking keeps the tree open";

    // Changing an item's data is no tick.
    combo->SetItemData(inner, 7);
    EXPECT_EQ(codes.size(), 1u);

    // A click on the text of 内科 picks it.
    const QRect text = tree->visualRect(inner->index());
    // Near the right end of the row, well away from the check box, so the release counts as a
    // pick.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(text.right() - 4, text.center().y()));
    EXPECT_EQ(codes.back(), Nettleby::PickedCode);
    EXPECT_EQ(combo->GetSelectedItem(), inner);
    EXPECT_FALSE(tree->isVisible());
}

} // namespace
