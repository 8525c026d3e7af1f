// Tables are created InnoDB/utf8mb4 like every table of the system.
#include "patientschema.h"

#include "configxml.h"
#include "xmldomopt.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace PatientSchema {

namespace {

// Follows the closing parenthesis of each CREATE TABLE text directly, so it needs no leading
// space.
constexpr const char *kEngine = "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";

// One rung of a table's upgrade: from is the version it starts at, and success raises that version
// by one. The pointers in sql are not copies, so their texts must outlive the ladder; literals and
// the kCreate constants at namespace scope do.
struct Step {
    int from;
    std::vector<const char *> sql;   // the first decides; the others run whatever their results
    bool alwaysRises = false;        // a data step: the version rises whatever the results
};

// The returned QByteArray owns the joined text. It has to be kept in a constant, because the steps
// hold only the pointer from constData().
QByteArray Create(const char *columns)
{
    return QByteArray(columns) + kEngine;
}

// The layout of version 3, not the newest one. A new table climbs the same ladder as an old one,
// so a column that a later step adds must not appear here too: its ALTER TABLE would fail on the
// duplicate name and the climb would stop there.
const QByteArray kCreatePatient = Create(
    "CREATE TABLE patient(id char(20) NOT NULL default '',number int(11) NOT NULL auto_increment,"
    "card char(40) default '',name char(30) default '',birthday int(11) default '0',spell char(30) default '',"
    "sex char(2) default '',first_date char(8) default '',last_date char(8) default '',address char(60) default '',"
    "first_doctor char(20) default '',last_doctor char(20) default '',zip char(6) default '',"
    "work_unit char(60) default '',phone char(60) default '',email char(40) default '',note text,GMS text,"
    "str1 char(60) default '',JWS text,PRIMARY KEY (number),KEY id (id))");
// The layout of version 1. Columns such as feeType, state and end_patient come from the steps of
// UpgradePatlog.
const QByteArray kCreatePatlog = Create(
    "CREATE TABLE patlog(id char(32) NOT NULL default '' PRIMARY KEY, patient char(32) NOT NULL default '',"
    "doctor char(32) NOT NULL default '',section char(32) NOT NULL default '',aim char(100) NOT NULL default '',"
    "favorit char(32) NOT NULL default '',bOrigin bool NOT NULL default '0',start_patient char(19) NOT NULL "
    "default '',start_doctor char(19) NOT NULL default '',end_doctor char(19) NOT NULL default '',time_wait float "
    "NOT NULL default '0',time_cure float NOT NULL default '0')");
const QByteArray kCreateFriends = Create("CREATE TABLE friends(id char(20) NOT NULL PRIMARY KEY, ida char(30) "
                                         "default '',idb char(30) default '',note text default '')");
// The layout of version 1, where id and patient still have 20 characters; the next step widens
// both to 32.
const QByteArray kCreateOverallCheck = Create(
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
const QByteArray kCreateCallin = Create(
    "CREATE TABLE callin(id char(32) NOT NULL PRIMARY KEY, date char(10) NOT NULL default '',calltime char(10) NOT "
    "NULL default '',patient char(32) NOT NULL default '',name char(20) NOT NULL default '',number char(20) NOT NULL "
    "default '',phone char(20) NOT NULL default '',state char(10) NOT NULL default '',channel char(10) NOT NULL "
    "default '')");
// The layout of version 1; section is added by the step after it.
const QByteArray kCreateFirstExam = Create(
    "CREATE TABLE first_exam(id char(32) NOT NULL PRIMARY KEY, date char(20) NOT NULL default '',patient char(32) "
    "NOT NULL default '',doctor char(32) NOT NULL default '',nurse char(32) NOT NULL default '',note text NOT NULL "
    "default '')");

// Runs one plain step: the first statement decides, the rest follow only when it succeeded.
bool RunStep(IDbRecordset *recordset, const Step &step)
{
    // A step without statements only raises the version. The check also keeps front() from being
    // called on an empty vector, which is undefined.
    if (step.sql.empty())
        return true;
    const bool ok = recordset->Execute(step.sql.front());
    // With alwaysRises a failed first statement changes nothing: the others still run and the step
    // counts as done.
    if (!ok && !step.alwaysRises)
        return false;
    // These results are dropped, so a statement that fails here does not hold back the version and
    // the step is not repeated for it.
    for (size_t i = 1; i < step.sql.size(); ++i)
        recordset->Execute(step.sql[i]);
    return true;
}

// A ladder of plain steps; special steps (from >= 0 in specials) run instead.
using Special = std::function<bool(IDbRecordset *)>;
// Takes the place of the statements of the Step with the same from. It is looked up only while
// Climb visits that Step, so the ladder needs an entry for the version even if its sql is empty.
struct SpecialStep {
    int from;
    Special run;
};

// Walks the steps in list order and returns the version reached. The version rises by one per
// success, so the list must ascend without gaps, or the climb ends at the gap. A patient table at
// 20 skips the entries 3 to 19, runs 20 to 23 and returns 24. A version beyond the last entry
// comes back unchanged.
int Climb(IDbRecordset *recordset, int version, const std::vector<Step> &steps,
          const std::vector<SpecialStep> &specials = {})
{
    for (const Step &step : steps) {
        if (version != step.from)
            continue;
        bool ok = true;
        bool special = false;
        for (const SpecialStep &s : specials)
            if (s.from == step.from) {
                ok = s.run(recordset);
                special = true;
            }
        if (!special)
            ok = RunStep(recordset, step);
        // Leaving before the increment returns the number of the failed step, so a later call with
        // that version begins with it again. Later steps must not run, since they build on earlier
        // ones: step 14 of patient modifies photo, which step 7 adds.
        if (!ok)
            break;
        ++version;
    }
    return version;
}

// Gives the column of the first row as text, or a null string when the query returns zero or less.
// The callers turn that null string into 0 with toInt().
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
    // Returning false keeps patient at version 19, so the options are not passed over: the step is
    // due again at the next upgrade.
    if (!CXmlDomOpt::IsInitialComSuccess())
        return false;
    xml.LoadFile(ConfigXmlPath());
    QString value;
    xml.GetValue(value, QStringLiteral("SysConfig/bAutoNumber"));
    // Both ways to switch numbering on end in the same mode "5": bAutoNumber being "true", or a
    // value that is not empty after uCustomBLH was read. An empty value is sent as it is.
    if (value == QLatin1String("true")) {
        value = QStringLiteral("5");
    } else {
        xml.GetValue(value, QStringLiteral("SysConfig/uCustomBLH"));
        if (!value.isEmpty())
            value = QStringLiteral("5");
    }
    // The bytes from toUtf8() are a temporary that lives until the end of this statement, so the
    // receiver can use the pointer only during the call.
    busSend(PM_SETTING_SET, reinterpret_cast<intptr_t>("PatNumberMode"),
            reinterpret_cast<intptr_t>(value.toUtf8().constData()));
    // The parameter is sent only if the node exists. Only the exact text "false" gives 0; other
    // texts, an empty one included, give 1.
    if (xml.NodeExists(QStringLiteral("SysConfig/bMustBirthday"))) {
        QString must;
        xml.GetValue(must, QStringLiteral("SysConfig/bMustBirthday"));
        const char *flag = must == QLatin1String("false") ? "0" : "1";
        busSend(PM_SETTING_SET, reinterpret_cast<intptr_t>("MustBirthday"), reinterpret_cast<intptr_t>(flag));
    }
    const int max = SqlInt(recordset, "select max(number) as max from patient", "max").toInt();
    const QByteArray countSql =
        QByteArray("select count(*) as sum from operlog where token=") + QByteArray::number(NET_PATIENT_ADDED);
    const int sum = SqlInt(recordset, countSql.constData(), "sum").toInt();
    // The base is the highest patient number less the count of logged NET_PATIENT_ADDED entries:
    // with a maximum of 1200 and 200 entries it is 1000. A query without a result enters as 0.
    const QByteArray base = QByteArray::number(max - sum);
    busSend(PM_SETTING_SET, reinterpret_cast<intptr_t>("PatNumBase"), reinterpret_cast<intptr_t>(base.constData()));
    xml.Close();
    return true;
}

// Contraindications every clinic asks about, offered as terms from the start.
bool AddRemindColumnAndTerms(IDbRecordset *recordset, PFN_BUS_SEND busSend)
{
    // The new column alone decides the step and must come first. If it fails, no terms have been
    // inserted yet, so a repeated attempt does not add them twice.
    if (!recordset->Execute("ALTER TABLE patient ADD remind char(255) NOT NULL default ''"))
        return false;
    const struct {
        const char *name;
        const char *spell;
    } terms[] = {{"高血压", "gxy"}, {"糖尿病", "tnb"}, {"心脏病", "xzb"}};
    int code = 1;
    for (const auto &term : terms) {
        QString id;
        // The bus writes a new id through the pointer for each term, so id has to be a live
        // QString during the call.
        busSend(PM_DB_NEW_ID, 0, reinterpret_cast<intptr_t>(&id));
        // One arg() call with all values replaces the markers in a single pass, so a percent sign
        // inside a value is not taken for a marker. The codes count up from 1 to 3 in the order of
        // the list.
        const QString sql = QStringLiteral("insert into term (id, code, name, spell, class) values('%1', '%2', "
                                           "'%3', '%4', '50')")
                                .arg(id.left(32), QString::number(code++), QString::fromUtf8(term.name),
                                     QString::fromUtf8(term.spell));
        recordset->Execute(sql.toUtf8().constData());
    }
    return true;
}

// Brings patient up to version 24. Versions below 3 have no steps of their own: the table is
// created in its version 3 layout and climbs from there, so a new one goes from 0 to 3 and then
// through 21 steps in one call.
int UpgradePatient(IDbRecordset *recordset, int version, PFN_BUS_SEND busSend)
{
    if (version < 3) {
        // The statement has no IF NOT EXISTS, so it also fails when the table is already there,
        // and the version then goes back unchanged.
        if (!recordset->Execute(kCreatePatient.constData()))
            return version;
        version = 3;
    }
    // Entries 5, 19 and 22 have no sql but must stay, as the climb would end at the gap. 5 only
    // raises the number; 19 and 22 are carried out by the special steps below. Step 17 fills an
    // empty str1 from number: 42 becomes 000042, while 1234567 is copied as it is, because LPAD to
    // 6 would cut it to 123456. Steps 17 and 18 change only data and rise whatever happens.
    const std::vector<Step> steps = {
        {3, {"ALTER TABLE patient ADD mobile char(15) default ''"}},
        {4, {"ALTER TABLE patient ADD cureKey char(40) default '',ADD occupation char(20) default '',ADD country "
             "char(20) default '',ADD nation char(20) default '',ADD keeper char(40) default '',ADD bAnyTimeCall "
             "bool default 1,ADD OKTimeCall char(40) default '',ADD bAnyTimeCure bool default 1,ADD OKTimeCure "
             "char(40) default '',ADD aim char(60) default '',ADD style char(60) default '',ADD favorit char(20) "
             "default '',ADD howKnow char(100) default '',ADD sum float default 0.0,ADD bOrigin bool default 1"}},
        {5, {}},
        {6, {"ALTER TABLE patient ADD start_patient char(19) default '',ADD start_doctor char(19) default ''"}},
        {7, {"ALTER TABLE patient ADD photo char(20) default ''"}},
        {8, {"ALTER TABLE patient ADD cardid char(20) default '',ADD birthdaydate char(8) default ''"}},
        {9, {"ALTER TABLE patient ADD state int(11) default 2"}},
        {10, {"ALTER TABLE patient ADD assist_doctor char(20) default ''"}},
        {11, {"ALTER TABLE patient ADD section char(20) default ''"}},
        {12, {"ALTER TABLE patient ADD end_doctor char(19) default ''"}},
        {13, {"ALTER TABLE patient ADD sort char(20) default ''"}},
        {14, {"ALTER TABLE patient MODIFY id char(32) NOT NULL default '',MODIFY first_doctor char(32) NOT NULL "
              "default '',MODIFY assist_doctor char(32) NOT NULL default '',MODIFY last_doctor char(32) NOT NULL "
              "default '',MODIFY favorit char(32) NOT NULL default '',MODIFY photo char(32) NOT NULL default '',"
              "MODIFY section char(32) NOT NULL default ''"}},
        {15, {"ALTER TABLE patient MODIFY mobile char(60) NOT NULL default ''"}},
        {16, {"ALTER TABLE patient ADD bRefuse bool NOT NULL default 0"}},
        {17,
         {"update patient set str1=LPAD(number,6,'0') where number<100000 and str1=''",
          "update patient set str1=number where number>=100000 and str1=''", "UPDATE patient set section=''"},
         true},
        {18, {"UPDATE patient set assist_doctor='',start_patient=first_date"}, true},
        {19, {}},
        {20, {"ALTER TABLE patient ADD feeType tinyint NOT NULL default 0"}},
        {21, {"ALTER TABLE patient ADD wechat char(50) NOT NULL default ''"}},
        {22, {}},
        {23, {"ALTER TABLE patient ADD bStop char(1) NOT NULL default '0'"}},
    };
    // The lambdas capture busSend by value to fit functions that need the bus into the Special
    // signature, which passes only the recordset.
    return Climb(recordset, version, steps,
                 {{19, [busSend](IDbRecordset *rs) { return MoveSysConfigOptions(rs, busSend); }},
                  {22, [busSend](IDbRecordset *rs) { return AddRemindColumnAndTerms(rs, busSend); }}});
}

// end_patient of old rows: they were accepted when they were triaged.
bool AddEndPatient(IDbRecordset *recordset)
{
    // The ALTER gives existing rows an empty end_patient, which the UPDATE then fills. Only the
    // ALTER decides the step, and time_waitcure stays 0 in those rows.
    if (!recordset->Execute("ALTER TABLE patlog ADD end_patient char(19) NOT NULL default '',ADD time_waitcure "
                            "float NOT NULL default '0'"))
        return false;
    recordset->Execute("UPDATE patlog set end_patient=start_doctor");
    return true;
}

// Unlike patient, this ladder starts at 0 with the CREATE as an ordinary step. A complete climb
// ends at 5, where the last step is the one done by AddEndPatient.
int UpgradePatlog(IDbRecordset *recordset, int version)
{
    const std::vector<Step> steps = {
        {0, {kCreatePatlog.constData()}},
        {1, {"ALTER TABLE patlog ADD feeType tinyint NOT NULL default 0"}},
        {2, {"ALTER TABLE patlog ADD state tinyint NOT NULL default 0"}},
        {3, {"ALTER TABLE patlog ADD type tinyint NOT NULL default 0 ,ADD out_doctor char(32) NOT NULL default '' "
             ",ADD out_time char(20) NOT NULL default ''"}},
        {4, {}},
    };
    return Climb(recordset, version, steps, {{4, AddEndPatient}});
}

} // namespace

// Ignores case just as Upgrade does, so a name accepted here finds its branch there. Keep both
// lists alike: a name added only here would come back from Upgrade with its version unchanged.
bool IsOwnTable(const char *table)
{
    if (!table)
        return false;
    for (const char *name : {"patient", "patlog", "friends", "overall_check", "callin", "first_exam"})
        if (qstricmp(table, name) == 0)
            return true;
    return false;
}

// Chooses the ladder by name and returns the version reached. The same number comes back when
// nothing was due, when the first due step failed and when the name is unknown, so the result
// alone does not tell these apart. The complete ladders end at 24 for patient, 5 for patlog, 1 for
// callin and 2 for the other three. Only patient uses busSend.
int Upgrade(const char *table, IDbRecordset *recordset, int version, PFN_BUS_SEND busSend)
{
    if (qstricmp(table, "patient") == 0)
        return UpgradePatient(recordset, version, busSend);
    if (qstricmp(table, "patlog") == 0)
        return UpgradePatlog(recordset, version);
    // A new table is created with the narrow ids and widened to 32 characters in the same call,
    // passing through versions 0, 1 and 2.
    if (qstricmp(table, "friends") == 0)
        return Climb(recordset, version,
                     {{0, {kCreateFriends.constData()}},
                      {1, {"ALTER TABLE friends MODIFY id char(32) NOT NULL default '',MODIFY ida char(32) NOT NULL "
                           "default '',MODIFY idb char(32) NOT NULL default ''"}}});
    if (qstricmp(table, "overall_check") == 0)
        return Climb(recordset, version,
                     {{0, {kCreateOverallCheck.constData()}},
                      {1, {"ALTER TABLE overall_check MODIFY id char(32) NOT NULL default '',MODIFY patient "
                           "char(32) NOT NULL default ''"}}});
    // The table is created with ids of 32 characters, so it has no widening step.
    if (qstricmp(table, "callin") == 0)
        return Climb(recordset, version, {{0, {kCreateCallin.constData()}}});
    if (qstricmp(table, "first_exam") == 0)
        return Climb(recordset, version,
                     {{0, {kCreateFirstExam.constData()}},
                      {1, {"ALTER TABLE first_exam ADD section char(32) NOT NULL default ''"}}});
    return version;
}

} // namespace PatientSchema
