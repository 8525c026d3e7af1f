// The statements the record base builds, against a recordset that records
// them: which columns are written, how values and keys are quoted, and the
// rules of Save, Delete and the accessors.
#include "tablerecord.h"

#include "fakerecordset.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QStringList>

namespace {


// A table keyed by id whose "section" only special statements write.
class CNoteRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;
    QString GetTableName() override { return QStringLiteral("note"); }
    TABLE_FIELD_LIST &GetFieldList() override
    {
        // Static, so a skip flag changed through one record holds for the others too. The order
        // here is also the column order of the built statements.
        static TABLE_FIELD_LIST fields{{"id", "ID", FIELD_KEY}, {"name", "名称"}, {"note", "备注"},
                                       {"count", "数量"}, {"price", "价格"}, {"section", "门店", FIELD_SKIP}};
        return fields;
    }
    // The new record shares this one's recordset, and the caller owns the record.
    CTableRecord *CreateNew() override { return new CNoteRecord(m_pRecordset); }
    QString GetName() { return GetText("name"); }
    void SetName(const QString &value) { SetText("name", value); }
    int GetCount() { return GetInt("count"); }
    void SetCount(int value) { SetInt("count", value); }
    double GetPrice() { return GetDouble("price"); }
    // Held as text with six decimals, so 2.5 becomes "2.500000"; comparing by value keeps that
    // from counting as a change.
    void SetPrice(double value) { SetDouble("price", value); }
};

// A table keyed by id and section.
class CPriceRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;
    QString GetTableName() override { return QStringLiteral("price"); }
    TABLE_FIELD_LIST &GetFieldList() override
    {
        // Two key columns, to tell apart the statements that compare every key from those that use
        // only the first.
        static TABLE_FIELD_LIST fields{{"id", "ID", FIELD_KEY}, {"section", "门店", FIELD_KEY}, {"amount", "金额"}};
        return fields;
    }
    CTableRecord *CreateNew() override { return new CPriceRecord(m_pRecordset); }
};

} // namespace

// Only columns that are both held and in the dictionary are named, so count and price are left
// out. Other values than keys are first brought to their stored form, a single quote turned into a
// backquote and a backslash into a slash, and then quoted. So C:\dir\file is written as
// C:/dir/file, while the key k'1 keeps its quote and is only escaped.
TEST(TableRecord, InsertWritesHeldDictionaryColumnsWithStoredFormValues)
{
    FakeRecordset rs;
    CNoteRecord record(&rs);
    record.SetValue("id", "k'1");   // keys are written as held, so a WHERE finds them
    record.SetValue("name", "O'Brien \"x\"");
    record.SetValue("note", "C:\\dir\\file\n");
    record.SetValue("section", "s1");      // FIELD_SKIP
    record.SetValue("unknown", "ignored");  // not in the dictionary
    ASSERT_TRUE(record.Insert());
    EXPECT_EQ(rs.statements.last(),
              R"(INSERT INTO note(`id`,`name`,`note`) VALUES('k\'1','O`Brien \"x\"','C:/dir/file\n'))");
}

TEST(TableRecord, AskedColumnIsInsertedEmpty)
{
    FakeRecordset rs;
    CNoteRecord record(&rs);
    record.SetValue("id", "1");
    ASSERT_TRUE(record.Insert());
    EXPECT_EQ(rs.statements.last(), "INSERT INTO note(`id`) VALUES('1')");
    // Asking for a column that is not held adds it to the map as empty text. The read therefore
    // changes the next statement: the second insert writes note as ''.
    EXPECT_EQ(record.GetValue("note"), "");
    ASSERT_TRUE(record.Insert());
    EXPECT_EQ(rs.statements.last(), "INSERT INTO note(`id`,`note`) VALUES('1','')");
}

// This record was never loaded, so its WHERE holds the keys alone, with no guard on amount.
TEST(TableRecord, UpdateNeverSetsKeysAndComparesEveryKey)
{
    FakeRecordset rs;
    CPriceRecord record(&rs);
    record.SetValue("id", "O'1");
    record.SetValue("section", "s\\2");
    record.SetValue("amount", "9.5");
    ASSERT_EQ(record.Update(), CTableRecord::WriteResult::Done);
    // Key values are compared as held (no stored-form rewriting), but quoted.
    EXPECT_EQ(rs.statements.last(), R"(UPDATE price SET `amount`='9.5' WHERE `id`='O\'1'and `section`='s\\2')");
}

// Although the table is keyed by id and section, Delete and the lookup in Save name id only, so
// they reach the rows of every section with that id.
TEST(TableRecord, DeleteAndSaveKeyOnTheFirstKeyColumn)
{
    FakeRecordset rs;
    CPriceRecord record(&rs);
    record.SetValue("id", "7");
    record.SetValue("section", "s");
    record.SetValue("amount", "1");
    ASSERT_EQ(record.Delete(), CTableRecord::WriteResult::Done);
    EXPECT_EQ(rs.statements.last(), "DELETE FROM price WHERE `id`='7'");

    struct Case {
        int32_t rowsFound;
        const char *written;
    };
    // Save first asks whether the row is there and then writes. Only a positive count leads to
    // UPDATE; zero and the negative answer both lead to INSERT.
    for (const Case c : {Case{1, "UPDATE"}, Case{0, "INSERT"}, Case{-1, "INSERT"}}) {
        // Emptied so that the two statements checked below are this round's lookup and write.
        rs.statements.clear();
        rs.queryAnswer = c.rowsFound;
        // A record never loaded: one that wrote its row is guarded by it.
        record.ForgetLoaded();
        ASSERT_EQ(record.Save(), CTableRecord::WriteResult::Done);
        ASSERT_EQ(rs.statements.size(), 2);
        EXPECT_EQ(rs.statements[0], "select `id` from price where `id`='7'");
        EXPECT_TRUE(rs.statements[1].startsWith(c.written)) << rs.statements[1].toStdString();
    }
}

// One record written row after row (an import): what it wrote for one key
// guards its next save of that key, never a save of another.
TEST(TableRecord, WrittenValuesGuardOnlyTheirOwnRow)
{
    FakeRecordset rs;
    CPriceRecord record(&rs);
    record.SetValue("id", "1");
    record.SetValue("section", "s");
    record.SetValue("amount", "5");
    // The insert makes '5' the text that the next save of this key expects to find.
    ASSERT_TRUE(record.Insert());
    record.SetValue("amount", "6");
    ASSERT_EQ(record.Update(), CTableRecord::WriteResult::Done);
    EXPECT_TRUE(rs.statements.last().contains("BINARY '5'")) << rs.statements.last().toStdString();

    // With the key changed, the '6' written for id 1 says nothing about this row. The guard is
    // dropped, and amount is written although its text is the same as in the last save.
    record.SetValue("id", "2");
    ASSERT_EQ(record.Update(), CTableRecord::WriteResult::Done);
    EXPECT_EQ(rs.statements.last(), "UPDATE price SET `amount`='6' WHERE `id`='2'and `section`='s'");
}

// Without a recordset each write reports failure. Without a key value Delete and Save stop before
// sending anything, so a forgotten key neither matches rows with an empty id nor costs a lookup.
TEST(TableRecord, NothingIsWrittenWithoutRecordsetOrKey)
{
    FakeRecordset rs;
    CNoteRecord detached;
    detached.SetValue("id", "1");
    EXPECT_FALSE(detached.Insert());
    EXPECT_EQ(detached.Update(), CTableRecord::WriteResult::Failed);
    EXPECT_EQ(detached.Delete(), CTableRecord::WriteResult::Failed);
    EXPECT_EQ(detached.Save(), CTableRecord::WriteResult::Failed);

    CNoteRecord emptyKey(&rs);
    emptyKey.SetValue("name", "x");
    EXPECT_EQ(emptyKey.Delete(), CTableRecord::WriteResult::Failed);
    EXPECT_EQ(emptyKey.Save(), CTableRecord::WriteResult::Failed);
    EXPECT_TRUE(rs.statements.isEmpty());
}

// The flag lives in the class's shared field list, so setting it through one record changes what
// another one inserts.
TEST(TableRecord, FieldSkipChangeHoldsForTheWholeClass)
{
    FakeRecordset rs;
    CNoteRecord first(&rs);
    first.SetFieldSkip("section", false);
    CNoteRecord second(&rs);
    second.SetValue("id", "1");
    second.SetValue("section", "s1");
    ASSERT_TRUE(second.Insert());
    EXPECT_EQ(rs.statements.last(), "INSERT INTO note(`id`,`section`) VALUES('1','s1')");
    // Setting it back matters beyond this test: the list outlives both records, and other tests in
    // the process expect section to be skipped.
    first.SetFieldSkip("section", true);
    ASSERT_TRUE(second.Insert());
    EXPECT_EQ(rs.statements.last(), "INSERT INTO note(`id`) VALUES('1')");
}

TEST(TableRecord, DictionaryLookups)
{
    CNoteRecord record;
    EXPECT_EQ(record.GetKeyName(), "id");
    EXPECT_NE(record.FindField("id"), nullptr);
    // Column names are matched by case.
    EXPECT_EQ(record.FindField("ID"), nullptr);
    std::unique_ptr<CTableRecord> copy(record.CreateNew());
    EXPECT_EQ(copy->GetTableName(), "note");
}

// While a recordset is attached the getters read its current row, so a value just set is not what
// they return. Once detached they read the record's own map.
TEST(TableRecord, BoundGettersReadTheRowDetachedReadTheMap)
{
    FakeRecordset rs;
    rs.row = {{"name", "张三"}, {"count", "12abc"}, {"price", " 3.25x"}, {"id", "9"}};
    CNoteRecord record(&rs);
    record.SetName("李四");
    EXPECT_EQ(record.GetName(), "张三");
    // The leading number is taken and the rest ignored: "12abc" gives 12, and " 3.25x" gives 3.25
    // with the blank skipped.
    EXPECT_EQ(record.GetCount(), 12);
    EXPECT_DOUBLE_EQ(record.GetPrice(), 3.25);

    // Copies the row over the held values, which replaces the name set above. It has to come
    // before the recordset is taken away.
    record.CopyRow();
    record.m_pRecordset = nullptr;
    EXPECT_EQ(record.GetName(), "张三");
    EXPECT_EQ(record.GetValue("id"), "9");
    record.SetPrice(2.5);
    record.SetCount(-3);
    EXPECT_EQ(record.GetValue("price"), "2.500000");
    EXPECT_EQ(record.GetCount(), -3);
    record.SetName("x");
    EXPECT_EQ(record.GetName(), "x");
    record.Clear();
    EXPECT_TRUE(record.GetValueMap()->isEmpty());
    // A column that is not held reads as zero.
    EXPECT_EQ(record.GetCount(), 0);
}

// A loaded record writes only what changed, each written column on condition
// that it still holds its loaded text; unchanged numbers in another spelling
// are no change.
TEST(TableRecord, UpdateOfALoadedRowWritesOnlyChangedColumnsGuarded)
{
    FakeRecordset rs;
    rs.row = {{"id", "1"}, {"name", "O`Brien"}, {"note", "n"}, {"count", "3"}, {"price", "2.5"}};
    // Names the columns to be compared by value; the others are compared as text.
    rs.numberColumns = {"count", "price"};
    CNoteRecord record(&rs);
    record.CopyRow();
    record.SetName("O'Brien");   // the stored form is what was loaded
    record.SetPrice(2.5);        // "2.500000"
    record.SetCount(4);
    ASSERT_EQ(record.Update(), CTableRecord::WriteResult::Done);
    // Three columns were set but only count differs from what was loaded. In the guard, COALESCE
    // lets a NULL column match the empty text it was loaded as, CAST compares a number by its
    // text, and BINARY keeps a collation from treating different texts as equal.
    EXPECT_EQ(rs.statements.last(),
              "UPDATE note SET `count`='4' WHERE `id`='1'and COALESCE(CAST(`count` AS CHAR),'')=BINARY '3'");

    struct Case {
        uint32_t affected;
        bool failing;
        CTableRecord::WriteResult expected;
    };
    // No affected row means the guard did not match, so the row was changed or is gone. A
    // statement that fails is reported as Failed even though the row count is set to 1.
    for (const Case c : {Case{0, false, CTableRecord::WriteResult::ChangedElsewhere},
                         Case{1, true, CTableRecord::WriteResult::Failed}}) {
        rs.affectedRows = c.affected;
        rs.failing.clear();
        // Loading again drops the count of 4 saved above, so note is the only change and the
        // statement matches the failing one letter for letter.
        record.CopyRow();
        record.SetValue("note", "m");
        if (c.failing)
            rs.failing << "UPDATE note SET `note`='m' WHERE `id`='1'and COALESCE(CAST(`note` AS CHAR),'')=BINARY 'n'";
        EXPECT_EQ(record.Update(), c.expected);
    }
}

// Texts differ when their characters differ, whatever numbers they spell;
// a number column compares digit by digit, never through a double.
TEST(TableRecord, ChangeIsAnyDifferenceOfTextAndOfDecimalValueInNumberColumns)
{
    struct Case {
        const char *column;
        const char *loaded;
        const char *typed;
        bool changed;
    };
    // 9007199254740993 is 2^53 + 1, which a double rounds to the neighbour it is compared with
    // here, so the change would be missed. Signs and outer zeros do not count: "+00.10" equals
    // "0.1", and "-0" equals "0.000". Empty text is not zero, and "3a" is no number, so both count
    // as changes.
    const Case cases[] = {
        {"name", "110101199001011234", "110101199001011235", true},
        {"name", "007", "7", true},
        {"name", "1.50", "1.5", true},
        {"name", "+86", "86", true},
        {"name", "abc", "abc", false},
        {"price", "2.5", "2.500000", false},
        {"price", "-0", "0.000", false},
        {"price", "0.1", "+00.10", false},
        {"price", "9007199254740993", "9007199254740992", true},
        {"price", "2.5", "2.51", true},
        {"price", "", "0", true},
        {"count", "7", "007", false},
        {"count", "3", "3a", true},
    };
    for (const Case &c : cases) {
        FakeRecordset rs;
        rs.row = {{"id", "1"}, {"name", "n"}, {"price", "0"}, {"count", "0"}};
        // Replaces the default value of the tested column and leaves the rest of the row as it
        // was.
        rs.row.insert(c.column, c.loaded);
        rs.numberColumns = {"count", "price"};
        CNoteRecord record(&rs);
        record.CopyRow();
        record.SetValue(c.column, c.typed);
        EXPECT_EQ(record.ChangedColumns().contains(c.column), c.changed) << c.column << " " << c.loaded << " -> " << c.typed;
    }
}

// Setting the key to itself alters nothing, but its row count tells whether the row still exists.
// Without that statement, saving an unchanged record that another desk had deleted would be
// reported as done.
TEST(TableRecord, NothingChangedStillAsksForTheRow)
{
    FakeRecordset rs;
    rs.row = {{"id", "1"}, {"name", "x"}};
    CNoteRecord record(&rs);
    record.CopyRow();
    for (const uint32_t affected : {1u, 0u}) {
        rs.affectedRows = affected;
        EXPECT_EQ(record.Update(), affected ? CTableRecord::WriteResult::Done
                                            : CTableRecord::WriteResult::ChangedElsewhere);
        EXPECT_EQ(rs.statements.last(), "UPDATE note SET `id`=`id` WHERE `id`='1'");
    }
}

// A deletion on condition keys on every key and compares each loaded column;
// a row read again is taken as loaded, and a missing one is told apart.
TEST(TableRecord, DeleteUnchangedAndLoadStoredTellAChangeElsewhere)
{
    FakeRecordset rs;
    rs.row = {{"id", "1"}, {"name", "O`Brien"}, {"note", ""}, {"count", "3"}, {"price", "2.5"}};
    CNoteRecord record(&rs);
    record.CopyRow();
    for (const uint32_t affected : {1u, 0u}) {
        rs.affectedRows = affected;
        // Loaded anew in each round, so both deletions start from the same loaded values.
        record.CopyRow();
        EXPECT_EQ(record.DeleteUnchanged(), affected ? CTableRecord::WriteResult::Done : CTableRecord::WriteResult::ChangedElsewhere);
        // The key comes first, then each other loaded column in dictionary order, empty ones
        // included. Section is missing because the row did not hold it.
        EXPECT_EQ(rs.statements.last(),
                  "DELETE FROM note WHERE `id`='1' and COALESCE(CAST(`name` AS CHAR),'')=BINARY 'O`Brien' and "
                  "COALESCE(CAST(`note` AS CHAR),'')=BINARY '' and COALESCE(CAST(`count` AS CHAR),'')=BINARY '3' and "
                  "COALESCE(CAST(`price` AS CHAR),'')=BINARY '2.5'");
    }

    struct Case {
        int32_t found;
        CTableRecord::WriteResult expected;
    };
    // The query's answer decides: a positive count takes the row as loaded, zero means it is gone,
    // and a negative one means the query failed. In the last two cases no loaded value is left to
    // guard a later save.
    for (const Case c : {Case{1, CTableRecord::WriteResult::Done}, Case{0, CTableRecord::WriteResult::ChangedElsewhere},
                         Case{-1, CTableRecord::WriteResult::Failed}}) {
        CNoteRecord again(&rs);
        again.SetValue("id", "1");
        rs.queryAnswer = c.found;
        EXPECT_EQ(again.LoadStored(), c.expected) << c.found;
        EXPECT_EQ(rs.statements.last(), "SELECT * FROM note WHERE `id`='1'");
        EXPECT_EQ(again.LoadedValue("count"), c.found > 0 ? QStringLiteral("3") : QString()) << c.found;
    }
}
