// The six tables through PM_TABLE_UPGRADE of the built module: a new
// database gets every table in its final shape, the settings move of step 19
// and the maintenance pass on the operation log.
#include "patienttestbase.h"

#include "configxml.h"
#include "tablerecord.h"
#include "upgradekeys.h"

namespace {

class PatientSchemaTest : public PatientTestBase {
protected:
    QStringList Columns(const QString &table)
    {
        QStringList names;
        for (const QStringList &row : db.Rows("SHOW COLUMNS FROM " + table))
            names << row.first();
        return names;
    }
};

TEST_F(PatientSchemaTest, EmptyDatabaseClimbsEveryTableToItsLastStep)
{
    StartModules();
    ASSERT_EQ(descriptors.size(), 6u);
    const struct {
        const char *table;
        int registered;
        int reached;
    } cases[] = {{"PATIENT", 36, 37}, {"patlog", 16, 17},      {"friends", 1, 2},
                 {"overall_check", 2, 3}, {"callin", 2, 3}, {"first_exam", 2, 3}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_STREQ(descriptors[i]->record->GetTableName().toUtf8().constData(),
                     QByteArray(cases[i].table).toLower().constData());
        EXPECT_EQ(descriptors[i]->version, cases[i].registered) << cases[i].table;
        EXPECT_EQ(Upgrade(cases[i].table, 0), cases[i].reached) << cases[i].table;
    }
    // Every column of the record class exists in the table it made.
    for (TABLE_DESC *desc : descriptors) {
        const QStringList columns = Columns(desc->record->GetTableName());
        for (const TABLE_FIELD &field : desc->record->GetFieldList())
            EXPECT_TRUE(columns.contains(field.name, Qt::CaseInsensitive))
                << desc->record->GetTableName().toStdString() << "." << field.name.toStdString();
    }
    EXPECT_EQ(Columns("patient").size(), 52);
    // The patient's total and the waiting times are never single precision.
    EXPECT_EQ(db.Value("SELECT GROUP_CONCAT(CONCAT(table_name,'.',column_name)) FROM information_schema.columns "
                       "WHERE table_schema=DATABASE() AND data_type='float'"),
              QString());
    // A new clinic numbers its patients automatically from the start.
    EXPECT_EQ(parameters.value("PatNumberMode"), "5");
    EXPECT_EQ(Upgrade("operlog", 3), 3);   // not ours: written back unchanged
    // Asked again once complete: nothing to do.
    EXPECT_EQ(Upgrade("patient", 37), 37);
    // A CHAR column takes its whole length in every key: the keys the reports read for a year hold none.
    EXPECT_EQ(db.Value("SELECT GROUP_CONCAT(DISTINCT CONCAT(s.table_name,'.',s.column_name)) FROM "
                       "information_schema.statistics s JOIN information_schema.columns c USING (table_schema, "
                       "table_name, column_name) WHERE s.table_schema=DATABASE() AND s.table_name IN "
                       "('patient','patlog') AND c.data_type='char'"),
              QString());
}

// A day's registrations, a patient's visits and a patient by record number
// are read through keys.
TEST_F(PatientSchemaTest, LookupColumnsAreKeyed)
{
    StartModules();
    const UpgradeKey keys[] = {
        {"patlog", 6, "patient_start", "patient,start_patient"},
        {"patlog", 7, "visit_figures", "start_patient,bOrigin,section,patient,type"},
        {"patient", 25, "str1", "str1"},
        {"patient", 26, "created_section", "start_patient,section"},
        {"patlog", 8, "report_visits", "start_patient,doctor,bOrigin,favorit,patient"},
        {"patlog", 8, "patient_section", "patient,section"},
        {"patlog", 9, "doctor_start", "doctor,start_patient"},
        {"patlog", 12, "first_visits", "bOrigin,start_patient,section,doctor,patient,favorit"},
        {"patient", 27, "created_doctor", "start_patient,first_doctor,section,assist_doctor,id,howKnow,name,sex"},
        {"patient", 28, "recent", "section,last_date"},
        {"patient", 29, "name", "name"},
        {"patient", 35, "id_name", "id,name,str1,mobile"},
        {"patlog", 13, "doctor_visits", "doctor,start_patient,bOrigin,section,patient"},
        {"patlog", 14, "day_doctors", "start_patient,doctor,end_doctor"},
        {"patient", 32, "card", "card"},
        {"patient", 34, "phone", "phone"},
        {"patient", 34, "mobile", "mobile"},
        {"overall_check", 2, "patient", "patient"},
        {"first_exam", 2, "patient_date", "patient,date"},
        {"first_exam", 2, "date", "date"},
        {"callin", 1, "date_time", "date,calltime"},
    };
    EXPECT_EQ(MissingKeys(db, keys, [&](const char *table, int version) { return Upgrade(table, version); }), QStringList());
}

TEST_F(PatientSchemaTest, RecordNumbersAreBackFilledAndOptionsMoveIntoParameters)
{
    ASSERT_TRUE(WriteConfigValues("SysConfig", {{"bAutoNumber", "false"}, {"uCustomBLH", "abc"},
                                                {"bMustBirthday", "false"}}));
    StartModules();
    ASSERT_EQ(Upgrade("patient", 0), 37);
    EXPECT_EQ(parameters.value("PatNumberMode"), "5");
    EXPECT_EQ(parameters.value("MustBirthday"), "0");

    // Step 17 on rows without a record number.
    ASSERT_TRUE(db.Exec("INSERT INTO patient(id,number,str1) VALUES('a',42,''),('b',100000,''),('c',7,'X7')"));
    EXPECT_EQ(Upgrade("patient", 17), 20);   // 20 fails: its column exists
    EXPECT_EQ(db.Rows("SELECT id,str1 FROM patient WHERE id IN('a','b','c') ORDER BY id"),
              (QList<QStringList>{{"a", "000042"}, {"b", "100000"}, {"c", "X7"}}));

    // Step 19: the base makes mode 5 continue after the highest number.
    ASSERT_TRUE(db.Exec("DELETE FROM patient"));
    ASSERT_TRUE(db.Exec("INSERT INTO patient(id,number) SELECT concat('s',seq),seq+10 FROM seq_1_to_120"));
    ASSERT_TRUE(db.Exec("CREATE TABLE operlog(id int auto_increment PRIMARY KEY, date varchar(20), token int)"));
    ASSERT_TRUE(db.Exec("INSERT INTO operlog(token) SELECT 20496 FROM seq_1_to_100"));
    ASSERT_TRUE(db.Exec("INSERT INTO operlog(token) VALUES(20497)"));
    ASSERT_TRUE(WriteConfigValues("SysConfig", {{"uCustomBLH", ""}}));
    EXPECT_EQ(Upgrade("patient", 19), 20);
    EXPECT_EQ(parameters.value("PatNumberMode"), "");
    EXPECT_EQ(parameters.value("PatNumBase"), "30");
}

// Before the key allows one examination per patient, every further row of a
// patient moves into a table of its own, kept whole; the row the page showed
// stays. Birth years that disagree with a whole birth date follow the date.
TEST_F(PatientSchemaTest, DuplicateExaminationsMoveAsideAndBirthYearsFollowTheDate)
{
    StartModules();
    ASSERT_EQ(Upgrade("overall_check", 0), 3);
    ASSERT_TRUE(db.Exec("ALTER TABLE overall_check DROP KEY patient"));
    ASSERT_TRUE(db.Exec("INSERT INTO overall_check(id,patient,cavity1) VALUES('c1','p1','shown'),('c2','p1','second'),"
                        "('c3','p1','third'),('c4','p2','alone')"));
    EXPECT_EQ(Upgrade("overall_check", 2), 3);
    EXPECT_EQ(db.Rows("SELECT id,patient,cavity1 FROM overall_check ORDER BY id"),
              (QList<QStringList>{{"c1", "p1", "shown"}, {"c4", "p2", "alone"}}));
    EXPECT_EQ(db.Rows("SELECT id,patient,cavity1 FROM overall_check_duplicate ORDER BY id"),
              (QList<QStringList>{{"c2", "p1", "second"}, {"c3", "p1", "third"}}));
    EXPECT_FALSE(db.Exec("INSERT INTO overall_check(id,patient) VALUES('c5','p2')"));

    ASSERT_EQ(Upgrade("patient", 0), 37);
    const struct {
        const char *id, *date;
        int year, corrected;
    } rows[] = {{"b1", "19991130", 2000, 1999}, {"b2", "19720608", 2026, 1972}, {"b3", "202602", 2026, 2026},
                {"b4", "20260230", 2026, 2026},  {"b5", "", 1990, 1990},          {"b6", "19850101", 1985, 1985}};
    for (const auto &r : rows)
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO patient(id,birthdaydate,birthday) VALUES('%1','%2',%3)")
                                .arg(QLatin1String(r.id), QLatin1String(r.date))
                                .arg(r.year)));
    EXPECT_EQ(Upgrade("patient", 33), 37);
    for (const auto &r : rows)
        EXPECT_EQ(db.Value(QStringLiteral("SELECT birthday FROM patient WHERE id='%1'").arg(QLatin1String(r.id))),
                  QString::number(r.corrected))
            << r.id;
}

TEST_F(PatientSchemaTest, MaintenanceGivesOldCreationEntriesTheirToken)
{
    StartModules();
    ASSERT_TRUE(db.Exec("CREATE TABLE operlog(id int auto_increment PRIMARY KEY, oper varchar(10), obj "
                        "varchar(20), token int)"));
    ASSERT_TRUE(db.Exec("INSERT INTO operlog(oper,obj,token) VALUES('新增','患者',0),('修改','患者',0),"
                        "('新增','收费',0),('新增','患者',5)"));
    QStringList progress;
    bus.AddHandler(PM_TABLE_PROGRESS, [&](intptr_t a, intptr_t) {
        progress << QString::fromUtf8(reinterpret_cast<const char *>(a));
    });
    int32_t headOffice = 1;
    bus.AddHandler(PM_SETTING_IS_HEAD_OFFICE,
                   [&](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = headOffice; });
    bus.Send(PM_TABLE_MAINTAIN);
    EXPECT_EQ(db.Value("SELECT count(*) FROM operlog WHERE token=20496"), "0");
    headOffice = 0;
    bus.Send(PM_TABLE_MAINTAIN);
    EXPECT_EQ(db.Value("SELECT group_concat(token ORDER BY id) FROM operlog"), "20496,0,0,5");
    // The visits' summary is rebuilt at a head office too.
    EXPECT_EQ(progress, QStringList({"开始重建每日就诊汇总...", "开始重建每日就诊汇总...", "修复患者相关的操作日志已经完成!"}));
}

} // namespace
