// The category list: line numbers over headers and items of open
// categories, item indices within a category, folding, the item values,
// and (offscreen) the notices of a user's selection and double click.
#include "ashgrove.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Gives each test a fresh list of two open categories with three items and one. The list is a
// child of parent, which deletes it, so no teardown is needed.
class CategoryList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list = new CAshgrove(&parent);
        list->SubclassDlgItem(1059, &parent);
        list->AddCategory("主诉");
        list->AddCategory("病史");
        list->AddCategoryItem("主诉", "牙痛", -1, 2);
        list->AddCategoryItem("主诉", "出血", -1, 2);
        // Position 0 pushes the two earlier items down, so "牙痛" ends at index 1 and "出血" at index
        // 2.
        list->AddCategoryItem("主诉", "松动", 0, 2); // before the first
        list->AddCategoryItem("病史", "高血压", -1, 2);
        // Records each notice, so a test can check both which codes came and that none did.
        QObject::connect(list, &CAshgrove::notify, [this](int id, int code) {
            EXPECT_EQ(id, 1059);
            codes.push_back(code);
        });
    }

    // "H:主诉 松动 牙痛 出血 H:病史 高血压"
    QString Lines() const
    {
        // Reads the widget's texts but asks IsCategory for the "H:" mark, so a widget out of step
        // with the stored categories shows up in the string.
        QStringList lines;
        for (int line = 0; line < list->GetCount(); ++line)
            lines << (list->IsCategory(line) ? "H:" + list->item(line)->text() : list->item(line)->text());
        return lines.join(' ');
    }

    QWidget parent;
    CAshgrove *list = nullptr;
    std::vector<int> codes;
};

TEST_F(CategoryList, LinesAndIndices)
{
    EXPECT_EQ(Lines(), "H:主诉 松动 牙痛 出血 H:病史 高血压");
    EXPECT_EQ(list->GetCategoryCount(), 2);
    EXPECT_EQ(list->GetCategoryItemCount("主诉"), 3);
    EXPECT_EQ(list->GetCategoryItemIndex(3), 2);
    EXPECT_EQ(list->GetCategoryItemIndex(0), -1);
    EXPECT_EQ(list->GetCategoryItemIndex(-1), -1);
    EXPECT_EQ(list->GetCategoryName(5, true), "病史");
    EXPECT_EQ(list->GetCategoryName(1, false), "病史");
    EXPECT_EQ(list->GetCategoryName(-1, true), QString());
    EXPECT_EQ(list->GetCategoryName(9, false), QString());
    EXPECT_TRUE(list->IsCategory(4));
    EXPECT_FALSE(list->IsCategory(99));
    EXPECT_EQ(list->GetCategoryItemName("主诉", 1), "牙痛");
    EXPECT_EQ(list->FindCategoryItem("主诉", -1, "出血"), 2);
    // Starting after index 2 leaves nothing to search, although the item at 2 itself matches.
    EXPECT_EQ(list->FindCategoryItem("主诉", 2, "出血"), -1);
    EXPECT_EQ(list->AddCategory("主诉"), 0) << "a caption is one category";
}

TEST_F(CategoryList, ValuesFollowTheirItems)
{
    list->SetCategoryItemData("主诉", 1, 111);
    list->SetCategoryItemData("主诉", 2, 222);
    // Removing index 1 moves the last item from 2 to 1, and its value 222 must move with it.
    EXPECT_TRUE(list->DeleteCategoryItem("主诉", 1));
    EXPECT_EQ(list->GetCategoryItemData("主诉", 1), 222);
    EXPECT_EQ(list->GetCategoryItemData("主诉", 5), 0);
    EXPECT_FALSE(list->DeleteCategoryItem("无", 0));
    EXPECT_EQ(Lines(), "H:主诉 松动 出血 H:病史 高血压");
    EXPECT_EQ(list->AddCategoryItem("未登记", "x"), 0) << "a missing caption gets a category";
    EXPECT_EQ(list->GetCategoryCount(), 3);
}

TEST_F(CategoryList, FoldingChangesLineNumbers)
{
    list->SetCategoryState("主诉", false);
    EXPECT_EQ(Lines(), "H:主诉 H:病史 高血压");
    EXPECT_EQ(list->GetCategoryName(2, true), "病史");
    EXPECT_EQ(list->GetCategoryItemIndex(2), 0);
    list->AddCategoryItem("主诉", "新", -1);
    EXPECT_EQ(list->GetCount(), 3) << "items of a closed category take no line";
    EXPECT_TRUE(list->SetCurSel("主诉", 3));
    EXPECT_EQ(Lines(), "H:主诉 松动 牙痛 出血 新 H:病史 高血压");
    EXPECT_EQ(list->GetCurSel(), 4);
    EXPECT_TRUE(codes.empty()) << "selection from code sends nothing";
    list->ResetContent();
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetCurSel(), -1);
}

TEST_F(CategoryList, UserSelectionAndDoubleClickNotify)
{
    parent.resize(200, 300);
    list->resize(200, 300);
    parent.show();
    // The window must be on screen before item rectangles and simulated clicks can be relied on;
    // ASSERT ends the test here if it is not.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    const QPoint item = list->visualItemRect(list->item(2)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item);
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_EQ(codes, (std::vector<int>{CAshgrove::SelChangeCode}));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, item);
    // Only the last code is compared, so notices from the presses within the double click do not
    // matter.
    EXPECT_EQ(codes.back(), CAshgrove::DblClkCode);

    codes.clear();
    const QPoint header = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, header);
    EXPECT_FALSE(list->GetCategoryState("主诉")) << "a click on a header folds it";
    EXPECT_EQ(Lines(), "H:主诉 H:病史 高血压");
}

} // namespace
