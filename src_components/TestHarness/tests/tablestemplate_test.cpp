// A case's copy of the tables made once holds what the first case made:
// the rows as stored, the generated columns, the views and the triggers,
// which fire on the copy and did not fire while the rows came in.
#include "tablestemplate.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

QString CaseDatabase(const char *name)
{
    return QStringLiteral("q8_template_case_%1_%2").arg(QLatin1String(name)).arg(getpid());
}

bool MakeTables(CTestDatabase &db)
{
    // Rows stored without strict mode, as older versions wrote them, and a zero date.
    return db.Exec(QStringLiteral("SET SESSION sql_mode=''"))
           && db.Exec(QStringLiteral("CREATE TABLE item (id int NOT NULL AUTO_INCREMENT PRIMARY KEY, price decimal(10,2) "
                                     "NOT NULL, doubled decimal(10,2) AS (price * 2) VIRTUAL, made date NOT NULL)"))
           && db.Exec(QStringLiteral("CREATE TABLE total (id int PRIMARY KEY, sum decimal(10,2) NOT NULL)"))
           && db.Exec(QStringLiteral("INSERT INTO total VALUES (1, 0)"))
           && db.Exec(QStringLiteral("CREATE TRIGGER item_added AFTER INSERT ON item FOR EACH ROW "
                                     "UPDATE total SET sum = sum + NEW.price WHERE id = 1"))
           && db.Exec(QStringLiteral("INSERT INTO item (price, made) VALUES (10, '2026-03-01'), (5, '0000-00-00')"))
           && db.Exec(QStringLiteral("CREATE VIEW dear AS SELECT id, price FROM item WHERE price > 6"));
}

} // namespace

TEST(TablesTemplateTest, LaterCasesGetACopyOfWhatTheFirstMade)
{
    CTestDatabase first(CaseDatabase("first")), second(CaseDatabase("second")), third(CaseDatabase("third"));
    ASSERT_TRUE(first.IsReady() && second.IsReady() && third.IsReady()) << first.LastError().toStdString();
    const QString key = QStringLiteral("template test");
    int made = 0;
    const auto make = [&made](CTestDatabase &db) {
        return [&made, &db] {
            ++made;
            return MakeTables(db);
        };
    };
    ASSERT_TRUE(CTablesTemplate::Apply(first, key, make(first))) << first.LastError().toStdString();
    ASSERT_TRUE(CTablesTemplate::Apply(second, key, make(second))) << second.LastError().toStdString();
    EXPECT_EQ(made, 1);

    EXPECT_EQ(second.Rows(QStringLiteral("SELECT id, price, doubled, made FROM item ORDER BY id")),
              (QList<QStringList>{{"1", "10.00", "20.00", "2026-03-01"}, {"2", "5.00", "10.00", "0000-00-00"}}));
    // The trigger came after the rows: the sum was copied, not added again.
    EXPECT_EQ(second.Value(QStringLiteral("SELECT sum FROM total")), QStringLiteral("15.00"));
    EXPECT_EQ(second.Rows(QStringLiteral("SELECT id FROM dear")), (QList<QStringList>{{"1"}}));
    // The copy's trigger writes into the copy; the key counter goes on.
    ASSERT_TRUE(second.Exec(QStringLiteral("INSERT INTO item (price, made) VALUES (7, '2026-03-02')")))
        << second.LastError().toStdString();
    EXPECT_EQ(second.Rows(QStringLiteral("SELECT id FROM item WHERE price = 7")), (QList<QStringList>{{"3"}}));
    EXPECT_EQ(second.Value(QStringLiteral("SELECT sum FROM total")), QStringLiteral("22.00"));
    EXPECT_EQ(first.Value(QStringLiteral("SELECT sum FROM total")), QStringLiteral("15.00"));
    // Strict mode again for the case's own statements.
    EXPECT_FALSE(second.Exec(QStringLiteral("INSERT INTO item (price, made) VALUES ('none', '2026-03-03')")));

    // A table the case made itself before stays as it is.
    ASSERT_TRUE(third.Exec(QStringLiteral("CREATE TABLE total (id int PRIMARY KEY, note char(10) NOT NULL)")));
    ASSERT_TRUE(CTablesTemplate::Apply(third, key, make(third))) << third.LastError().toStdString();
    EXPECT_EQ(third.Value(QStringLiteral("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY ORDINAL_POSITION) FROM "
                                         "information_schema.COLUMNS WHERE TABLE_SCHEMA=DATABASE() AND TABLE_NAME='total'")),
              QStringLiteral("id,note"));
    EXPECT_EQ(third.Value(QStringLiteral("SELECT COUNT(*) FROM item")), QStringLiteral("2"));
}

TEST(TablesTemplateTest, AFailedMakeKeepsNoTemplate)
{
    CTestDatabase first(CaseDatabase("failed")), second(CaseDatabase("after_failed"));
    ASSERT_TRUE(first.IsReady() && second.IsReady()) << first.LastError().toStdString();
    const QString key = QStringLiteral("failing template test");
    int made = 0;
    EXPECT_FALSE(CTablesTemplate::Apply(first, key, [&made] {
        ++made;
        return false;
    }));
    EXPECT_TRUE(CTablesTemplate::Apply(second, key, [&made, &second] {
        ++made;
        return MakeTables(second);
    })) << second.LastError().toStdString();
    EXPECT_EQ(made, 2);
    EXPECT_EQ(second.Value(QStringLiteral("SELECT sum FROM total")), QStringLiteral("15.00"));
}
