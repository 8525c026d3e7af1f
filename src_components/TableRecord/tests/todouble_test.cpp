// FLOAT columns of an old database become DOUBLE through the shared step on
// the test server: the cents single precision blurred come back, each column
// keeps its NULL and default, and a table without the columns keeps its version.
#include "servertabletest.h"
#include "upgradesteps.h"

namespace {

using namespace UpgradeStep;
using ToDoubleTest = CServerTableTest;

} // namespace

TEST_F(ToDoubleTest, OldFloatColumnsGetTheirCentsBackAndKeepNullAndDefault)
{
    ASSERT_TRUE(db.Exec("CREATE TABLE bill(id int NOT NULL PRIMARY KEY, fee float default '0', paid float NOT NULL default 0, "
                        "ratio float default 100.0, quantity float default NULL, total double NOT NULL default 0, "
                        "note char(20) default '')ENGINE=InnoDB"));
    // Amounts single precision still holds to the cent; 1,234,567.89 is kept
    // as 1,234,567.875 and no step can tell the cent again.
    const double amounts[] = {0.01, 9999.99, 12345.67, 99999.99, 123456.78, -12345.67};
    const double quantities[] = {1, 0.5, 0.3333, 123.4567, -2.25, 1000};
    int id = 0;
    for (size_t i = 0; i < std::size(amounts); ++i) {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO bill(id,fee,paid,ratio,quantity,total) VALUES(%1,%2,%2,%3,%3,%2)")
                                .arg(++id).arg(amounts[i], 0, 'f', 2).arg(quantities[i], 0, 'f', 4)));
    }
    ASSERT_TRUE(db.Exec("INSERT INTO bill(id,paid) VALUES(99,0)"));
    // What the old columns give back: the fault the step mends.
    EXPECT_EQ(db.Value("select fee from bill where id=3"), QStringLiteral("12345.7"));

    const CUpgradeSteps steps({{"bill", 4, {ToDouble(4, "bill", {"fee", "paid", "total"}, {"ratio", "quantity"})}}});
    EXPECT_EQ(steps.Upgrade(lease.Get(), "BILL", 4), 5);

    struct Expected {
        const char *column;
        QStringList shape;
    };
    const Expected shapes[] = {
        {"fee", {"double", "YES", "0"}},
        {"paid", {"double", "NO", "0"}},
        {"ratio", {"double", "YES", "100"}},
        {"quantity", {"double", "YES", "NULL"}},
        {"total", {"double", "NO", "0"}},
        {"note", {"char(20)", "YES", "''"}},
    };
    for (const Expected &expected : shapes)
        EXPECT_EQ(Column("bill", expected.column), expected.shape) << expected.column;

    id = 0;
    for (size_t i = 0; i < std::size(amounts); ++i) {
        SCOPED_TRACE(amounts[i]);
        const QStringList row = db.Rows(QStringLiteral("select fee,paid,total,ratio,quantity from bill where id=%1").arg(++id)).value(0);
        ASSERT_EQ(row.size(), 5);
        EXPECT_DOUBLE_EQ(row[0].toDouble(), amounts[i]);
        EXPECT_DOUBLE_EQ(row[1].toDouble(), amounts[i]);
        EXPECT_DOUBLE_EQ(row[2].toDouble(), amounts[i]);
        EXPECT_DOUBLE_EQ(row[3].toDouble(), quantities[i]);
        EXPECT_DOUBLE_EQ(row[4].toDouble(), quantities[i]);
    }
    // A row left to the defaults keeps them; NULL stays NULL.
    EXPECT_EQ(db.Rows("select fee, ratio, quantity is null from bill where id=99").value(0), (QStringList{"0", "100", "1"}));
    // Wider now: a new amount above single precision keeps its cents.
    ASSERT_TRUE(db.Exec("UPDATE bill SET fee=1234567.89 WHERE id=1"));
    EXPECT_DOUBLE_EQ(db.Value("select fee from bill where id=1").toDouble(), 1234567.89);
}

TEST_F(ToDoubleTest, NewTableDoneColumnsAndMissingTable)
{
    // A table its creation step makes with FLOAT reaches the last version with DOUBLE.
    const CUpgradeSteps steps({
        {"fresh", 1, {Create(1, 1, {"CREATE TABLE fresh(id int NOT NULL PRIMARY KEY, price float NOT NULL default 0)"}),
                      ToDouble(1, "fresh", {"price"})}},
        {"done", 1, {ToDouble(1, "done", {"price"}, {"quantity"})}},
        {"absent", 1, {ToDouble(1, "absent", {"price"})}},
    });
    EXPECT_EQ(steps.Upgrade(lease.Get(), "fresh", 0), 2);
    EXPECT_EQ(Column("fresh", "price"), (QStringList{"double", "NO", "0"}));

    // Columns already DOUBLE are left alone, digits and all.
    ASSERT_TRUE(db.Exec("CREATE TABLE done(id int NOT NULL PRIMARY KEY, price double default 0, quantity double default 0)"));
    ASSERT_TRUE(db.Exec("INSERT INTO done VALUES(1, 0.125, 0.123456)"));
    EXPECT_EQ(steps.Upgrade(lease.Get(), "done", 1), 2);
    EXPECT_EQ(db.Rows("select price, quantity from done").value(0), (QStringList{"0.125", "0.123456"}));

    EXPECT_EQ(steps.Upgrade(lease.Get(), "absent", 1), 1);
}
