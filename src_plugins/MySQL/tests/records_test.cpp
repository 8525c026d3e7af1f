// Record statements against the real server: awkward texts are stored in
// their stored form, keys of any text work, and no value changes a statement.
#include "poolfixture.h"

#include "columnlimits.h"
#include "tablerecord.h"

#include <gtest/gtest.h>

namespace {

// Maps the memo table made in SetUp onto the record class under test. Only id is marked as a key;
// the other four columns are plain values, which the tests change and compare.
class CMemoRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;
    QString GetTableName() override { return QStringLiteral("memo"); }
    TABLE_FIELD_LIST &GetFieldList() override
    {
        // The list is handed out by reference and shared by every CMemoRecord, so it is static and
        // outlives the call.
        static TABLE_FIELD_LIST fields{{"id", "ID", FIELD_KEY}, {"name", "名称"}, {"note", "备注"},
                                       {"fee", "金额"}, {"visit", "日期"}};
        return fields;
    }
    CTableRecord *CreateNew() override { return new CMemoRecord(m_pRecordset); }
    QString GetName() { return GetText("name"); }
    QString GetNote() { return GetText("note"); }
};

class RecordsTest : public PoolFixture {
protected:
    RecordsTest()
        : PoolFixture("mysql_records")
    {
    }
    void SetUp() override
    {
        PoolFixture::SetUp();
        // The tests lean on these column types: the widths 40 and 100 and the text column give the
        // expected limits, and fee, a number that may not be NULL, is what refuses an empty text.
        ASSERT_TRUE(db.Exec("CREATE TABLE memo(id varchar(40) primary key, name varchar(100) default '', "
                            "note text, fee double NOT NULL default 0, visit date) "
                            "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"))
            << db.LastError().toStdString();
        // Borrowed only after the table exists. It may be null, which is why each test asserts rs
        // before its first use.
        rs = pool.Acquire();
    }
    // Runs before the members of PoolFixture are destroyed, so the recordset goes back while its
    // pool still exists. rs is still null if SetUp stopped early.
    ~RecordsTest() override
    {
        if (rs)
            rs->Release();
    }

    // Returns Query's row count, or -1 if the statement fails, for instance because the table is
    // gone. It replaces the current result of rs, so fields of an earlier query must be read
    // before it.
    int Rows() { return rs->Query("SELECT id FROM memo"); }

    IDbRecordset *rs = nullptr;
};

} // namespace

TEST_F(RecordsTest, AwkwardTextsRoundTripInTheirStoredForm)
{
    ASSERT_NE(rs, nullptr);
    struct Case {
        QString value;
        QString stored;
    };
    const Case cases[] = {
        {"张三 口腔😀", "张三 口腔😀"},
        {"O'Brien", "O`Brien"},
        {"C:\\images\\", "C:/images/"},
        {"x'; drop table memo; --", "x`; drop table memo; --"},
        {"\"quoted\" \n line\r", "\"quoted\" \n line\r"},
        {"ends with\\", "ends with/"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        const QString id = QString::number(++n);
        CMemoRecord record(rs);
        record.SetValue("id", id);
        record.SetValue("name", c.value);
        record.SetValue("note", c.value);
        ASSERT_TRUE(record.Insert());

        CMemoRecord read(rs);
        ASSERT_EQ(rs->Query(("SELECT * FROM memo WHERE id='" + id + "'").toUtf8().constData()), 1);
        EXPECT_EQ(read.GetName(), c.stored);
        read.CopyRow();
        // With the recordset taken away, GetNote can only answer from what CopyRow kept. GetName
        // above was asked before the copy, so both ways of reading are covered.
        read.m_pRecordset = nullptr;
        EXPECT_EQ(read.GetNote(), c.stored);

        // The doubled text makes the update a real change and puts awkward characters in the
        // middle as well: O'Brien twice is stored as O`BrienO`Brien.
        record.SetValue("note", c.value + c.value);
        ASSERT_EQ(record.Update(), CTableRecord::WriteResult::Done);
        ASSERT_EQ(rs->Query(("SELECT note FROM memo WHERE id='" + id + "'").toUtf8().constData()), 1);
        EXPECT_EQ(QString::fromUtf8(rs->GetField("note")), c.stored + c.stored);
    }
    // Each case inserted one row under its own number, so six are expected. Had the drop table
    // text run as SQL, the count would be -1.
    EXPECT_EQ(Rows(), n) << "the table survives every value";
}

TEST_F(RecordsTest, KeysOfAnyTextSaveAndDelete)
{
    ASSERT_NE(rs, nullptr);
    // Unlike the values in the test above, keys are not converted: the query for k\'1 further down
    // finds the row with its single quote intact.
    for (const QString &key : {QString("k'1"), QString("k\\2"), QString("' or '1'='1"), QString("键")}) {
        SCOPED_TRACE(key.toStdString());
        CMemoRecord record(rs);
        record.SetValue("id", key);
        record.SetValue("name", "first");
        ASSERT_EQ(record.Save(), CTableRecord::WriteResult::Done);   // not there: INSERT
        record.SetValue("name", "second");
        ASSERT_EQ(record.Save(), CTableRecord::WriteResult::Done);   // found: UPDATE
        EXPECT_EQ(rs->GetAffectedRows(), 1u);
    }
    EXPECT_EQ(Rows(), 4);
    ASSERT_EQ(rs->Query("SELECT name FROM memo WHERE id='k\\'1'"), 1);
    EXPECT_STREQ(rs->GetField("name"), "second");

    CMemoRecord injection(rs);
    // Pasted in without escaping, this key would turn the condition into id='' or '1'='1', which
    // matches all four rows. One affected row and three left over show that it was compared as
    // text.
    injection.SetValue("id", "' or '1'='1");
    ASSERT_EQ(injection.Delete(), CTableRecord::WriteResult::Done);
    EXPECT_EQ(rs->GetAffectedRows(), 1u) << "only the row with that very key";
    EXPECT_EQ(Rows(), 3);
}

// Desk A loaded row 1 and edits it while desk B, on a connection of its own,
// changes or deletes the row: A's save keeps B's work and says so.
TEST_F(RecordsTest, TwoDesksOnOneRow)
{
    ASSERT_NE(rs, nullptr);
    IDbRecordset *deskB = pool.Acquire();
    ASSERT_NE(deskB, nullptr);
    using Result = CTableRecord::WriteResult;
    struct Case {
        const char *name;
        const char *deskB;            // B's statement after A loaded
        QString column;               // what A changes
        QString value;
        Result expected;
        const char *stored;           // name, note, fee, visit afterwards
    };
    // Update reports a conflict only if a column A changed no longer holds the value A loaded. In
    // the first case B wrote note and A wrote name, so both survive; in the second both wrote
    // name, so B's text stays. The number 12345.670000 equals the stored 12345.67: that is Done
    // while the row exists, but ChangedElsewhere once it is deleted, so a write that changes
    // nothing must be told apart from a missing row.
    const Case cases[] = {
        {"B note, A name", "UPDATE memo SET note='B' WHERE id='1'", "name", "A", Result::Done, "A|B|12345.67|2024-03-01"},
        {"B name, A name", "UPDATE memo SET name='B' WHERE id='1'", "name", "A", Result::ChangedElsewhere,
         "B|n|12345.67|2024-03-01"},
        {"B fee, A fee", "UPDATE memo SET fee=1 WHERE id='1'", "fee", "2.000000", Result::ChangedElsewhere,
         "x|n|1|2024-03-01"},
        {"B date, A date", "UPDATE memo SET visit='2025-01-01' WHERE id='1'", "visit", "2024-03-02",
         Result::ChangedElsewhere, "x|n|12345.67|2025-01-01"},
        {"B nothing, A fee", "DO 0", "fee", "99999.99", Result::Done, "x|n|99999.99|2024-03-01"},
        {"B deletes, A saves", "DELETE FROM memo WHERE id='1'", "name", "A", Result::ChangedElsewhere, ""},
        {"B deletes, A saves nothing new", "DELETE FROM memo WHERE id='1'", "fee", "12345.670000",
         Result::ChangedElsewhere, ""},
        {"A saves what is stored", "DO 0", "fee", "12345.670000", Result::Done, "x|n|12345.67|2024-03-01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have changed or deleted the row, so each one starts again from the
        // same values.
        ASSERT_TRUE(db.Exec("DELETE FROM memo"));
        ASSERT_TRUE(db.Exec("INSERT INTO memo VALUES('1','x','n',12345.67,'2024-03-01')"));
        CMemoRecord deskA(rs);
        ASSERT_EQ(rs->Query("SELECT * FROM memo WHERE id='1'"), 1);
        // The copy has to be taken before B's statement: it holds the old values that Update
        // checks the row against.
        deskA.CopyRow();
        ASSERT_TRUE(deskB->Execute(c.deskB));
        deskA.SetValue(c.column, c.value);
        EXPECT_EQ(deskA.Update(), c.expected);
        // Read through db rather than through either desk's recordset. A deleted row gives no rows
        // and so an empty text, which is what the delete cases expect.
        const QList<QStringList> rows = db.Rows("SELECT name, note, fee, visit FROM memo");
        EXPECT_EQ(rows.isEmpty() ? QString() : rows.first().join('|'), QString::fromUtf8(c.stored));
    }
    deskB->Release();
}

TEST_F(RecordsTest, SaveAndDeleteOfARowGoneElsewhere)
{
    ASSERT_NE(rs, nullptr);
    ASSERT_TRUE(db.Exec("INSERT INTO memo(id, name) VALUES('1','x')"));
    CMemoRecord loaded(rs);
    ASSERT_EQ(rs->Query("SELECT * FROM memo WHERE id='1'"), 1);
    loaded.CopyRow();
    ASSERT_TRUE(db.Exec("DELETE FROM memo"));
    // Because CopyRow loaded it, the record is known to have had a row, and Save must not fall
    // back to INSERT as it does for the fresh records in KeysOfAnyTextSaveAndDelete.
    loaded.SetValue("name", "y");
    EXPECT_EQ(loaded.Save(), CTableRecord::WriteResult::ChangedElsewhere) << "never made anew";
    EXPECT_EQ(loaded.Delete(), CTableRecord::WriteResult::ChangedElsewhere) << "already gone";
    EXPECT_EQ(Rows(), 0);
}

// A column the statement did not select is left as it is.
TEST_F(RecordsTest, ColumnsNotSelectedAreNeitherComparedNorWritten)
{
    ASSERT_NE(rs, nullptr);
    ASSERT_TRUE(db.Exec("INSERT INTO memo(id, name, note) VALUES('1','x','kept')"));
    CMemoRecord record(rs);
    ASSERT_EQ(rs->Query("SELECT id, name FROM memo WHERE id='1'"), 1);
    // The field list still names note, fee and visit, but this result has only id and name. Update
    // must pass over the absent columns instead of taking them for empty, or the note would be
    // lost.
    record.CopyRow();
    record.SetValue("name", "y");
    EXPECT_EQ(record.Update(), CTableRecord::WriteResult::Done);
    EXPECT_EQ(db.Value("SELECT CONCAT(name, '|', note) FROM memo"), "y|kept");
}

TEST_F(RecordsTest, ConnectionsAreStrict)
{
    ASSERT_NE(rs, nullptr);
    ASSERT_EQ(rs->Query("SELECT @@session.sql_mode AS m"), 1);
    EXPECT_TRUE(QString::fromUtf8(rs->GetField("m")).contains("STRICT_TRANS_TABLES"));
    CMemoRecord record(rs);
    record.SetValue("id", "1");
    // One character more than varchar(100) takes. The width counts characters, not bytes, so 100
    // of these three-byte characters would still fit.
    record.SetValue("name", QString(101, QChar(u'字')));
    EXPECT_FALSE(record.Insert()) << "an over-long text is refused, never cut";
    // The name is valid again, so only the empty fee can make the second insert fail.
    record.SetValue("name", "ok");
    record.SetValue("fee", "");
    EXPECT_FALSE(record.Insert()) << "an empty text is no number";
    EXPECT_EQ(Rows(), 0);
}

TEST_F(RecordsTest, ColumnLimitsAreTheCharacterLengthsOfTextColumns)
{
    ASSERT_NE(rs, nullptr);
    // Limits are remembered beyond a single call, so what was read earlier is dropped before
    // measuring.
    CColumnLimits::Reset();
    struct Case {
        const char *column;
        int length;
    };
    // A text column holds 65535 bytes, and a utf8mb4 character takes up to four, hence 16383.
    // Table and column names match in either letter case, and 0 stands for a column that is no
    // text or does not exist.
    for (const Case c : {Case{"name", 100}, Case{"NAME", 100}, Case{"id", 40}, Case{"note", 65535 / 4}, Case{"fee", 0},
                         Case{"missing", 0}})
        EXPECT_EQ(CColumnLimits::MaxLength(rs, "MEMO", c.column), c.length) << c.column;
    ASSERT_TRUE(db.Exec("ALTER TABLE memo MODIFY name varchar(20)"));
    // With no recordset the answer can only come from memory, so it is still the old width of 100.
    // After the Reset below the new width of 20 is read.
    EXPECT_EQ(CColumnLimits::MaxLength(nullptr, "memo", "name"), 100) << "read once per table";
    CColumnLimits::Reset();
    EXPECT_EQ(CColumnLimits::MaxLength(rs, "memo", "name"), 20);
}
