// The three treatment tables: created on an empty database, brought up from
// an older release's tables, and written through the record class.
#include "halvickfixture.h"

#include "tablerecord.h"
#include "treatmentrecord.h"
#include "treatmentschema.h"

namespace {

// The expected columns of each table after a full upgrade. The lists are compared as they stand,
// so order and letter case count, and a new column must be added at its place here.
const QMap<QString, QStringList> kColumns = {
    {"treatment", {"id", "patient", "doctor", "date", "BP_H", "BP_L", "XBS", "ZS", "JC", "ZD", "ZL", "isMilkTooth",
                   "pos1", "pos2", "pos3", "pos4", "note", "bOrigin", "nurse", "image", "milk1", "milk2", "milk3",
                   "milk4", "illdate", "image2", "image3", "docnote", "assist_doctor", "JWS", "FZJC", "section", "type",
                   "custom"}},
    {"template", {"id", "name", "spell", "p1", "p2", "p3", "p4", "p5", "parent", "code", "XBS", "FZJC", "JWS",
                  "docnote", "custom"}},
    {"treat_term", {"id", "code", "name", "spell", "class", "parent", "col"}},
};

} // namespace

TEST_F(HalvickDatabaseTest, EmptyDatabaseGetsEveryTableWithItsPhrases)
{
    ASSERT_EQ(descriptors.size(), 3u);
    UpgradeAll();
    for (TABLE_DESC *desc : descriptors) {
        // A table name that kColumns lacks yields an empty list, so an unexpected table fails the
        // comparison.
        const QString table = desc->record->GetTableName();
        EXPECT_EQ(Columns(table), kColumns.value(table)) << table.toStdString();
        // Each field a record class declares needs a column, or a statement naming that field
        // would fail.
        for (const TABLE_FIELD &field : desc->record->GetFieldList())
            EXPECT_TRUE(Columns(table).contains(field.name)) << table.toStdString() << " " << field.name.toStdString();
    }
    // 11, 11 and 4 phrases make the 26 rows counted at the end, where the total must not have
    // grown after further upgrade calls.
    EXPECT_EQ(db.Value("SELECT GROUP_CONCAT(CONCAT(class,':',n) ORDER BY class) FROM "
                       "(SELECT class, COUNT(*) n FROM term GROUP BY class) c"),
              QStringLiteral("47:11,48:11,49:4"));
    EXPECT_EQ(db.Value("SELECT GROUP_CONCAT(code ORDER BY code) FROM term WHERE class=49"), QStringLiteral("1,2,3,4"));
    EXPECT_EQ(db.Value("SELECT CONCAT(name,'/',spell) FROM term WHERE class=48 AND code=5"), QStringLiteral("(I)/(I)"));
    EXPECT_EQ(db.Value("SELECT LENGTH(id) FROM term WHERE class=47 AND code=1"), QStringLiteral("32"));
    // Complete tables, asked again, stay; other tables are not ours.
    EXPECT_EQ(Upgrade("TREATMENT", 19), 19);
    EXPECT_EQ(Upgrade("patient", 4), 4);
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM term"), QStringLiteral("26"));
}

TEST_F(HalvickDatabaseTest, OlderTablesAreBroughtUpOnce)
{
    // A record table one step short, and phrases of old still in the term table.
    ASSERT_TRUE(db.Exec("CREATE TABLE treatment(id char(32) NOT NULL PRIMARY KEY, patient char(32) NOT NULL default '',"
                        "doctor char(32) NOT NULL default '', date char(8) default '', section char(32) NOT NULL "
                        "default '', type varchar(100) NOT NULL default '')"));
    // One phrase in class 5, which moves to treat_term later, and one in class 49, which stays in
    // term.
    ASSERT_TRUE(db.Exec("INSERT INTO term VALUES('t1',1,'龋齿','qc',5),('t2',1,'牙痛','yt',49)"));
    // The phrases are added beside the row already there: 26 new ones and t2 make 27, even though
    // t2 has the same class and code as a new one.
    EXPECT_EQ(Upgrade("treatment", 17), 18);
    EXPECT_TRUE(Columns("treatment").contains("custom"));
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM term WHERE class IN (47,48,49)"), QStringLiteral("27"));
    // Making treat_term moves the class 5 phrase over, with col set to -1, and removes it from
    // term, so it exists in only one of the two tables.
    EXPECT_EQ(Upgrade("treat_term", 0), 4);
    EXPECT_EQ(db.Value("SELECT CONCAT(name,'/',class,'/',col) FROM treat_term"), QStringLiteral("龋齿/5/-1"));
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM term WHERE class=5"), QStringLiteral("0"));
    // Old templates are numbered in the order the server returns them.
    ASSERT_TRUE(db.Exec("CREATE TABLE template (id char(32) NOT NULL default '',name char(200) NOT NULL default '',"
                        "spell char(20) default '',p1 char(250),p2 char(250),p3 char(250),p4 char(250),p5 char(250),"
                        "PRIMARY KEY (id))"));
    // Neither row has a code, as the table does not have that column yet.
    ASSERT_TRUE(db.Exec("INSERT INTO template(id,name) VALUES('a','甲'),('b','乙')"));
    EXPECT_EQ(Upgrade("template", 1), 6);
    EXPECT_EQ(db.Value("SELECT GROUP_CONCAT(code ORDER BY id) FROM template"), QStringLiteral("1,2"));
}

TEST_F(HalvickDatabaseTest, LetterToothCodesBecomeTokensAtStepEight)
{
    ASSERT_TRUE(db.Exec("CREATE TABLE treatment(id char(20) NOT NULL PRIMARY KEY, patient char(20) default '',"
                        "doctor char(20) default '',date char(8) default '',BP_H char(10) default '',"
                        "BP_L char(10) default '',XBS text,ZS text,JC text,ZD text,ZL text,isMilkTooth int default 0,"
                        "pos1 char(50) default '',pos2 char(50) default '',pos3 char(50) default '',"
                        "pos4 char(50) default '',note text,bOrigin bool default 1,nurse char(20) default '',"
                        "image char(32) default '',milk1 char(32) default '',milk2 char(32) default '',"
                        "milk3 char(32) default '',milk4 char(32) default '',illdate char(8) default '')"));
    // Each text column tests one case. The doubled apostrophe is SQL quoting for a single one,
    // which must survive when the converted text is written back.
    ASSERT_TRUE(db.Exec("INSERT INTO treatment(id,XBS,ZS,JC,ZD,ZL) VALUES('r1','a8','A6 ab1','C5 it''s','d3D5','')"));
    // Starting at step 8 runs the conversion and the later steps in one call.
    EXPECT_EQ(Upgrade("treatment", 8), 19);
    // A past history longer than the 200 characters of old fits.
    EXPECT_EQ(db.Value("SELECT column_type FROM information_schema.columns WHERE table_schema=DATABASE() AND "
                       "table_name='treatment' AND column_name='JWS'"),
              QStringLiteral("text"));
    // In "A6 ab1" only b1 changes: A6 is no valid code and the first a has no digit after it. In
    // "d3D5" two codes stand side by side and both are converted.
    EXPECT_EQ(db.Rows("SELECT XBS,ZS,JC,ZD,ZL FROM treatment").value(0),
              QStringList({"*18", "A6 a*21", "*85 it's", "*33*75", ""}));
}

TEST_F(HalvickDatabaseTest, TableWithoutOnsetDateGetsItAtStepTen)
{
    // Has image2, image3 and docnote but no illdate, so the column has to be added even though the
    // version is already at 10.
    ASSERT_TRUE(db.Exec("CREATE TABLE treatment(id char(20) NOT NULL PRIMARY KEY, patient char(20) default '',"
                        "doctor char(20) default '',date char(8) default '',nurse char(20) default '',"
                        "image char(32) default '',image2 char(32) default '',image3 char(32) default '',"
                        "docnote text)"));
    EXPECT_EQ(Upgrade("treatment", 10), 19);
    EXPECT_TRUE(Columns("treatment").contains("illdate"));
    // A failing step keeps its version for the next start.
    ASSERT_TRUE(db.Exec("DROP TABLE treatment"));
    // With the table gone the step cannot succeed, and the version comes back as 11 and not a
    // higher number.
    EXPECT_EQ(Upgrade("treatment", 11), 11);
}

TEST(TreatmentToothCodes, LettersOfOldBecomeFdiTokens)
{
    // Lower-case a, b, c, d become quadrants 1, 2, 4, 3 and upper-case A, B, C, D become 5, 6, 8,
    // 7, so c1 gives *41 and D1 gives *71. Digits that do not fit, as in A6 and d9, leave the text
    // as it was.
    const struct {
        const char *text;
        const char *converted;
    } cases[] = {
        {"a8", "*18"}, {"A6", "A6"}, {"ab1", "a*21"}, {"C5", "*85"}, {"A1 B5 c1 D1", "*51 *65 *41 *71"},
        {"d9", "d9"},  {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TreatmentSchema::ConvertLegacyToothCodes(QString::fromUtf8(c.text)), QString::fromUtf8(c.converted))
            << c.text;
}

TEST_F(HalvickDatabaseTest, RecordWritesOnlyItsValuesAndNeverTheBranch)
{
    UpgradeAll();
    // Stays null if no handler answers, hence the assert. The records below share this one
    // recordset, so it is released only after their last use.
    IDbRecordset *recordset = nullptr;
    bus.Send(PM_DB_GET_RECORDSET, 0, reinterpret_cast<intptr_t>(&recordset));
    ASSERT_TRUE(recordset);
    CTreatmentRecord record(recordset);
    record.SetId("r1");
    record.SetPatient("p1");
    record.SetDoctor("d'1");
    // The branch is set here, yet the inserted row must have an empty section.
    record.SetValue("section", "elsewhere");
    EXPECT_TRUE(record.Insert());
    // The apostrophe in the doctor's id is stored as a backquote. bOrigin was never set on the
    // record, so its 1 comes from the table.
    EXPECT_EQ(db.Rows("SELECT id,patient,doctor,section,date,bOrigin FROM treatment").value(0),
              QStringList({"r1", "p1", "d`1", "", "", "1"}));
    // The C++ text contains a single backslash, which is stored as a slash; the apostrophe is
    // replaced as on insert.
    record.SetZS("it's \\ here");
    EXPECT_EQ(record.Update(), CTableRecord::WriteResult::Done);
    EXPECT_EQ(db.Value("SELECT ZS FROM treatment"), QStringLiteral("it`s / here"));

    // A bound record reads the row; an empty number reads 0.
    ASSERT_GT(recordset->Query("select * from treatment"), 0);
    CTreatmentRecord bound(recordset);
    EXPECT_EQ(bound.GetDoctor(), QStringLiteral("d`1"));
    EXPECT_EQ(bound.GetIsMilkTooth(), 0);
    // Without a recordset there is no row to read from, and the number getter still answers 0.
    CTreatmentRecord detached;
    EXPECT_EQ(detached.GetIsMilkTooth(), 0);
    // Only columns outside the dictionary: the statement fails.
    CTreatmentRecord stray(recordset);
    stray.SetValue("unknown", "x");
    EXPECT_FALSE(stray.Insert());
    recordset->Release();
}
