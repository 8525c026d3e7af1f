// The record base against the fixture server: every textual change of a text
// column is written and read back as typed, a number column's value in
// another spelling writes nothing and still counts as saved.
#include "servertabletest.h"
#include "tablerecord.h"

namespace {

using RecordWriteTest = CServerTableTest;

// A person row as both tests use it. They create the table themselves with different column types,
// and the first leaves out born, which none of its cases sets. The record gets the lent recordset,
// while db plants rows, plays the other desk and reads the result back past the record.
class CPersonRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;
    QString GetTableName() override { return QStringLiteral("person"); }
    TABLE_FIELD_LIST &GetFieldList() override
    {
        // The list is static, so all instances of the class share it. Only id carries FIELD_KEY,
        // so id alone picks the row a save writes.
        static TABLE_FIELD_LIST fields{{"id", "ID", FIELD_KEY}, {"idno", "身份证号"}, {"code", "卡号"},
                                       {"phone", "电话"}, {"height", "身高"}, {"fee", "金额"}, {"visits", "次数"},
                                       {"born", "生日"}};
        return fields;
    }
    CTableRecord *CreateNew() override { return new CPersonRecord(m_pRecordset); }
};

} // namespace

TEST_F(RecordWriteTest, EveryTextualChangeIsStoredAndEqualNumbersWriteNothing)
{
    ASSERT_TRUE(db.Exec("CREATE TABLE person(id int NOT NULL PRIMARY KEY, idno varchar(20), code varchar(20), "
                        "phone varchar(20), height double, fee decimal(10,2), visits int)ENGINE=InnoDB"));
    struct Case {
        const char *column;
        const char *stored;
        const char *typed;
        const char *readBack;   // nullptr: nothing written, the stored text stays
    };
    // In text columns "00123" and "123" are two values, and so are "1.50" and "1.5". The two
    // 19-digit codes differ only in the last digit, beyond what a double can tell apart, so a
    // comparison through numbers would lose that change. In height, fee and visits only the
    // numeric value counts.
    const Case cases[] = {
        {"idno", "110101199001011234", "110101199001011235", "110101199001011235"},
        {"code", "00123", "123", "123"},
        {"code", "6222020200112233445", "6222020200112233446", "6222020200112233446"},
        {"phone", "+86", "86", "86"},
        {"code", "1.50", "1.5", "1.5"},
        {"height", "2.5", "2.500000", nullptr},
        {"fee", "12.50", "12.5", nullptr},
        {"visits", "7", "007", nullptr},
        {"fee", "12.50", "12.51", "12.51"},
        {"height", "2.5", "2.25", "2.25"},
    };
    int id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1: %2 -> %3").arg(QLatin1String(c.column), QLatin1String(c.stored), QLatin1String(c.typed)).toStdString());
        // Each case gets a row of its own under the next id, with just the tested column filled.
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO person(id,%1) VALUES(%2,'%3')").arg(QLatin1String(c.column)).arg(++id).arg(QLatin1String(c.stored))));
        // The recordset must stand on the row before CopyRow takes its values as the loaded ones.
        ASSERT_GT(lease.Query(QStringLiteral("select * from person where id=%1").arg(id)), 0);
        CPersonRecord record(lease.Get());
        record.CopyRow();
        record.SetValue(c.column, c.typed);
        // Asked before Update, because a successful save makes the written value the one later
        // changes are measured against.
        EXPECT_EQ(record.ChangedColumns().contains(c.column), c.readBack != nullptr);
        // Done is expected even when nothing differs. Such a save sets id to itself, so the row
        // count it is judged by has to include rows matched but not altered.
        EXPECT_EQ(record.Update(), CTableRecord::WriteResult::Done);
        const QString shown = db.Value(QStringLiteral("select %1 from person where id=%2").arg(QLatin1String(c.column)).arg(id));
        // Reading back alone does not prove that nothing was written: decimal(10,2) shows a
        // written 12.5 as 12.50 again, and an int column shows 007 as 7. The ChangedColumns check
        // above covers that.
        EXPECT_EQ(shown, QString::fromUtf8(c.readBack ? c.readBack : c.stored));
    }
}

// A second save of the same record is guarded by what the first one wrote:
// another desk's change in between is kept and the save refused; with no
// change in between, a value read back in another spelling still matches.
TEST_F(RecordWriteTest, SecondSaveIsGuardedByWhatTheFirstWrote)
{
    // Here code is CHAR, which drops trailing blanks on reading, and born is a DATE, so the server
    // can return another text than the one typed.
    ASSERT_TRUE(db.Exec("CREATE TABLE person(id int NOT NULL PRIMARY KEY, idno varchar(20), code char(20), "
                        "phone varchar(20), height double, fee decimal(10,2), visits int, born date)ENGINE=InnoDB"));
    struct Case {
        const char *column;
        const char *first;
        const char *other;   // another desk's value in between; nullptr: none
        const char *second;
        bool inserted;       // the record made the row rather than loaded it
    };
    // The guard has to be strict and lenient at once. "ABC" in place of "abc", or "wang" in place
    // of "Wang ", is another desk's change even where a collation calls them equal. A typed 12.5
    // that the server returns as 12.50, or 007 returned as 7, is still the record's own value.
    const Case cases[] = {
        {"phone", "222", "333", "444", false},
        {"phone", "222", "333", "444", true},
        {"phone", "abc", "ABC", "xyz", false},
        {"fee", "12.5", "13.00", "14", false},
        {"fee", "12.5", "13.00", "14", true},
        {"height", "2.5", "2.75", "3", true},
        {"born", "1972-06-08", "1972-06-09", "1972-06-10", false},
        {"phone", "222", nullptr, "444", false},
        {"phone", "222", nullptr, "444", true},
        {"fee", "12.5", nullptr, "14", false},
        {"fee", "12.5", nullptr, "14", true},
        {"visits", "007", nullptr, "8", true},
        {"born", "1972-06-08", nullptr, "1972-06-10", true},
        {"code", "王五", nullptr, "王五一", false},
        {"code", "Wang ", nullptr, "Li", true},   // CHAR reads back without the blank
        {"code", "Wang ", "wang", "Li", false},
    };
    int id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4 %5").arg(QLatin1String(c.column), QLatin1String(c.first),
                                                           QLatin1String(c.other ? c.other : "-"), QLatin1String(c.second))
                         .arg(c.inserted ? "inserted" : "loaded")
                         .toStdString());
        const QString column = QString::fromUtf8(c.column);
        CPersonRecord record(lease.Get());
        record.SetValue("id", QString::number(++id));
        // An inserted record has never read its row, so the guard of its next save can come only
        // from what it wrote. A loaded one starts from a row whose other columns are NULL and
        // fills the column by its first Update.
        if (c.inserted) {
            record.SetValue(column, QString::fromUtf8(c.first));
            ASSERT_TRUE(record.Insert());
        } else {
            ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO person(id) VALUES(%1)").arg(id)));
            ASSERT_GT(lease.Query(QStringLiteral("select * from person where id=%1").arg(id)), 0);
            record.CopyRow();
            record.SetValue(column, QString::fromUtf8(c.first));
            ASSERT_EQ(record.Update(), CTableRecord::WriteResult::Done);
        }
        const QString select = QStringLiteral("select %1 from person where id=%2").arg(column).arg(id);
        if (c.other) {
            // Written through db, so the record still remembers its own first value.
            ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE person SET %1='%2' WHERE id=%3").arg(column, QString::fromUtf8(c.other)).arg(id)));
        }
        // Read after the other desk's write, so a refused save is checked against that desk's
        // value and not the record's first one.
        const QString before = db.Value(select);
        record.SetValue(column, QString::fromUtf8(c.second));
        if (c.other) {
            EXPECT_EQ(record.Update(), CTableRecord::WriteResult::ChangedElsewhere);
            EXPECT_EQ(db.Value(select), before);
        } else {
            EXPECT_EQ(record.Update(), CTableRecord::WriteResult::Done);
            // Compared with the earlier text and not with the typed one, since a typed 14 reads
            // back from fee as 14.00.
            EXPECT_NE(db.Value(select), before);
        }
    }
}
