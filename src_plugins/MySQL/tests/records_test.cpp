// Record statements against the real server: awkward texts are stored in
// their stored form, keys of any text work, and no value changes a statement.
#include "poolfixture.h"

#include "tablerecord.h"

#include <gtest/gtest.h>

namespace {

class CMemoRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;
    QString GetTableName() override { return QStringLiteral("memo"); }
    TABLE_FIELD_LIST &GetFieldList() override
    {
        static TABLE_FIELD_LIST fields{{"id", "ID", FIELD_KEY}, {"name", "名称"}, {"note", "备注"}};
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
        ASSERT_TRUE(db.Exec("CREATE TABLE memo(id varchar(40) primary key, name varchar(100) default '', "
                            "note text) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"))
            << db.LastError().toStdString();
        rs = pool.Acquire();
    }
    ~RecordsTest() override
    {
        if (rs)
            rs->Release();
    }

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
        read.m_pRecordset = nullptr;
        EXPECT_EQ(read.GetNote(), c.stored);

        record.SetValue("note", c.value + c.value);
        ASSERT_TRUE(record.Update());
        ASSERT_EQ(rs->Query(("SELECT note FROM memo WHERE id='" + id + "'").toUtf8().constData()), 1);
        EXPECT_EQ(QString::fromUtf8(rs->GetField("note")), c.stored + c.stored);
    }
    EXPECT_EQ(Rows(), n) << "the table survives every value";
}

TEST_F(RecordsTest, KeysOfAnyTextSaveAndDelete)
{
    ASSERT_NE(rs, nullptr);
    for (const QString &key : {QString("k'1"), QString("k\\2"), QString("' or '1'='1"), QString("键")}) {
        SCOPED_TRACE(key.toStdString());
        CMemoRecord record(rs);
        record.SetValue("id", key);
        record.SetValue("name", "first");
        ASSERT_TRUE(record.Save());   // not there: INSERT
        record.SetValue("name", "second");
        ASSERT_TRUE(record.Save());   // found: UPDATE
        EXPECT_EQ(rs->GetAffectedRows(), 1u);
    }
    EXPECT_EQ(Rows(), 4);
    ASSERT_EQ(rs->Query("SELECT name FROM memo WHERE id='k\\'1'"), 1);
    EXPECT_STREQ(rs->GetField("name"), "second");

    CMemoRecord injection(rs);
    injection.SetValue("id", "' or '1'='1");
    ASSERT_TRUE(injection.Delete());
    EXPECT_EQ(rs->GetAffectedRows(), 1u) << "only the row with that very key";
    EXPECT_EQ(Rows(), 3);
}
