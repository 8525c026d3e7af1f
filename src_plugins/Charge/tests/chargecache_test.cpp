// The charge caches against the database: the category tree and its walks,
// the packages, the user's item rights and the price list of a branch.
#include "chargefixture.h"

#include "chargecache.h"
#include "standardcache.h"
#include "testcapture.h"

namespace {

QStringList Ids(const QList<CCategoryRecord *> &categories)
{
    QStringList ids;
    for (CCategoryRecord *category : categories)
        ids << category->GetId();
    return ids;
}

} // namespace

TEST_F(ChargeDatabaseTest, CategoryTreeWalks)
{
    UpgradeAll();
    // A > B > C, A's children coded 3 and 7, a loop L and a finance category F.
    ASSERT_TRUE(db.Exec("INSERT INTO category(id,name,code,type,parent) VALUES('A','甲',1,0,''),('B','乙',3,0,'A'),"
                        "('C','丙',4,0,'B'),('B2','乙2',7,0,'A'),('L','环',9,0,'L'),('F','财',10,-1,'')"));
    CChargeCache cache(&CTestBus::BusSend);
    EXPECT_TRUE(cache.GetCategories(false).isEmpty());   // not loaded without asking
    EXPECT_EQ(cache.GetTopCategoryId("C"), QStringLiteral("A"));
    EXPECT_EQ(cache.GetTopCategoryId("A"), QStringLiteral("A"));
    EXPECT_EQ(cache.GetTopCategoryId("nope"), QStringLiteral("0"));
    EXPECT_EQ(cache.GetCategoryPath("C"), QStringLiteral("甲/乙/丙"));
    EXPECT_EQ(cache.GetCategoryPath("nope"), QString());
    EXPECT_TRUE(cache.IsCategoryUnder("C", "A"));
    EXPECT_TRUE(cache.IsCategoryUnder("C", "C"));
    EXPECT_FALSE(cache.IsCategoryUnder("A", "C"));
    EXPECT_FALSE(cache.IsCategoryUnder("B2", "B"));
    EXPECT_EQ(cache.GetMaxChildCode("A"), 7);
    EXPECT_EQ(cache.GetMinChildCode("A"), 3);
    EXPECT_EQ(cache.GetMaxChildCode("C"), 4);   // no children: its own code
    EXPECT_EQ(cache.GetMaxChildCode("nope"), 0);
    EXPECT_EQ(cache.GetNextCategoryCode(), 11);
    EXPECT_EQ(cache.GetParentCategoryById("C")->GetId(), QStringLiteral("B"));

    // A category that is its own parent is reported each time a walk reaches it.
    CTestCapture capture;
    EXPECT_EQ(cache.GetCategoryPath("L"), QStringLiteral("环"));
    EXPECT_EQ(cache.GetTopCategoryId("L"), QStringLiteral("L"));
    ASSERT_EQ(capture.Boxes().size(), 2);
    EXPECT_EQ(capture.Boxes().front().text, QStringLiteral("收费分类数据数据异常:环"));

    // C moved under A with code 5 lands right before A's child coded 7.
    CCategoryRecord *c = cache.FindCategory("C");
    c->SetParent("A");
    c->SetCode(5);
    cache.ResortCategory(c);
    EXPECT_EQ(Ids(cache.GetCategories(false)), QStringList({"A", "B", "C", "B2", "L", "F"}));
}

TEST_F(ChargeDatabaseTest, PackagesLoadOnceInCodeOrder)
{
    CChargeCache cache(&CTestBus::BusSend);
    EXPECT_TRUE(cache.GetPackages(true).isEmpty());   // no table yet: tried again later
    UpgradeAll();
    ASSERT_TRUE(db.Exec("INSERT INTO charge_package(id,name,detail,code) VALUES('p2','b','s1,2;s2,1;',2),"
                        "('p1','a','s1;',1)"));
    ASSERT_EQ(cache.GetPackages(true).size(), 2);
    EXPECT_EQ(cache.GetPackages(true).front()->GetDetail(), QStringLiteral("s1;"));
    EXPECT_EQ(cache.GetNextPackageCode(), 3);
    ASSERT_TRUE(db.Exec("INSERT INTO charge_package(id,name,code) VALUES('p3','c',3)"));
    EXPECT_EQ(cache.GetPackages(true).size(), 2);   // loaded once
}

// Rows another workstation wrote are seen at the next reload: the item
// rights at login, the price list when another branch is asked for.
TEST_F(ChargeDatabaseTest, ReloadsSeeOtherWorkstationsRows)
{
    UpgradeAll();
    ASSERT_TRUE(db.Exec("INSERT INTO standard(id,name,code,bStop,section) VALUES('s1','洁治',2,0,''),"
                        "('s2','拔牙',1,0,''),('s3','停用',3,1,''),('s4','分店',1,0,'b2')"));
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO std_right(id,worker,standard,vaildpos) VALUES"
                                       "('r1','%1','s1','*11*12'),('r3','%1','s3','*21'),('rx','other','s2','')")
                            .arg(userId)));
    CChargeCache cache(&CTestBus::BusSend);
    CStandardCache standards(&CTestBus::BusSend);
    cache.GetStdRights(true);
    EXPECT_TRUE(cache.HasStdRight("s1"));
    EXPECT_FALSE(cache.HasStdRight("s3"));   // stopped standard
    EXPECT_FALSE(cache.HasStdRight("s2"));   // someone else's right
    EXPECT_EQ(cache.GetStdRightTeeth("s1"), QStringLiteral("*11*12"));
    EXPECT_EQ(cache.GetStdRightTeeth("s2"), QString());

    QStringList ids;
    for (CStandardRecord *standard : standards.GetStandards())
        ids << standard->GetId();
    EXPECT_EQ(ids, QStringList({"s2", "s1"}));
    EXPECT_EQ(standards.GetNextStandardCode(), 3);

    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO std_right(id,worker,standard) VALUES('r2','%1','s2')").arg(userId)));
    ASSERT_TRUE(db.Exec("INSERT INTO standard(id,name,code,bStop,section) VALUES('s5','新',5,0,'')"));
    EXPECT_FALSE(cache.HasStdRight("s2"));
    cache.GetStdRights(true);   // the next login
    EXPECT_TRUE(cache.HasStdRight("s2"));

    // Same branch again: the cached list; another branch: a reload.
    EXPECT_EQ(standards.GetStandards(QString()).size(), 2);
    EXPECT_EQ(standards.FindStandard("s5"), nullptr);
    ASSERT_EQ(standards.GetStandards(QStringLiteral("b2")).size(), 1);
    EXPECT_EQ(standards.GetStandards(QStringLiteral("b2")).front()->GetId(), QStringLiteral("s4"));
    EXPECT_NE(standards.FindStandard("s5"), nullptr);   // back to the local branch, reloaded
    EXPECT_EQ(standards.GetStandards().size(), 3);
}
