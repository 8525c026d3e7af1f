// The charge module's answers to other modules, asked over the bus of the
// built module against the fixture server.
#include "chargefixture.h"

#include <QStringList>

namespace {

// Each test sends a message to the built module and reads the reply through the pointer it passed.
// Reply variables often start with a value that the right answer would change, so that a message
// nobody handles fails the test.
class ChargeServicesTest : public ChargeTablesTest {
protected:
    // The order of the list is kept, so comparisons with the result check the sequence as well as
    // the names.
    static QStringList Names(const ID_NAME_LIST &list)
    {
        QStringList names;
        for (const ID_NAME_REF &entry : list)
            names << entry.name;
        return names;
    }
};

TEST_F(ChargeServicesTest, PriceLevelsFollowTheParameterBits)
{
    params["ChargeMName2"] = "会员价";
    params["ChargeMName3"] = "VIP价";
    params["ChargeMName4"] = "员工价";
    struct Case {
        const char *mutil;
        QStringList levels;
    };
    // A level's number is the value of its bit: 5 is 4 + 1, so levels 1 and 4 are on and level 2,
    // VIP价, is off. Level 0 is listed in each case, and an empty parameter works like 0.
    const Case cases[] = {{"5", {"0 普通", "1 会员价", "4 员工价"}}, {"0", {"0 普通"}}, {"", {"0 普通"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mutil);
        params["ChargeMutil"] = c.mutil;
        PRICE_LEVEL_LIST levels;
        bus.Send(PM_CHARGE_LIST_PRICE_LEVELS, 0, reinterpret_cast<intptr_t>(&levels));
        QStringList shown;
        for (const PRICE_LEVEL &level : levels)
            shown << QStringLiteral("%1 %2").arg(level.level).arg(level.name);
        EXPECT_EQ(shown, c.levels);
        bool on = true;
        bus.Send(PM_CHARGE_HAS_PRICE_LEVELS, 0, reinterpret_cast<intptr_t>(&on));
        EXPECT_EQ(on, QString::fromUtf8(c.mutil).toInt() != 0);
    }
    QString name = "unchanged";
    // Level 3 is no single bit and has no name, so the text passed in must stay as it was. Level 4
    // is answered from ChargeMName4.
    int32_t level = 3;
    bus.Send(PM_CHARGE_GET_PRICE_LEVEL_NAME, reinterpret_cast<intptr_t>(&level), reinterpret_cast<intptr_t>(&name));
    EXPECT_EQ(name, "unchanged");
    level = 4;
    bus.Send(PM_CHARGE_GET_PRICE_LEVEL_NAME, reinterpret_cast<intptr_t>(&level), reinterpret_cast<intptr_t>(&name));
    EXPECT_EQ(name, "员工价");
}

TEST_F(ChargeServicesTest, ReceiptIsPaidOnlyWhenPaidAndValid)
{
    // V is paid but voided, the one case in which looking at `ispayed` alone would give the wrong
    // answer.
    ASSERT_TRUE(db.Exec("INSERT INTO receipt (id, ispayed, iscancel) VALUES ('P', 1, 0), ('U', 0, 0), ('V', 1, 1)"));
    struct Case {
        const char *id;
        bool paid;
    };
    for (const Case &c : {Case{"P", true}, Case{"U", false}, Case{"V", false}, Case{"", false}, Case{"x' or '1'='1", false}}) {
        SCOPED_TRACE(c.id);
        // Starts as the opposite of what is expected, so a missing reply cannot pass for a right
        // one.
        bool paid = !c.paid;
        bus.Send(PM_CHARGE_IS_PAID, reinterpret_cast<intptr_t>(c.id), reinterpret_cast<intptr_t>(&paid));
        EXPECT_EQ(paid, c.paid);
    }
}

TEST_F(ChargeServicesTest, StandardsAndCategoriesByTree)
{
    // T and O are the only categories with type 0 and no parent. S hangs under T, and F and R have
    // other types, so these three must not show up at the top.
    ASSERT_TRUE(db.Exec("INSERT INTO category (id, name, code, type, parent) VALUES "
                        "('T', '治疗', 1, 0, ''), ('S', '拔牙', 2, 0, 'T'), ('F', '财务', 3, -1, ''), "
                        "('R', '挂号', 4, 1, ''), ('O', '其他', 5, 0, '')"));
    // Standard d is stopped and sits in S, so it would turn up in both lists below if `bStop` were
    // ignored.
    ASSERT_TRUE(db.Exec("INSERT INTO standard (id, category, name, code, bStop, section, price) VALUES "
                        "('a', 'T', '洁治', 1, 0, '', 10), ('b', 'S', '拔牙', 2, 0, '', 20), "
                        "('c', 'O', '其他', 3, 0, '', 30), ('d', 'S', '停用', 4, 1, '', 40)"));
    ID_NAME_LIST top;
    bus.Send(PM_CHARGE_LIST_CATEGORIES, 0, reinterpret_cast<intptr_t>(&top));
    EXPECT_EQ(Names(top), QStringList({"治疗", "其他"}));

    ID_NAME_LIST under;
    // Asking for T also brings 拔牙, which belongs to its child category S: the whole branch is
    // searched, not just the category named.
    bus.Send(PM_CHARGE_LIST_STANDARDS, reinterpret_cast<intptr_t>("T"), reinterpret_cast<intptr_t>(&under));
    EXPECT_EQ(Names(under), QStringList({"洁治", "拔牙"}));
    ID_NAME_LIST all;
    // With no category given, the standards of all branches come back, still without the stopped
    // one.
    bus.Send(PM_CHARGE_LIST_STANDARDS, 0, reinterpret_cast<intptr_t>(&all));
    EXPECT_EQ(Names(all), QStringList({"洁治", "拔牙", "其他"}));

    // The category asked about comes first and its possible ancestor second; S has T as its
    // parent.
    const CATEGORY_PAIR pair{"S", "T"};
    bool isUnder = false;
    bus.Send(PM_CHARGE_CATEGORY_IS_UNDER, reinterpret_cast<intptr_t>(&pair), reinterpret_cast<intptr_t>(&isUnder));
    EXPECT_TRUE(isUnder);
}

} // namespace
