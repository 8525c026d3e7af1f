// Tables are created InnoDB/utf8mb4 like every table of the system.
#include "patientschema.h"

#include "configxml.h"
#include "dayvisits.h"
#include "sqlquote.h"
#include "trace.h"
#include "upgradesteps.h"
#include "xmldomopt.h"

#include <QByteArray>
#include <QString>


namespace PatientSchema {

namespace {

constexpr const char *kEngine = "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";

QByteArray WithEngine(const char *columns)
{
    return QByteArray(columns) + kEngine;
}

const QByteArray kCreatePatient = WithEngine(
    "CREATE TABLE patient(id char(20) NOT NULL default '',number int(11) NOT NULL auto_increment,"
    "card char(40) default '',name char(30) default '',birthday int(11) default '0',spell char(30) default '',"
    "sex char(2) default '',first_date char(8) default '',last_date char(8) default '',address char(60) default '',"
    "first_doctor char(20) default '',last_doctor char(20) default '',zip char(6) default '',"
    "work_unit char(60) default '',phone char(60) default '',email char(40) default '',note text,GMS text,"
    "str1 char(60) default '',JWS text,PRIMARY KEY (number),KEY id (id))");
const QByteArray kCreatePatlog = WithEngine(
    "CREATE TABLE patlog(id char(32) NOT NULL default '' PRIMARY KEY, patient char(32) NOT NULL default '',"
    "doctor char(32) NOT NULL default '',section char(32) NOT NULL default '',aim char(100) NOT NULL default '',"
    "favorit char(32) NOT NULL default '',bOrigin bool NOT NULL default '0',start_patient char(19) NOT NULL "
    "default '',start_doctor char(19) NOT NULL default '',end_doctor char(19) NOT NULL default '',time_wait float "
    "NOT NULL default '0',time_cure float NOT NULL default '0')");
const QByteArray kCreateFriends = WithEngine("CREATE TABLE friends(id char(20) NOT NULL PRIMARY KEY, ida char(30) "
                                         "default '',idb char(30) default '',note text default '')");
const QByteArray kCreateOverallCheck = WithEngine(
    "CREATE TABLE overall_check(id char(20) NOT NULL PRIMARY KEY, patient char(20) default '',date char(10) "
    "default '',cavity1 char(100) default '',cavity2 char(100) default '',cavity3 char(100) default '',cavity4 "
    "char(100) default '',cavity5 char(100) default '',fillTxt1 char(40) default '',fillTxt2 char(40) default '',"
    "fillTxt3 char(40) default '',fillPos1 char(100) default '',fillPos2 char(100) default '',fillPos3 char(100) "
    "default '',defectPos1 char(100) default '',defectPos2 char(100) default '',defectPos3 char(100) default '',"
    "defectTxt3 char(40) default '',repairPos1 char(100) default '',repairPos2 char(100) default '',repairTxt2 "
    "char(40) default '',repairPos3 char(100) default '',repairPos4 char(100) default '',repairTxt4 char(40) "
    "default '',losePos char(100) default '',repair2Pos1 char(100) default '',repair2Txt1 char(40) default '',"
    "repair2Pos2 char(100) default '',repair2Txt2 char(40) default '',repair2Pos3 char(100) default '',repair2Txt3 "
    "char(40) default '',deformPos1 char(100) default '',deformPos2 char(100) default '',deformPos3 char(100) "
    "default '',deformTxt3 char(40) default '',deformPos4 char(100) default '',deformTxt4 char(40) default '',"
    "concretionPos1 char(100) default '',concretionPos2 char(100) default '',concretionPos3 char(100) default '',"
    "gumPos1 char(100) default '',gumPos2 char(100) default '',gumPos3 char(100) default '',pocketPos4 char(100) "
    "default '',pocketPos5 char(100) default '',pocketPos6 char(100) default '',loosePos1 char(100) default '',"
    "loosePos2 char(100) default '',loosePos3 char(100) default '',other text default '',advice text default '',"
    "complaint text default '',complaintPos char(100) default '',urgency int(11) default '0',spanYears char(10) "
    "default '',spanMonths char(10) default '',spanDays char(10) default '',spanHours char(10) default '',present1 "
    "char(100) default '',present1txt char(40) default '',present2 char(100) default '',present3 char(100) default "
    "'',present4 char(100) default '',present5 char(100) default '',present6 char(100) default '',previous1 "
    "char(100) default '',previous1txt char(40) default '',previous2 char(100) default '',previous2txt char(40) "
    "default '',previous3 char(100) default '',previous3txt char(100) default '',previous4 char(100) default '',"
    "previous4txt char(40) default '',previous5 char(100) default '',previous5txt1 char(40) default '',"
    "previous5txt2 char(40) default '',medicine1 char(100) default '',medicine1txt char(40) default '',medicine2 "
    "char(100) default '',medicine2txt char(40) default '',medicine3 char(100) default '',medicine3txt char(100) "
    "default '',medicine4 char(100) default '',medicine5txt text default '')");
const QByteArray kCreateCallin = WithEngine(
    "CREATE TABLE callin(id char(32) NOT NULL PRIMARY KEY, date char(10) NOT NULL default '',calltime char(10) NOT "
    "NULL default '',patient char(32) NOT NULL default '',name char(20) NOT NULL default '',number char(20) NOT NULL "
    "default '',phone char(20) NOT NULL default '',state char(10) NOT NULL default '',channel char(10) NOT NULL "
    "default '')");
const QByteArray kCreateFirstExam = WithEngine(
    "CREATE TABLE first_exam(id char(32) NOT NULL PRIMARY KEY, date char(20) NOT NULL default '',patient char(32) "
    "NOT NULL default '',doctor char(32) NOT NULL default '',nurse char(32) NOT NULL default '',note text NOT NULL "
    "default '')");

QString SqlInt(IDbRecordset *recordset, const char *sql, const char *column)
{
    if (recordset->Query(sql) <= 0)
        return QString();
    return QString::fromUtf8(recordset->GetField(column));
}

// Record numbering and the birthday rule used to be options of each
// workstation; they become system parameters that hold for every one.
bool MoveSysConfigOptions(IDbRecordset *recordset, PFN_BUS_SEND busSend)
{
    CXmlDomOpt xml;
    if (!CXmlDomOpt::IsInitialComSuccess())
        return false;
    xml.LoadFile(ConfigXmlPath());
    QString value;
    xml.GetValue(value, QStringLiteral("SysConfig/bAutoNumber"));
    if (value == QLatin1String("true")) {
        value = QStringLiteral("5");
    } else {
        xml.GetValue(value, QStringLiteral("SysConfig/uCustomBLH"));
        if (!value.isEmpty())
            value = QStringLiteral("5");
    }
    // A new clinic (no patient yet, no older option) numbers its patients
    // automatically instead of saving them without a record number.
    if (value.isEmpty() && !xml.NodeExists(QStringLiteral("SysConfig/bAutoNumber"))
        && SqlInt(recordset, "select count(*) as n from patient", "n").toInt() == 0)
        value = QStringLiteral("5");
    BusSend<PM_SETTING_SET>(busSend, "PatNumberMode", value.toUtf8().constData());
    if (xml.NodeExists(QStringLiteral("SysConfig/bMustBirthday"))) {
        QString must;
        xml.GetValue(must, QStringLiteral("SysConfig/bMustBirthday"));
        const char *flag = must == QLatin1String("false") ? "0" : "1";
        BusSend<PM_SETTING_SET>(busSend, "MustBirthday", flag);
    }
    const int max = SqlInt(recordset, "select max(number) as max from patient", "max").toInt();
    const QByteArray countSql =
        QByteArray("select count(*) as sum from operlog where token=") + QByteArray::number(NET_PATIENT_ADDED);
    const int sum = SqlInt(recordset, countSql.constData(), "sum").toInt();
    const QByteArray base = QByteArray::number(max - sum);
    BusSend<PM_SETTING_SET>(busSend, "PatNumBase", base.constData());
    xml.Close();
    return true;
}

// Contraindications every clinic asks about, offered as terms from the start.
// Only the ones missing go in: a run killed after some of them runs again.
bool AddRemindTerms(IDbRecordset *recordset, PFN_BUS_SEND busSend)
{
    const struct {
        const char *name;
        const char *spell;
    } terms[] = {{"高血压", "gxy"}, {"糖尿病", "tnb"}, {"心脏病", "xzb"}};
    int code = 1;
    for (const auto &term : terms) {
        QString id;
        BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
        const QString name = SqlQuote(QString::fromUtf8(term.name));
        const QString sql = QStringLiteral("insert into term (id, code, name, spell, class) select %1, %2, %3, %4, '50' "
                                           "from dual where not exists (select 1 from term where class='50' and name=%3)")
                                .arg(SqlQuote(id.left(32)), QString::number(code++), name,
                                     SqlQuote(QString::fromUtf8(term.spell)));
        recordset->Execute(sql.toUtf8().constData());
    }
    return true;
}

// Numbers for records that had none, and no section for anybody: each
// statement on its own, and the version rises whatever they answer.
bool NumberRecords(IDbRecordset *recordset)
{
    recordset->Execute("update patient set str1=LPAD(number,6,'0') where number<100000 and str1=''");
    recordset->Execute("update patient set str1=number where number>=100000 and str1=''");
    recordset->Execute("UPDATE patient set section=''");
    return true;
}

// One examination row per patient: the row the page has always shown (the
// first by id) stays, every other row of the same patient moves into
// overall_check_duplicate, never deleted, before the key makes a second one
// impossible. The key decides the step.
bool MoveDuplicateChecks(IDbRecordset *recordset)
{
    if (!recordset->Execute("CREATE TABLE IF NOT EXISTS overall_check_duplicate LIKE overall_check") ||
        !recordset->Execute("INSERT IGNORE INTO overall_check_duplicate SELECT o.* FROM overall_check o WHERE EXISTS "
                            "(SELECT 1 FROM overall_check f WHERE f.patient=o.patient AND f.id<o.id)"))
        return false;
    const uint32_t moved = recordset->GetAffectedRows();
    if (!recordset->Execute("DELETE o FROM overall_check o JOIN overall_check_duplicate d ON d.id=o.id"))
        return false;
    Trace("overall_check: %u duplicate rows moved to overall_check_duplicate", moved);
    return recordset->Execute("ALTER TABLE overall_check ADD UNIQUE KEY IF NOT EXISTS patient (patient)");
}

// The steps of the six tables (rules of a step: upgradesteps.h); steps 19
// and 22 of patient reach other modules through busSend.
CUpgradeSteps Steps(PFN_BUS_SEND busSend)
{
    using namespace UpgradeStep;
    return CUpgradeSteps({
        {"patient", kPatientVersion, {
            Create(3, 3, {kCreatePatient.constData()}),
            At(3, {"ALTER TABLE patient ADD mobile char(15) default ''"}),
            At(4, {"ALTER TABLE patient ADD cureKey char(40) default '',ADD occupation char(20) default '',ADD country "
                   "char(20) default '',ADD nation char(20) default '',ADD keeper char(40) default '',ADD bAnyTimeCall "
                   "bool default 1,ADD OKTimeCall char(40) default '',ADD bAnyTimeCure bool default 1,ADD OKTimeCure "
                   "char(40) default '',ADD aim char(60) default '',ADD style char(60) default '',ADD favorit char(20) "
                   "default '',ADD howKnow char(100) default '',ADD sum float default 0.0,ADD bOrigin bool default 1"}),
            At(5, {}),
            At(6, {"ALTER TABLE patient ADD start_patient char(19) default '',ADD start_doctor char(19) default ''"}),
            At(7, {"ALTER TABLE patient ADD photo char(20) default ''"}),
            At(8, {"ALTER TABLE patient ADD cardid char(20) default '',ADD birthdaydate char(8) default ''"}),
            At(9, {"ALTER TABLE patient ADD state int(11) default 2"}),
            At(10, {"ALTER TABLE patient ADD assist_doctor char(20) default ''"}),
            At(11, {"ALTER TABLE patient ADD section char(20) default ''"}),
            At(12, {"ALTER TABLE patient ADD end_doctor char(19) default ''"}),
            At(13, {"ALTER TABLE patient ADD sort char(20) default ''"}),
            At(14, {"ALTER TABLE patient MODIFY id char(32) NOT NULL default '',MODIFY first_doctor char(32) NOT NULL "
                    "default '',MODIFY assist_doctor char(32) NOT NULL default '',MODIFY last_doctor char(32) NOT NULL "
                    "default '',MODIFY favorit char(32) NOT NULL default '',MODIFY photo char(32) NOT NULL default '',"
                    "MODIFY section char(32) NOT NULL default ''"}),
            At(15, {"ALTER TABLE patient MODIFY mobile char(60) NOT NULL default ''"}),
            At(16, {"ALTER TABLE patient ADD bRefuse bool NOT NULL default 0"}),
            Always(17, {}, &NumberRecords),
            Always(18, {"UPDATE patient set assist_doctor='',start_patient=first_date"}),
            At(19, {}, [busSend](IDbRecordset *rs) { return MoveSysConfigOptions(rs, busSend); }),
            At(20, {"ALTER TABLE patient ADD feeType tinyint NOT NULL default 0"}),
            At(21, {"ALTER TABLE patient ADD wechat char(50) NOT NULL default ''"}),
            At(22, {"ALTER TABLE patient ADD remind char(255) NOT NULL default ''"},
               [busSend](IDbRecordset *rs) { return AddRemindTerms(rs, busSend); }),
            At(23, {"ALTER TABLE patient ADD bStop char(1) NOT NULL default '0'"}),
            ToDouble(24, "patient", {"sum"}),
            // The imaging bridge finds a patient by record number.
            At(25, {"ALTER TABLE patient ADD KEY IF NOT EXISTS str1 (str1)"}),
            // The branches' day book counts each branch's new patients of a range of days on this key alone.
            At(26, {"ALTER TABLE patient ADD KEY IF NOT EXISTS created_section (start_patient, section)"}),
            // The report centre counts and lists a range's new patients per doctor on this key alone.
            At(27, {"ALTER TABLE patient ADD KEY IF NOT EXISTS created_doctor (start_patient, first_doctor, section, "
                    "assist_doctor, id, howKnow, name, sex)"}),
            // The work list's recent patients of this clinic, newest first.
            At(28, {"ALTER TABLE patient ADD KEY IF NOT EXISTS recent (section, last_date)"}),
            // A new patient's name checked against those on file; a picture's owner found by name.
            At(29, {"ALTER TABLE patient ADD KEY IF NOT EXISTS name (name)"}),
            // A CHAR column of utf8mb4 takes its full length in every key that holds it; as VARCHAR the
            // keys the report centre reads over a year (created_doctor above all) are a fifth of the size.
            At(30, {"ALTER TABLE patient MODIFY id varchar(32) NOT NULL default '', MODIFY name varchar(30) default '', "
                    "MODIFY sex varchar(2) default '', MODIFY last_date varchar(8) default '', MODIFY first_doctor "
                    "varchar(32) NOT NULL default '', MODIFY str1 varchar(60) default '', MODIFY howKnow varchar(100) "
                    "default '', MODIFY start_patient varchar(19) default '', MODIFY assist_doctor varchar(32) NOT NULL "
                    "default '', MODIFY section varchar(32) NOT NULL default ''"}),
            // The charge windows' lists name a year's thousands of patients by id on this key alone; through
            // the id key each name read a page of the table.
            At(31, {"ALTER TABLE patient ADD KEY IF NOT EXISTS id_name (id, name)"}),
            // Each card swipe finds its patient.
            At(32, {"ALTER TABLE patient MODIFY card varchar(40) default '', ADD KEY IF NOT EXISTS card (card)"}),
            // The birth year follows a whole birth date where the two disagree.
            At(33, {"UPDATE patient SET birthday=CAST(LEFT(birthdaydate,4) AS UNSIGNED) WHERE birthdaydate REGEXP "
                    "'^[0-9]{8}$' AND STR_TO_DATE(birthdaydate,'%Y%m%d') IS NOT NULL AND "
                    "birthday<>CAST(LEFT(birthdaydate,4) AS UNSIGNED)"}),
            // An incoming call finds its caller by the whole number before any pattern search.
            At(34, {"ALTER TABLE patient MODIFY phone varchar(60) default '', MODIFY mobile varchar(60) NOT NULL "
                    "default '', ADD KEY IF NOT EXISTS phone (phone), ADD KEY IF NOT EXISTS mobile (mobile)"}),
            // The report centre's long lists name a year's patients with number and mobile from this key
            // alone, small enough to stay in the pool; through the id key each row read a page of the table.
            At(35, {"ALTER TABLE patient DROP KEY IF EXISTS id_name, ADD KEY id_name (id, name, str1, mobile)"}),
            // A deletion's first commit marks the row; saves refuse a marked patient and a later start
            // finishes what a desk left.
            At(36, {"ALTER TABLE patient ADD COLUMN IF NOT EXISTS deleting tinyint NOT NULL default 0"}),
        }},
        {"patlog", kPatlogVersion, {
            Create(1, 1, {kCreatePatlog.constData()}),
            At(1, {"ALTER TABLE patlog ADD feeType tinyint NOT NULL default 0"}),
            At(2, {"ALTER TABLE patlog ADD state tinyint NOT NULL default 0"}),
            At(3, {"ALTER TABLE patlog ADD type tinyint NOT NULL default 0 ,ADD out_doctor char(32) NOT NULL default '' "
                   ",ADD out_time char(20) NOT NULL default ''"}),
            // end_patient of old rows: they were accepted when they were triaged.
            At(4, {"ALTER TABLE patlog ADD end_patient char(19) NOT NULL default '',ADD time_waitcure "
                   "float NOT NULL default '0'",
                   "UPDATE patlog set end_patient=start_doctor"}),
            ToDouble(5, "patlog", {}, {"time_wait", "time_cure", "time_waitcure"}),
            // One patient's visits in date order.
            At(6, {"ALTER TABLE patlog ADD KEY IF NOT EXISTS patient_start (patient,start_patient)"}),
            // A day's registrations (the work list, the doctors' picker, the statistics) and the
            // branches' day book, which counts the visits of a range of days and finds first visits
            // on this key alone.
            At(7, {"ALTER TABLE patlog ADD KEY IF NOT EXISTS visit_figures (start_patient, bOrigin, section, patient, type)"}),
            // The report centre counts a range's visits per doctor and finds first visits on the first key
            // alone, and counts each new patient's own visits on the second.
            At(8, {"ALTER TABLE patlog ADD KEY IF NOT EXISTS report_visits (start_patient, doctor, bOrigin, favorit, "
                   "patient), ADD KEY IF NOT EXISTS patient_section (patient, section)"}),
            // The doctors who ever saw a patient (the report centre's doctor list), read from the key.
            At(9, {"ALTER TABLE patlog ADD KEY IF NOT EXISTS doctor_start (doctor, start_patient)"}),
            // As for the patients: the visits' keys, read for a year, shrink to a third.
            At(10, {"ALTER TABLE patlog MODIFY id varchar(32) NOT NULL default '', MODIFY patient varchar(32) NOT NULL "
                    "default '', MODIFY doctor varchar(32) NOT NULL default '', MODIFY section varchar(32) NOT NULL "
                    "default '', MODIFY favorit varchar(32) NOT NULL default '', MODIFY start_patient varchar(19) NOT "
                    "NULL default ''"}),
            // A range's first visits (the takings of first-visit patients), only they read, by branch and doctor.
            At(11, {"ALTER TABLE patlog ADD KEY IF NOT EXISTS first_visits (bOrigin, start_patient, section, doctor, "
                    "patient)"}),
            // The report centre counts a range's first visits that asked for their doctor on this key alone.
            At(12, {"ALTER TABLE patlog DROP KEY IF EXISTS first_visits, ADD KEY first_visits (bOrigin, start_patient, "
                    "section, doctor, patient, favorit)"}),
            // One doctor's visits of a range counted, and his first-visit patients found, on this key alone:
            // through the doctor's key each visit read a page of the table.
            At(13, {"ALTER TABLE patlog ADD KEY IF NOT EXISTS doctor_visits (doctor, start_patient, bOrigin, section, "
                    "patient)"}),
            // The doctors' picker counts a day's visits per doctor, open and finished, on this key alone:
            // through the day's key each of the chain's visits of the day read a page of the table.
            At(14, {"ALTER TABLE patlog MODIFY end_doctor varchar(19) NOT NULL default '', ADD KEY IF NOT EXISTS "
                    "day_doctors (start_patient, doctor, end_doctor)"}),
            // The year's visit figures read a summary of the visits by day, kept by triggers on patlog.
            At(15, {}, DayVisits::Summary().InstallStep()),
            // The triggers stand aside while a bulk change keeps the summary set-wise; they sum as before.
            At(16, {}, DayVisits::Summary().RemakeTriggersStep()),
        }},
        {"friends", kFriendsVersion, {
            Create(1, 1, {kCreateFriends.constData()}),
            At(1, {"ALTER TABLE friends MODIFY id char(32) NOT NULL default '',MODIFY ida char(32) NOT NULL "
                   "default '',MODIFY idb char(32) NOT NULL default ''"}),
        }},
        {"overall_check", kOverallCheckVersion, {
            Create(1, 1, {kCreateOverallCheck.constData()}),
            At(1, {"ALTER TABLE overall_check MODIFY id char(32) NOT NULL default '',MODIFY patient "
                   "char(32) NOT NULL default ''"}),
            At(2, {}, &MoveDuplicateChecks),
        }},
        {"callin", kCallinVersion, {
            Create(1, 1, {kCreateCallin.constData()}),
            // The day's calls in time order.
            At(1, {"ALTER TABLE callin ADD KEY IF NOT EXISTS date_time (date, calltime)"}),
            // A caller's name and number as wide as the patient's they are copied from.
            At(2, {"ALTER TABLE callin MODIFY name varchar(30) NOT NULL default '', MODIFY number varchar(60) NOT "
                   "NULL default '', MODIFY phone varchar(60) NOT NULL default ''"}),
        }},
        {"first_exam", kFirstExamVersion, {
            Create(1, 1, {kCreateFirstExam.constData()}),
            At(1, {"ALTER TABLE first_exam ADD section char(32) NOT NULL default ''"}),
            // One patient's examinations by date, and a day's.
            At(2, {"ALTER TABLE first_exam ADD KEY IF NOT EXISTS patient_date (patient, date), ADD KEY IF NOT EXISTS "
                   "date (date)"}),
        }},
    });
}

} // namespace

bool IsOwnTable(const char *table)
{
    return Steps(nullptr).Owns(table);
}

int Upgrade(const char *table, IDbRecordset *recordset, int version, PFN_BUS_SEND busSend)
{
    return Steps(busSend).Upgrade(recordset, table, version);
}

} // namespace PatientSchema
