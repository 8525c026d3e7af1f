// The four tables from nothing and from an older table whose version row is
// lost, and a worker's salary of a month as the commission sheet asks it.
#include "accountfixture.h"

namespace {

QString ColumnType(CTestDatabase &db, const char *table, const char *column)
{
    return db.Value(QStringLiteral("select data_type from information_schema.columns where table_schema=database() "
                                   "and table_name='%1' and column_name='%2'")
                        .arg(QLatin1String(table), QLatin1String(column)));
}

} // namespace

TEST_F(AccountTest, FreshDatabaseGetsTheFiveItemsAndMoneyInDouble)
{
    Start(true);
    // Item 5 is the only one seeded with bAddItem 0: it is a deduction, the other four are
    // additions.
    EXPECT_EQ(db.Rows("select id, name, bAddItem from salarystan order by id"),
              (QList<QStringList>{{"1", "基本工资", "1"}, {"2", "职位津贴", "1"}, {"3", "全勤奖", "1"},
                                  {"4", "加班费", "1"}, {"5", "四金扣除", "0"}}));
    for (const auto &[table, column] : {std::pair{"account_cash", "Input"}, std::pair{"account_cash", "Output"},
                                        std::pair{"salaryinit", "value"}, std::pair{"salary", "value"}})
        EXPECT_EQ(ColumnType(db, table, column), QStringLiteral("double")) << table << "." << column;
    // A second run from the top neither drops nor seeds again.
    ASSERT_TRUE(db.Exec("delete from salarystan where id='3'"));
    // The name in capitals must be recognised too. The version comes back as 6, yet four rows
    // remain: the five seeded less the one deleted above.
    EXPECT_EQ(Upgrade("SALARYSTAN", 0), 6);
    EXPECT_EQ(db.Value("select count(*) from salarystan"), QStringLiteral("4"));
    // A table already at its last version keeps that number.
    EXPECT_EQ(Upgrade("salary", 9), 9);
}

TEST_F(AccountTest, TableWithoutVersionRowKeepsItsRowsAndIsWidened)
{
    // Created before Start, so the upgrade from 0 meets a table that already has a row, with value
    // still a float and worker only 20 characters wide.
    ASSERT_TRUE(db.Exec("CREATE TABLE salary(id char(20) NOT NULL PRIMARY KEY, worker char(20) default '',date "
                        "char(6) default '' , salary char(20) default '' , value float default '0.0')"));
    // 1234.5 is exact in a float, so widening to double leaves its text alone; an amount such as
    // 0.1 would show the float's rounding.
    ASSERT_TRUE(db.Exec("insert into salary values('s1','d1','202301','1',1234.5)"));
    Start(true);   // upgrades every table from 0
    EXPECT_EQ(db.Rows("select id, worker, date, salary, value from salary"),
              (QList<QStringList>{{"s1", "d1", "202301", "1", "1234.5"}}));
    EXPECT_EQ(ColumnType(db, "salary", "value"), QStringLiteral("double"));
    EXPECT_EQ(db.Value("select character_maximum_length from information_schema.columns where "
                       "table_schema=database() and table_name='salary' and column_name='worker'"),
              QStringLiteral("32"));
}

TEST_F(AccountTest, MonthSalarySumsTheAdditionsOfThatMonth)
{
    Start(true);
    ASSERT_TRUE(db.Exec("insert into salarystan(id,name,bAddItem) values('gone','旧项',1)"));
    // For d1 in 202301 only row a counts: b belongs to the deduction item 5 and is neither added
    // nor subtracted, so 1000.5 is expected and not 800.5 or 1200.5, and c lies in another month.
    ASSERT_TRUE(db.Exec("insert into salary(id,worker,date,salary,value) values"
                        "('a','d1','202301','1',1000.5),('b','d1','202301','5',200),('c','d1','202302','1',9),"
                        "('d','d2','202301','gone',50)"));
    // Row d now names an item that no longer exists, so it adds nothing and d2 gets 0.
    ASSERT_TRUE(db.Exec("delete from salarystan where id='gone'"));
    const struct {
        const char *worker;
        const char *month;
        double expected;
    } cases[] = {{"d1", "202301", 1000.5}, {"d1", "202303", 0}, {"d2", "202301", 0}};
    for (const auto &c : cases) {
        const SALARY_QUERY query{c.worker, c.month};
        // Starting from -1 shows that an expected 0 was really written by the handler.
        double salary = -1;
        bus.Send(PM_ACCOUNT_GET_MONTH_SALARY, reinterpret_cast<intptr_t>(&query), reinterpret_cast<intptr_t>(&salary));
        EXPECT_DOUBLE_EQ(salary, c.expected) << c.worker << " " << c.month;
    }
    // A null query must leave the caller's number as it was.
    double untouched = -1;
    bus.Send(PM_ACCOUNT_GET_MONTH_SALARY, 0, reinterpret_cast<intptr_t>(&untouched));
    EXPECT_DOUBLE_EQ(untouched, -1);
    const SALARY_QUERY query{"d1", "202301"};
    bus.Send(PM_ACCOUNT_GET_MONTH_SALARY, reinterpret_cast<intptr_t>(&query), 0);   // no crash
}
