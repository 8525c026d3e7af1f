// The clinic day played by the scenario driver inside the real Q8 with every
// module, then the rows it left checked in the database; and the scenario's
// own checks: a wrong expectation fails naming its step, a hang is ended by
// the time limit and reported.
#include "q8run.h"
#include "autobackup.h"
#include "autobackupmarker.h"
#include "backupfile.h"
#include "databaserestore.h"
#include "dumpmanifest.h"
#include "netnamespaces.h"
#include "refundsetting.h"

#include "testdatabase.h"
#include "xmldomopt.h"
#include "testunzip.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QThread>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>

#include <functional>
#include <iostream>

#include <unistd.h>

namespace {

// The slow-log run (tools/slowlog.sh --clinic-day) names the filler of a busy
// chain's year in Q8_CLINIC_DAY_YEAR: the day's database gets that year
// before Q8 starts, and the day four times its time limit. The day's own row
// checks do not hold on it. The variable may carry the filler's options
// before the database's name (--from KEPT: a year filled before).
bool FillChainYear(CTestDatabase &db)
{
    QStringList filler = QProcess::splitCommand(qEnvironmentVariable("Q8_CLINIC_DAY_YEAR"));
    if (filler.isEmpty())
        return true;
    QProcess fill;
    fill.setProcessChannelMode(QProcess::ForwardedChannels);
    fill.start(filler.takeFirst(), filler << db.Name());
    return fill.waitForFinished(-1) && fill.exitStatus() == QProcess::NormalExit && fill.exitCode() == 0;
}

// The default log's lines on standard error are the stamped ones (the day's
// trace lines are not): none may tell a failed statement that is an
// upgrade's expected answer (a table or column not there yet, already there).
QStringList ExpectedAnswersLogged(const QString &errors)
{
    static const QRegularExpression logged(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} "
                       "database statement failed: error (1146|1054|1050|1060|1061|1068|1091)\\b.*$"),
        QRegularExpression::MultilineOption);
    QStringList lines;
    for (auto match = logged.globalMatch(errors); match.hasNext();)
        lines << match.next().captured(0);
    return lines;
}

struct ScenarioRun {
    CTestDatabase db;
    CQ8Run q8;
    CQ8Run::Result result;
    int limitSeconds;

    // prepare writes what the day needs before Q8 starts (settings read once
    // at start); environment is added to Q8's (and what it starts).
    ScenarioRun(const char *database, const QString &scenario, int limitSeconds,
                const std::function<bool(CTestDatabase &)> &prepare = {},
                const QList<QPair<QString, QString>> &environment = {})
        : db(QString::fromLatin1(database)), q8(db), limitSeconds(limitSeconds)
    {
        if (db.IsReady() && q8.Error().isEmpty() && FillChainYear(db) && (!prepare || prepare(db))
            && q8.Start(scenario, QString(), environment))
            result = q8.Wait(qEnvironmentVariableIsEmpty("Q8_CLINIC_DAY_YEAR") ? limitSeconds : 4 * limitSeconds);
        std::cout << result.output.toStdString() << std::flush;
        // From the first start on the empty database through the day.
        EXPECT_EQ(ExpectedAnswersLogged(result.errors), QStringList());
    }
};

// The first value at an XPath of an XML file the day wrote; "" when none.
QString XmlValue(const QString &file, const char *xpath)
{
    CXmlDomOpt doc;
    if (!doc.LoadFile(file))
        return QStringLiteral("unreadable");
    const pugi::xpath_node found = doc.GetRoot().node().select_node(xpath);
    return QString::fromUtf8(found.attribute() ? found.attribute().value() : found.node().text().as_string());
}

// The backup the tool started by the last close writes: it appears, under its
// final name, only when it is complete.
bool WaitForBackup(const QString &path, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    while (!QFile::exists(path) && !deadline.hasExpired())
        QThread::msleep(200);
    return QFile::exists(path);
}

TEST(ClinicDayTest, RunsThroughTheWindowsAndLeavesItsRows)
{
    const QString scenario = QStringLiteral("clinic-day");
    ScenarioRun run("scenario_clinic_day", scenario, 600, &SwitchRefundsOn);
    ASSERT_TRUE(run.db.IsReady()) << run.db.LastError().toStdString();
    ASSERT_EQ(run.q8.Error(), QString());
    // The start on the empty database made every module's tables: none keeps
    // an amount or a quantity in single precision.
    EXPECT_EQ(run.db.Value(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(table_name,'.',column_name)) FROM "
                                          "information_schema.columns WHERE table_schema=DATABASE() AND data_type='float'")),
              QString());
    ASSERT_TRUE(run.result.Passed(scenario)) << run.result.Report(scenario, run.limitSeconds).toStdString();

    // What the day stored, read behind Q8's back after it closed. Names are
    // stored with "'" as "`", as every record is.
    CTestDatabase &db = run.db;
    const QList<QStringList> patients = db.Rows(QStringLiteral(
        "SELECT name, mobile, address, str1 <> '' FROM patient WHERE name <> '萧西诺' ORDER BY number"));
    const QList<QStringList> expected = {
        {QStringLiteral("王小明"), QStringLiteral("13800000001"), QStringLiteral("东城区和平里一号"), QStringLiteral("1")},
        {QStringLiteral("欧`阳娜"), QStringLiteral("13800000002"), QStringLiteral("西城区二龙路二号"), QStringLiteral("1")},
        {QStringLiteral("王晓梅"), QStringLiteral("13900000003"), QStringLiteral("海淀区中关村四号"), QStringLiteral("1")},
        // Booked as a temporary patient in 预约编排 and registered from there.
        {QStringLiteral("赵临时"), QStringLiteral("13700000004"), QStringLiteral("丰台区四号"), QStringLiteral("1")},
    };
    EXPECT_EQ(patients, expected) << db.LastError().toStdString();
    EXPECT_EQ(db.Value(QStringLiteral("SELECT COUNT(DISTINCT str1) FROM patient WHERE name <> '萧西诺'")), QStringLiteral("4"));
    // Each was registered for his first visit.
    EXPECT_EQ(db.Value(QStringLiteral("SELECT COUNT(DISTINCT l.patient) FROM patlog l JOIN patient p ON p.id = l.patient")),
              QStringLiteral("4"));
    EXPECT_EQ(db.Value(QStringLiteral("SELECT no FROM worker WHERE name = '李医生'")), QStringLiteral("D01"));
    // 王晓梅 waits for 李医生; 王小明 was accepted and finished.
    EXPECT_EQ(db.Value(QStringLiteral("SELECT w.name FROM patlog l JOIN patient p ON p.id = l.patient "
                                      "JOIN worker w ON w.id = l.doctor WHERE p.name = '王晓梅'")),
              QStringLiteral("李医生"));
    EXPECT_EQ(db.Value(QStringLiteral("SELECT l.start_doctor <> '' AND l.end_doctor <> '' FROM patlog l "
                                      "JOIN patient p ON p.id = l.patient WHERE p.name = '王小明'")),
              QStringLiteral("1"));
    // 欧'阳娜's oral examination page was saved with the tooth marked.
    EXPECT_EQ(db.Value(QStringLiteral("SELECT c.cavity1 <> '' FROM overall_check c JOIN patient p ON p.id = c.patient "
                                      "WHERE p.name = '欧`阳娜'")),
              QStringLiteral("1"));
    // Her two visit records: one in the browser, one on the classic page.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT t.ZS, w.name FROM treatment t JOIN patient p ON p.id = t.patient "
                                     "JOIN worker w ON w.id = t.doctor WHERE p.name = '欧`阳娜' ORDER BY t.ZS")),
              QList<QStringList>({{QStringLiteral("右下后牙咬合不适一周"), QStringLiteral("李医生")},
                                  {QStringLiteral("左下后牙冷热刺激痛三天"), QStringLiteral("李医生")}}));
    // The phrase typed into the grid form, under the classes made in its tree.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT t.class, t.col, minor.name, major.name FROM treat_term t "
                                     "JOIN treat_term minor ON minor.id = t.parent AND minor.class = -2 "
                                     "JOIN treat_term major ON major.id = minor.parent AND major.class = -1 "
                                     "WHERE t.name = '夜间自发痛'")),
              QList<QStringList>({{QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("牙髓炎"),
                                   QStringLiteral("牙体牙髓")}}));
    // She paid 120.00 of 150.00 cash: one numbered, paid receipt, the cash
    // less the change, booked to the cashier chosen, and her totals.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT r.fee_need, r.fee_fact, r.fact_cash, r.ispayed, r.fid <> '', "
                                     "r.Receiver IN (SELECT id FROM worker WHERE name = '李医生'), r.iscancel FROM receipt r JOIN patient p ON p.id = r.Client "
                                     "WHERE p.name = '欧`阳娜' AND r.original = '' AND r.fee_fact <> 0")),
              QList<QStringList>({{QStringLiteral("120"), QStringLiteral("120"), QStringLiteral("120"),
                                   QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0")}}))
        << db.LastError().toStdString();
    // 洗牙 ticked in 统计设置: one row of the category statistics' set.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT a.type, a.checked FROM account_stand a WHERE a.id IN "
                                     "(SELECT id FROM standard WHERE name = '洗牙')")),
              QList<QStringList>({{QStringLiteral("2"), QStringLiteral("1")}}))
        << db.LastError().toStdString();
    // Her receipt, its refund, and the free receipt 张离职 signed.
    EXPECT_EQ(db.Value(QStringLiteral("SELECT COUNT(*) FROM receipt WHERE Client NOT IN "
                                      "(SELECT id FROM patient WHERE name = '王晓梅')")),
              QStringLiteral("3"));
    // The receipt was refunded: the refund negates it, paid back 80.00 cash
    // and 40.00 to the bank card, with the reason in its note; both are
    // marked refunded and her totals follow.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT f.fee_need, f.fee_fact, f.fact_cash, f.fact_creditcard, f.ispayed, f.iscancel, "
                                     "f.type, r.type, f.note LIKE CONCAT('退费原票据号：', r.fid, '%退费原因：牙冠颜色不满意%') "
                                     "FROM receipt f JOIN receipt r ON r.id = f.original WHERE f.type = 3")),
              QList<QStringList>({{QStringLiteral("-120"), QStringLiteral("-120"), QStringLiteral("-80"),
                                   QStringLiteral("-40"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("3"),
                                   QStringLiteral("3"), QStringLiteral("1")}}))
        << db.LastError().toStdString();
    // 补牙 was added under 门诊项目 in the price list and repriced: one local,
    // active row with the next code after the day's items, its price free to float.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT s.price, s.unit, s.section, s.bStop, s.canedit, s.code > 902 FROM standard s "
                                     "JOIN category c ON c.id = s.category WHERE s.name = '补牙' AND c.name = '门诊项目'")),
              (QList<QStringList>{{"95", "颗", "", "0", "1", "1"}}))
        << db.LastError().toStdString();
    // 王晓梅's receipts: 洗牙 and 拆线 at 90 %, charged at the desk and then
    // 25.00 moved from cash to the bank card; 拆线 alone, charged from the
    // unpaid picker; 拆线 priced and voided, with its counter-receipt.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT r.fee_need, r.fee_fact, r.fact_cash, r.fact_creditcard, r.ispayed, "
                                     "r.iscancel, r.original <> '', (SELECT GROUP_CONCAT(d.name, ':', d.price * d.quantity "
                                     "ORDER BY d.name) FROM detail d WHERE d.receipt = r.id) FROM receipt r "
                                     "JOIN patient p ON p.id = r.Client WHERE p.name = '王晓梅' ORDER BY r.iscancel, r.fee_need")),
              (QList<QStringList>{{"50", "50", "50", "0", "1", "0", "0", "拆线:50"},
                                  {"225", "225", "200", "25", "1", "0", "0", "拆线:50,洗牙:200"},
                                  {"-50", "0", "0", "0", "0", "1", "1", "拆线:-50"},
                                  {"50", "0", "0", "0", "0", "1", "0", "拆线:50"}}))
        << db.LastError().toStdString();
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT t.sum, t.balance FROM charge_total t JOIN patient p ON p.id = t.client "
                                     "WHERE p.name = '王晓梅'")),
              QList<QStringList>({{QStringLiteral("275"), QStringLiteral("0")}}));
    // The cash-out of 李医生 counted the cash and bank card he took from her
    // (the step saw it count every paid receipt of his) and handed it all over.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT o.fee_total >= 250, o.fee_bank >= 25, o.fee_out = o.fee_total + o.fee_remain1, "
                                     "o.fee_remain2, o.oper <> '' "
                                     "FROM charge_out o JOIN worker w ON w.id = o.client WHERE w.name = '李医生'")),
              (QList<QStringList>{{"1", "1", "1", "0", "1"}}))
        << db.LastError().toStdString();
    // A later cash-out of his, put in by SQL, was deleted on 收款员出款查询 with its log line.
    EXPECT_EQ(db.Value(QStringLiteral("SELECT COUNT(*) FROM charge_out WHERE id = 'day-later-cash-out'")), QStringLiteral("0"));
    EXPECT_EQ(db.Value(QStringLiteral("SELECT GROUP_CONCAT(oper) FROM operlog WHERE obj = '出款记录' "
                                      "AND obj_id = 'day-later-cash-out'")),
              QStringLiteral("删除"));
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT t.sum, t.balance FROM charge_total t JOIN patient p ON p.id = t.client "
                                     "WHERE p.name = '欧`阳娜'")),
              QList<QStringList>({{QStringLiteral("0"), QStringLiteral("0")}}));
    // 张离职 was replaced by 李医生 on every staff column of his receipt and plan.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT r.Server = w.id, r.assist_server = w.id, r.Business = w.id, r.Receiver = w.id, "
                                     "p.doctor = w.id, p.counselor = w.id FROM receipt r, treat_plan p, worker w "
                                     "WHERE r.id = 'upkeep-leaver-receipt' AND p.id = 'upkeep-leaver-plan' AND w.name = '李医生'")),
              QList<QStringList>({QStringList(6, QStringLiteral("1"))}))
        << db.LastError().toStdString();
    // 赵维修 went with his receipt, its line, his totals and his plan with
    // its item; the repair run had dropped the line without receipt and logged it.
    EXPECT_EQ(db.Value(QStringLiteral("SELECT (SELECT COUNT(*) FROM patient WHERE name = '赵维修') "
                                      "+ (SELECT COUNT(*) FROM receipt WHERE id = 'upkeep-receipt') "
                                      "+ (SELECT COUNT(*) FROM detail WHERE id IN ('upkeep-line', 'upkeep-orphan-line')) "
                                      "+ (SELECT COUNT(*) FROM charge_total WHERE id = 'upkeep-total') "
                                      "+ (SELECT COUNT(*) FROM treat_plan WHERE id = 'upkeep-plan') "
                                      "+ (SELECT COUNT(*) FROM tp_detail WHERE id = 'upkeep-plan-item')")),
              QStringLiteral("0"))
        << db.LastError().toStdString();
    EXPECT_EQ(db.Value(QStringLiteral("SELECT COUNT(*) FROM operlog WHERE note = '收费明细upkeep-orphan-line无所属收费单'")),
              QStringLiteral("1"));
    EXPECT_EQ(db.Value(QStringLiteral("SELECT COUNT(*) FROM operlog WHERE obj_id = 'upkeep-receipt' "
                                      "AND note LIKE '%删除患者时被关联删除'")),
              QStringLiteral("1"));
    // 欧'阳娜 was booked with 李医生 in 预约编排, by the user of the day.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT w.name, b.operator <> '', b.time_mark <> '', b.date = SUBSTR(b.begin, 1, 10) "
                                     "FROM booking b JOIN patient p ON p.id = b.patient JOIN worker w ON w.id = b.doctor "
                                     "WHERE p.name = '欧`阳娜'")),
              (QList<QStringList>{{QStringLiteral("李医生"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}}));
    // Her second appointment there was added, moved and deleted, each logged.
    EXPECT_EQ(db.Value(QStringLiteral("SELECT GROUP_CONCAT(oper ORDER BY id) FROM operlog "
                                      "WHERE obj = '预约' AND obj_id NOT IN (SELECT id FROM booking) "
                                      "AND note NOT LIKE '患者：赵预约%'")),
              QStringLiteral("新增,修改,删除"));
    // The temporary patient's appointment now belongs to the patient registered from it, who arrived.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT b.name, p.name, b.missed, w.name, b.note, b.operator <> '' FROM booking b "
                                     "JOIN patient p ON p.id = b.patient JOIN worker w ON w.id = b.doctor "
                                     "WHERE b.name = '赵临时'")),
              (QList<QStringList>{{QStringLiteral("赵临时"), QStringLiteral("赵临时"), QStringLiteral("0"),
                                   QStringLiteral("李医生"), QStringLiteral("初诊咨询"), QStringLiteral("1")}}));
    // The item type made in 预约事项维护, with the colour picked for its tab.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT name, tag, defLong, color FROM booking_item")),
              (QList<QStringList>{{QStringLiteral("种植复查"), QStringLiteral("zzfc"), QStringLiteral("45"),
                                   QString::number(23 | 161 << 8 | 141 << 16)}}));
    // 李医生's first two hours of today's weekday in his weekly duty schedule.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT s.type, s.dayofweek, w.name, SUBSTR(s.begin, 12), SUBSTR(s.end, 12) "
                                     "FROM schedule s JOIN worker w ON w.id = s.worker")),
              (QList<QStringList>{{QStringLiteral("3"), QString::number(QDate::currentDate().dayOfWeek() % 7 + 1),
                                   QStringLiteral("李医生"), QStringLiteral("07:00:00"), QStringLiteral("09:00:00")}}));
    // The item made in the item master, filed under the top category.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT r.size, t.name FROM resCode r JOIN store_term t ON t.id = r.class WHERE r.name = '纱布'")),
              (QList<QStringList>{{QStringLiteral("10cm"), QStringLiteral("药品")}}));
    // The categories as the tree left them: 器械 hidden and moved up, 敷料
    // under 耗材, the renamed and the deleted ones gone; the item renamed,
    // moved to 耗材 and hidden, the deleted one gone.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT t.name, IFNULL(p.name, ''), t.state FROM store_term t "
                                     "LEFT JOIN store_term p ON p.id = t.parent ORDER BY IFNULL(p.name, ''), t.code")),
              (QList<QStringList>{{QStringLiteral("药品"), QString(), QStringLiteral("0")},
                                  {QStringLiteral("器械"), QString(), QStringLiteral("1")},
                                  {QStringLiteral("耗材"), QString(), QStringLiteral("0")},
                                  {QStringLiteral("敷料"), QStringLiteral("耗材"), QStringLiteral("0")}}));
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT r.name, t.name, r.bShow FROM resCode r JOIN store_term t ON t.id = r.class "
                                     "WHERE r.name IN ('棉签', '医用棉签', '试用品')")),
              (QList<QStringList>{{QStringLiteral("医用棉签"), QStringLiteral("耗材"), QStringLiteral("0")}}));
    // 纱布 had no stock: the count of 7 is one count line of +7 and its stock.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT i.quantity, i.date = DATE_FORMAT(CURDATE(), '%Y%m%d'), r.quantity FROM resInfo i "
                                     "JOIN resCode r ON r.id = i.res WHERE i.type = 5 AND r.name = '纱布'")),
              (QList<QStringList>{{QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("7")}}));
    // 张护士 used two of the five packs issued to her; the use was undone once,
    // the undo naming it.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT u.type, u.quantity, w.name, u.patient, u.origin IS NULL FROM resUse u "
                                     "JOIN worker w ON w.id = u.receiver WHERE u.name = '纱布' ORDER BY u.type")),
              (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("张护士"), QString(), QStringLiteral("1")},
                                  {QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("张护士"), QString(), QStringLiteral("0")}}));
    EXPECT_EQ(db.Value(QStringLiteral("SELECT COUNT(*) FROM resUse u JOIN resUse b ON b.origin = u.id AND u.type = 1")),
              QStringLiteral("1"));
    // 纱布 came in from the supplier, four and one free, and all five went to
    // 张护士 on a sheet of no patient; 牙线 came into its batch with its
    // expiry and a gift, which the batch holds. 数据维护 in batch mode put
    // 纱布's lines, taken in before batches, into a batch of their own.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT r.name, s.type, r.quantity, r.gift, IFNULL(d.name, ''), IFNULL(w.name, ''), s.patient, "
                                     "r.batch, r.validdate FROM store_sheet s JOIN resInfo r ON r.sheet = s.id "
                                     "LEFT JOIN domain d ON d.id = s.provider AND d.id = r.provider "
                                     "LEFT JOIN worker w ON w.id = s.receiver AND w.id = r.receiver "
                                     "WHERE r.name IN ('纱布', '牙线') AND r.type IN (1, 2) ORDER BY r.name, s.type")),
              (QList<QStringList>{{QStringLiteral("牙线"), QStringLiteral("1"), QStringLiteral("6"), QStringLiteral("2"),
                                   QStringLiteral("华美义齿"), QString(), QString(), QStringLiteral("YX2811"), QStringLiteral("20281130")},
                                  {QStringLiteral("纱布"), QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("1"),
                                   QStringLiteral("华美义齿"), QString(), QString(), QStringLiteral("1"), QString()},
                                  {QStringLiteral("纱布"), QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("0"),
                                   QString(), QStringLiteral("张护士"), QString(), QStringLiteral("1"), QString()}}))
        << db.LastError().toStdString();
    // The stock-in whose supplier was added from its own sheet: a stock
    // supplier of the directory, named by the sheet and its line.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT d.name, d.class, p.class, s.type, s.total, r.quantity, r.batch, r.provider = s.provider "
                                     "FROM store_sheet s JOIN resInfo r ON r.sheet = s.id JOIN domain d ON d.id = s.provider "
                                     "LEFT JOIN plant p ON p.id = d.id WHERE r.name = '一次性手套'")),
              (QList<QStringList>{{QStringLiteral("康泰医疗"), QString::number((3 << 16) | 2), QStringLiteral("3"),
                                   QStringLiteral("1"), QStringLiteral("15"), QStringLiteral("10"), QStringLiteral("ST2612"),
                                   QStringLiteral("1")}}))
        << db.LastError().toStdString();
    // 张护士's request for one 纱布, approved by the user of the day, with
    // its two log rows.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT r.number, w.name, r.state, r.checker <> '', r.note, d.name, d.quantity, d.codeid = c.id "
                                     "FROM requisition r JOIN worker w ON w.id = r.claimant JOIN requisition_detail d "
                                     "ON d.requisition = r.id JOIN resCode c ON c.name = d.name")),
              (QList<QStringList>{{QStringLiteral("000001"), QStringLiteral("张护士"), QStringLiteral("1"), QStringLiteral("1"),
                                   QStringLiteral("换药用"), QStringLiteral("纱布"), QStringLiteral("1"), QStringLiteral("1")}}))
        << db.LastError().toStdString();
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT oper FROM operlog WHERE obj = '申领单' ORDER BY id")),
              (QList<QStringList>{{QStringLiteral("新增")}, {QStringLiteral("修改")}}));
    // The order for three 纱布 at 2.50, written and approved by the user of
    // the day, with its log rows: written, saved, approved.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT p.number, p.state, p.claimant <> '', p.checker = p.claimant, p.checktime <> '', "
                                     "p.note, p.sum, d.name, d.price, d.quantity, d.codeid = c.id FROM purchase p "
                                     "JOIN purchase_detail d ON d.purchase = p.id JOIN resCode c ON c.name = d.name")),
              (QList<QStringList>{{QStringLiteral("000001"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                                   QStringLiteral("1"), QStringLiteral("月初补货"), QStringLiteral("7.5"), QStringLiteral("纱布"),
                                   QStringLiteral("2.5"), QStringLiteral("3"), QStringLiteral("1")}}))
        << db.LastError().toStdString();
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT oper FROM operlog WHERE obj = '采购单' ORDER BY id")),
              (QList<QStringList>{{QStringLiteral("新增")}, {QStringLiteral("修改")}, {QStringLiteral("修改")}}));
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT no, quantity, validdate FROM rescode_mx WHERE resid = 'scenario-floss'")),
              (QList<QStringList>{{QStringLiteral("YX2811"), QStringLiteral("8"), QStringLiteral("20281130")}}));
    // 欧'阳娜's member card: opened with 200 and 20 bonus money and the swipe
    // password 1234, kept hashed, recharged by 100 on the bank card; 王小明's
    // card of 50.00 cancelled, and kept at zero by the repair run. One row per
    // operation with its split; the refund above the balance left none.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT b.code, p.name, b.curcurrency, b.bonus, b.npoints, b.state, m.catname FROM tessimorbase b "
                                     "JOIN patient p ON p.id = b.patientid JOIN membercat m ON m.id = b.membercat "
                                     "WHERE b.code IN ('M0001', 'M0002') ORDER BY b.code")),
              (QList<QStringList>{{QStringLiteral("M0001"), QStringLiteral("欧`阳娜"), QStringLiteral("300"), QStringLiteral("20"),
                                   QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("金卡")},
                                  {QStringLiteral("M0002"), QStringLiteral("王小明"), QStringLiteral("0"), QStringLiteral("0"),
                                   QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("金卡")}}))
        << db.LastError().toStdString();
    // 金卡 as made in "折扣方案": 90 % on the bill, points 1, 80 % on 洗牙.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT m.type, m.feeratio, m.pointRatio, m.bActive, m.bEdit, i.type, i.item, i.radio, i.sum, "
                                     "i.times FROM membercat m JOIN discount_item i ON i.plan = m.id WHERE m.catname = '金卡'")),
              (QList<QStringList>{{QStringLiteral("10"), QStringLiteral("90"), QStringLiteral("1"), QStringLiteral("1"),
                                   QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("洗牙"), QStringLiteral("1"),
                                   QStringLiteral("80"), QStringLiteral("0")}}))
        << db.LastError().toStdString();
    EXPECT_EQ(db.Value(QStringLiteral("SELECT password LIKE '$argon2id$%' FROM tessimorbase WHERE code = 'M0001'")),
              QStringLiteral("1"));
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT o.opertype, o.operfee, o.operbonus, o.cash, o.bank, o.code, o.receiver <> '' "
                                     "FROM tessimoroper o JOIN tessimorbase b ON b.id = o.cardid WHERE b.code IN ('M0001', 'M0002') "
                                     "ORDER BY b.code, o.opertype")),
              (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("200"), QStringLiteral("20"), QStringLiteral("200"),
                                   QStringLiteral("0"), QStringLiteral("M0001"), QStringLiteral("1")},
                                  {QStringLiteral("2"), QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("0"),
                                   QStringLiteral("100"), QStringLiteral("M0001"), QStringLiteral("1")},
                                  {QStringLiteral("1"), QStringLiteral("50"), QStringLiteral("0"), QStringLiteral("50"),
                                   QStringLiteral("0"), QStringLiteral("M0002"), QStringLiteral("0")},
                                  {QStringLiteral("4"), QStringLiteral("50"), QStringLiteral("0"), QStringLiteral("0"),
                                   QStringLiteral("0"), QStringLiteral("M0002"), QStringLiteral("1")}}))
        << db.LastError().toStdString();
    // 王晓梅's card M0003, opened for her as found through "已有患者" with a
    // password, then cleared: the password empty and the clearing recorded.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT p.name, b.password FROM tessimorbase b JOIN patient p ON p.id = b.patientid "
                                     "WHERE b.code = 'M0003'")),
              (QList<QStringList>{{QStringLiteral("王晓梅"), QString()}}))
        << db.LastError().toStdString();
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT opertype, note FROM tessimoroper WHERE code = 'M0003' ORDER BY opertype")),
              (QList<QStringList>{{QStringLiteral("1"), QString()}, {QStringLiteral("11"), QStringLiteral("会员卡密码清空！")}}))
        << db.LastError().toStdString();
    // A0001-A0003 from "批量开卡": blank cards of 金卡 with 100.00 each, one opening row apiece.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT b.code, b.patientid, b.curcurrency, b.state, m.catname, o.opertype, o.operfee, "
                                     "o.receiver <> '' FROM tessimorbase b JOIN membercat m ON m.id = b.membercat "
                                     "JOIN tessimoroper o ON o.cardid = b.id WHERE b.code LIKE 'A000%' ORDER BY b.code")),
              (QList<QStringList>{{QStringLiteral("A0001"), QString(), QStringLiteral("100"), QStringLiteral("1"),
                                   QStringLiteral("金卡"), QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("1")},
                                  {QStringLiteral("A0002"), QString(), QStringLiteral("100"), QStringLiteral("1"),
                                   QStringLiteral("金卡"), QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("1")},
                                  {QStringLiteral("A0003"), QString(), QStringLiteral("100"), QStringLiteral("1"),
                                   QStringLiteral("金卡"), QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("1")}}))
        << db.LastError().toStdString();
    // 赵预约 was booked from the work list and deleted with his appointment:
    // one log row each, the appointment gone.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT l.oper, l.token, b.id IS NULL FROM operlog l LEFT JOIN booking b ON b.id = l.obj_id "
                                     "WHERE l.obj = '预约' AND l.note LIKE '患者：赵预约%' ORDER BY l.id")),
              (QList<QStringList>{{QStringLiteral("新增"), QStringLiteral("20513"), QStringLiteral("1")},
                                  {QStringLiteral("删除"), QStringLiteral("20515"), QStringLiteral("1")}}));
    EXPECT_EQ(db.Value(QStringLiteral("SELECT COUNT(*) FROM patient WHERE name = '赵预约'")), QStringLiteral("0"));
    // The messages written to 王小明 wait in the outbox with his name put in,
    // the second, from the template, with the hospital's name too; the
    // booking reminder task made through the task list is stored as typed.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT Text, Number, Box, LENGTH(Date) FROM notemsg ORDER BY CHAR_LENGTH(Text)")),
              (QList<QStringList>{{QStringLiteral("王小明您好，明天复诊"), QStringLiteral("王小明(13800000001);"),
                                   QStringLiteral("Send"), QStringLiteral("16")},
                                  {QStringLiteral("王小明您好，康乐口腔提醒您明天复诊"), QStringLiteral("王小明(13800000001);"),
                                   QStringLiteral("Send"), QStringLiteral("16")}}));
    // The settings rows 短信相关设置 wrote (the account left empty) and the template of 模板管理.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT IF(LENGTH(id) < 3, id, LENGTH(id)), name, text, type FROM sms_template "
                                     "WHERE type <= 0 ORDER BY LENGTH(id), id")),
              (QList<QStringList>{{QStringLiteral("1"), QString(), QString(), QStringLiteral("0")},
                                  {QStringLiteral("2"), QString(), QStringLiteral("康乐口腔"), QStringLiteral("0")},
                                  {QStringLiteral("3"), QString(), QString(), QStringLiteral("0")},
                                  {QStringLiteral("32"), QStringLiteral("复诊通知"),
                                   QStringLiteral("<PatName>您好，<Hospital>提醒您明天复诊"), QStringLiteral("0")}}))
        << db.LastError().toStdString();
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT name, text, parameter, time, type, active FROM sms_template WHERE type > 0")),
              (QList<QStringList>{{QStringLiteral("明日预约提醒"), QStringLiteral("<PatName>明天<DateTime>请来复诊"),
                                   QStringLiteral("1"), QStringLiteral("09:30"), QStringLiteral("101"), QStringLiteral("1")}}));
    // The stock tables Q8 made on the empty database, at the versions the
    // registry stored, and the top category.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT LOWER(name), intValue FROM parameter WHERE type = 0 AND LOWER(name) IN "
                                     "('rescode', 'resinfo', 'rescode_mx', 'store_sheet', 'store_term', 'prescription', "
                                     "'prescription_detail', 'requisition', 'requisition_detail', 'resuse', 'purchase', "
                                     "'purchase_detail') ORDER BY LOWER(name)")),
              (QList<QStringList>{{QStringLiteral("prescription"), QStringLiteral("3")},
                                  {QStringLiteral("prescription_detail"), QStringLiteral("6")},
                                  {QStringLiteral("purchase"), QStringLiteral("2")},
                                  {QStringLiteral("purchase_detail"), QStringLiteral("3")},
                                  {QStringLiteral("requisition"), QStringLiteral("1")},
                                  {QStringLiteral("requisition_detail"), QStringLiteral("2")},
                                  {QStringLiteral("rescode"), QStringLiteral("21")},
                                  {QStringLiteral("rescode_mx"), QStringLiteral("12")},
                                  {QStringLiteral("resinfo"), QStringLiteral("18")},
                                  {QStringLiteral("resuse"), QStringLiteral("3")},
                                  {QStringLiteral("store_sheet"), QStringLiteral("7")},
                                  {QStringLiteral("store_term"), QStringLiteral("2")}}))
        << db.LastError().toStdString();
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT name, code FROM store_term WHERE id = '0'")),
              (QList<QStringList>{{QStringLiteral("药品"), QStringLiteral("1")}}));
    // The stock page of the settings sheet, as chosen there.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT name, strValue FROM parameter WHERE name IN ('StorePrecision', 'StoreBatchMode', "
                                     "'StoreDate', 'StoreStandard', 'StoreCharge', 'UseSmallInPres') ORDER BY name")),
              (QList<QStringList>{{QStringLiteral("StoreBatchMode"), QStringLiteral("1")},
                                  {QStringLiteral("StoreCharge"), QStringLiteral("0")},
                                  {QStringLiteral("StoreDate"), QStringLiteral("30")},
                                  {QStringLiteral("StorePrecision"), QStringLiteral("2")},
                                  {QStringLiteral("StoreStandard"), QStringLiteral("0")},
                                  {QStringLiteral("UseSmallInPres"), QStringLiteral("1")}}))
        << db.LastError().toStdString();
    // The charge page of the settings sheet: the third payment method renamed
    // and switched on, the numbering left as it came; and the package made in
    // 收费组合, of one 洗牙.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT name, strValue FROM parameter WHERE name IN ('ChargePayment', 'ChargePayment3', "
                                     "'ChargeCode', 'ChargeCodeBit') ORDER BY name")),
              (QList<QStringList>{{QStringLiteral("ChargeCode"), QStringLiteral("1")},
                                  {QStringLiteral("ChargeCodeBit"), QStringLiteral("6")},
                                  {QStringLiteral("ChargePayment"), QStringLiteral("4")},
                                  {QStringLiteral("ChargePayment3"), QStringLiteral("支付宝")}}))
        << db.LastError().toStdString();
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT p.name, p.detail = CONCAT(s.id, ',1;'), p.code FROM charge_package p "
                                     "JOIN standard s ON s.name = '洗牙' AND s.section = ''")),
              (QList<QStringList>{{QStringLiteral("洗牙套餐"), QStringLiteral("1"), QStringLiteral("1")}}))
        << db.LastError().toStdString();
    // The stock-in sheet of the two items put in by SQL and the stock-out
    // sheet of two scanned lines of one batch to 李医生: the headers, one
    // ledger line per sheet line, the batches left, and the totals the
    // repair restored after one was set wrong.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT DISTINCT s.type, s.total, s.provider <> '', s.receiver <> '', s.operator <> '' "
                                     "FROM store_sheet s JOIN resInfo r ON r.sheet = s.id WHERE r.res LIKE 'scenario-item-%' "
                                     "ORDER BY s.type")),
              (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("26"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1")},
                                  {QStringLiteral("2"), QStringLiteral("14"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1")}}))
        << db.LastError().toStdString();
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT res, batch, quantity, price, type FROM resInfo WHERE res LIKE 'scenario-item-%' "
                                     "ORDER BY res, type, quantity")),
              (QList<QStringList>{{QStringLiteral("scenario-item-1"), QStringLiteral("DF2601"), QStringLiteral("8"),
                                   QStringLiteral("2"), QStringLiteral("1")},
                                  {QStringLiteral("scenario-item-1"), QStringLiteral("DF2601"), QStringLiteral("1"),
                                   QStringLiteral("2"), QStringLiteral("2")},
                                  {QStringLiteral("scenario-item-1"), QStringLiteral("DF2601"), QStringLiteral("3"),
                                   QStringLiteral("2"), QStringLiteral("2")},
                                  {QStringLiteral("scenario-item-2"), QStringLiteral("KZ2601"), QStringLiteral("20"),
                                   QStringLiteral("0.5"), QStringLiteral("1")}}));
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT resid, no, quantity, card FROM rescode_mx WHERE resid LIKE 'scenario-item-%' ORDER BY resid")),
              (QList<QStringList>{{QStringLiteral("scenario-item-1"), QStringLiteral("DF2601"), QStringLiteral("4"),
                                   QStringLiteral("6901000000017")},
                                  {QStringLiteral("scenario-item-2"), QStringLiteral("KZ2601"), QStringLiteral("20"), QString()}}));
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT id, quantity FROM resCode WHERE id LIKE 'scenario-item-%' ORDER BY id")),
              (QList<QStringList>{{QStringLiteral("scenario-item-1"), QStringLiteral("4")},
                                  {QStringLiteral("scenario-item-2"), QStringLiteral("20")}}));
    // 12,345.67 units in at 12,345.67 and one out: ledger, batch and item
    // hold the figure exactly.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT (SELECT SUM(IF(type = 1, quantity, -quantity)) FROM resInfo WHERE res = 'scenario-exact'), "
                                     "(SELECT quantity FROM rescode_mx WHERE resid = 'scenario-exact'), "
                                     "(SELECT quantity FROM resCode WHERE id = 'scenario-exact'), "
                                     "(SELECT price FROM resInfo WHERE res = 'scenario-exact' AND type = 1)")),
              (QList<QStringList>{{QStringLiteral("12344.67"), QStringLiteral("12344.67"), QStringLiteral("12344.67"),
                                   QStringLiteral("12345.67")}}))
        << db.LastError().toStdString();
    // 李医生's login, whose one role holds no stock right.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT p.LOGNAME, r.name FROM _SAFE_PASSWORD p JOIN worker w ON w.id = p.UserID "
                                     "JOIN _SAFE_SUBJECTTO s ON s.id_user = p.UserID JOIN _SAFE_ROLE r ON r.id = s.id_role "
                                     "WHERE w.name = '李医生'")),
              (QList<QStringList>{{QStringLiteral("lidoctor"), QStringLiteral("挂号员")}}))
        << db.LastError().toStdString();
    EXPECT_NE(db.Value(QStringLiteral("SELECT COUNT(*) FROM operlog WHERE date LIKE CONCAT(CURDATE(), '%')")),
              QStringLiteral("0"));
    // The disinfection typed into the register: dated today, its saver kept.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT d.title, d.date = CURDATE(), w.name FROM disinfection d "
                                     "JOIN worker w ON w.id = d.register")),
              (QList<QStringList>{{QStringLiteral("高压灭菌器械盘"), QStringLiteral("1"), QStringLiteral("管理员")}}))
        << db.LastError().toStdString();
    // The urgent repair typed into 器械维修: sent today, its cost with the cents, its saver kept.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT d.title, d.level, d.date_send = CURDATE(), d.cost, w.name FROM device_maintenance d "
                                     "JOIN worker w ON w.id = d.register")),
              (QList<QStringList>{{QStringLiteral("综合治疗台"), QStringLiteral("0"), QStringLiteral("1"),
                                   QStringLiteral("12345.67"), QStringLiteral("管理员")}}))
        << db.LastError().toStdString();
    // Today's takings and an expense in the cash journal, with their cents.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT Remark, Input, Output, Date = DATE_FORMAT(CURDATE(), '%Y%m%d'), "
                                     "LENGTH(id) FROM account_cash ORDER BY Input DESC")),
              (QList<QStringList>{{QStringLiteral("今日收入"), QStringLiteral("12345.67"), QStringLiteral("0"),
                                   QStringLiteral("1"), QStringLiteral("32")},
                                  {QStringLiteral("材料费"), QStringLiteral("0"), QStringLiteral("345.67"),
                                   QStringLiteral("1"), QStringLiteral("32")}}))
        << db.LastError().toStdString();
    // 李医生's standard: base pay and the deduction typed, every other item at zero.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT i.salary, i.value FROM salaryinit i JOIN worker w ON w.id = i.worker "
                                     "WHERE w.name = '李医生' ORDER BY i.salary")),
              (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("3000")}, {QStringLiteral("2"), QStringLiteral("0")},
                                  {QStringLiteral("3"), QStringLiteral("0")}, {QStringLiteral("4"), QStringLiteral("0")},
                                  {QStringLiteral("5"), QStringLiteral("300")}}))
        << db.LastError().toStdString();
    // This month's pay of 李医生: his standard copied, one row per item.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT s.salary, s.value, s.date = DATE_FORMAT(CURDATE(), '%Y%m') FROM salary s "
                                     "JOIN worker w ON w.id = s.worker WHERE w.name = '李医生' ORDER BY s.salary")),
              (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("3000"), QStringLiteral("1")},
                                  {QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("1")},
                                  {QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("1")},
                                  {QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("1")},
                                  {QStringLiteral("5"), QStringLiteral("300"), QStringLiteral("1")}}))
        << db.LastError().toStdString();
    // 王小明's revisit planned by hand, then reached and satisfied, with its reviewer; logged when added and changed.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT r.contentment, r.firstvisit, r.visitcon, d.name, v.name <> '' FROM review r "
                                     "JOIN patient p ON p.id = r.patient JOIN worker d ON d.id = r.doctor "
                                     "JOIN worker v ON v.id = r.reviewer WHERE p.name = '王小明' AND r.firstvisit = -1")),
              (QList<QStringList>{{QStringLiteral("0"), QStringLiteral("-1"), QStringLiteral("术后回访"),
                                   QStringLiteral("李医生"), QStringLiteral("1")}}))
        << db.LastError().toStdString();
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT l.oper FROM operlog l JOIN review r ON r.id = l.obj_id "
                                     "JOIN patient p ON p.id = r.patient WHERE l.obj = '回访' AND p.name = '王小明' AND r.firstvisit = -1 "
                                     "ORDER BY l.id")),
              (QList<QStringList>{{QStringLiteral("新增")}, {QStringLiteral("修改")}}))
        << db.LastError().toStdString();
    // The picture dropped into the watched folder, drawn on full size: 王小明's row of today, its stored
    // file and drawing, its log row; the one pasted for printing beside it.
    const auto storedFile = [&run](QString key) { return run.q8.StoreFolder() + QLatin1Char('/') + key.replace(QLatin1Char('\\'), QLatin1Char('/')); };
    const QList<QStringList> pictures = db.Rows(QStringLiteral(
        "SELECT x.id, x.ext, x.date = DATE_FORMAT(CURDATE(), '%Y%m%d'), x.Path, x.graph FROM picture x JOIN patient p ON p.id = x.owner "
        "WHERE p.name = '王小明' ORDER BY x.graph = ''"));
    ASSERT_EQ(pictures.size(), 2) << db.LastError().toStdString();
    EXPECT_EQ(pictures[0].mid(1, 2), (QStringList{QStringLiteral("jpg"), QStringLiteral("1")}));
    EXPECT_TRUE(QFile::exists(storedFile(pictures[0][3]))) << pictures[0][3].toStdString();
    EXPECT_TRUE(pictures[0][4].endsWith(QStringLiteral(".gph")) && QFile::exists(storedFile(pictures[0][4]))) << pictures[0][4].toStdString();
    EXPECT_EQ(db.Value(QStringLiteral("SELECT COUNT(*) FROM operlog WHERE oper = '新增' AND obj = '影像' AND obj_id = '%1'").arg(pictures[0][0])),
              QStringLiteral("1"));
    // The picture pasted, given a stage and a note, then deleted: logged both ways, row and file gone.
    const QList<QStringList> deleted = db.Rows(QStringLiteral("SELECT obj_id, note FROM operlog WHERE oper = '删除' AND obj = '图像' AND note NOT LIKE '%删除患者时被关联删除'"));
    ASSERT_EQ(deleted.size(), 1) << db.LastError().toStdString();
    EXPECT_EQ(db.Value(QStringLiteral("SELECT COUNT(*) FROM operlog WHERE oper = '新增' AND obj = '影像' AND obj_id = '%1'").arg(deleted[0][0])),
              QStringLiteral("1"));
    EXPECT_EQ(db.Value(QStringLiteral("SELECT COUNT(*) FROM picture WHERE id = '%1'").arg(deleted[0][0])), QStringLiteral("0"));
    const QString deletedKey = deleted[0][1].section(QStringLiteral("图像："), 1);
    EXPECT_FALSE(deletedKey.isEmpty() || QFile::exists(storedFile(deletedKey))) << deleted[0][1].toStdString();
    EXPECT_EQ(db.Value(QStringLiteral("SELECT intValue FROM parameter WHERE type = 0 AND LOWER(name) = 'picture'")), QStringLiteral("11"));
    // The picture pasted for 赵维修 went with him: its line names him and its file, and the file is gone.
    const QList<QStringList> leaverPictureNotes = db.Rows(QStringLiteral(
        "SELECT note FROM operlog WHERE oper = '删除' AND obj = '图像' AND note LIKE '患者：赵维修 %删除患者时被关联删除'"));
    EXPECT_EQ(leaverPictureNotes.size(), 1) << db.LastError().toStdString();
    const QString leaverNote = leaverPictureNotes.value(0).value(0);
    const QString leaverKey = leaverNote.section(QStringLiteral("图像："), 1).section(QStringLiteral(", 删除患者时"), 0, 0);
    EXPECT_FALSE(leaverKey.isEmpty()) << leaverNote.toStdString();
    EXPECT_TRUE(leaverKey.isEmpty() || !QFile::exists(storedFile(leaverKey))) << leaverKey.toStdString();
    // 王小明's consultation with a visit planned two days ahead, logged when added.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT c.result, c.consult_question, d.name, c.section, "
                                     "c.nextDate = DATE_FORMAT(STR_TO_DATE(c.date, '%Y%m%d') + INTERVAL 2 DAY, '%Y-%m-%d') "
                                     "FROM consult c JOIN patient p ON p.id = c.patient JOIN worker d ON d.id = c.doctor "
                                     "WHERE p.name = '王小明'")),
              (QList<QStringList>{{QStringLiteral("2"), QStringLiteral("种植牙多少钱，要做几次"), QStringLiteral("李医生"),
                                   QString(), QStringLiteral("1")}}))
        << db.LastError().toStdString();
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT l.oper, l.token FROM operlog l JOIN consult c ON c.id = l.obj_id "
                                     "WHERE l.obj = '导医咨询'")),
              (QList<QStringList>{{QStringLiteral("新增"), QStringLiteral("20608")}}))
        << db.LastError().toStdString();
    // The rule switched on with 3 days, and the revisit it planned for 王晓梅's priced receipt.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT revname, revcheck, revhalf, revspantime FROM review_config WHERE id = '2'")),
              (QList<QStringList>{{QStringLiteral("收费后回访"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}}))
        << db.LastError().toStdString();
    EXPECT_NE(db.Value(QStringLiteral("SELECT COUNT(*) FROM review r JOIN receipt c ON c.id = r.treatment_id "
                                      "JOIN patient p ON p.id = r.patient WHERE p.name = '王晓梅' "
                                      "AND r.revname = '2' AND r.firstvisit = 2 AND r.contentment = 4 "
                                      "AND r.review_date = DATE_FORMAT(STR_TO_DATE(c.date, '%Y%m%d') + INTERVAL 3 DAY, '%Y%m%d')")),
              QStringLiteral("0"))
        << db.LastError().toStdString();
    // The lab catalogue: the order type in the public catalogue, its product under it at 300.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT t.class, t.name, t.domain, p.class, p.name, p.period, p.price FROM task_term t "
                                     "JOIN task_term p ON p.parent = t.id")),
              (QList<QStringList>{{QStringLiteral("0"), QStringLiteral("烤瓷冠"), QString(), QStringLiteral("1"),
                                   QStringLiteral("钴铬烤瓷冠"), QStringLiteral("5年"), QStringLiteral("300.00")}}))
        << db.LastError().toStdString();
    // 打印配置: the receipt format's working copy saved with the left margin,
    // remembered, and the paper written into Config.xml when the view closed.
    EXPECT_EQ(XmlValue(run.q8.Bin() + "/print/custom/style_files/收费收据-标准-Style", "//Styles/Print/Margin/@Left"),
              QStringLiteral("2000"));
    EXPECT_EQ(XmlValue(run.q8.Bin() + "/print/custom/control_files/口腔管理收费收据-Style.xml", "/*/@default_format_id"),
              QStringLiteral("收费收据-标准"));
    EXPECT_EQ(XmlValue(run.q8.Bin() + "/Config.xml", "//Print/PaperID"), QStringLiteral("10"));
    // The package exported on the ruler's step, and imported back.
    EXPECT_TRUE(QFile::exists(run.q8.Bin() + "/收费收据-标准.sgp"));
    EXPECT_FALSE(QFile::exists(run.q8.Bin() + "/收费收据-标准.sgp-DIR"));
    // The imaging device on "数字化X光机" in the run's Config.xml: Kodak's program from the first
    // choice, then SIDEXIS (kind 3) chosen last with its mailbox and new patients accepted.
    CXmlDomOpt config;
    ASSERT_TRUE(config.LoadFile(run.q8.ConfigPath()));
    QString xrayKind, kodakProgram, receiveNew;
    EXPECT_TRUE(config.GetValue(xrayKind, QStringLiteral("Root/XRayDevice/Device_Type")));
    EXPECT_TRUE(config.GetValue(kodakProgram, QStringLiteral("Root/XRayDevice/Kodak")));
    EXPECT_TRUE(config.GetValue(receiveNew, QStringLiteral("Root/XRayDevice/Receive_New")));
    EXPECT_EQ(xrayKind, QStringLiteral("3"));
    EXPECT_EQ(kodakProgram, QStringLiteral("/opt/kodak/KODAK.exe"));
    EXPECT_EQ(receiveNew, QStringLiteral("true"));
    // The person SIDEXIS announced (萧西诺, not registered at the desk): created by the bridge and logged.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT name, sex, birthdaydate, note, CHAR_LENGTH(id) FROM patient WHERE note = '从SIDEXIS系统导入'")),
              (QList<QStringList>{{QStringLiteral("萧西诺"), QStringLiteral("男"), QStringLiteral("19750605"),
                                   QStringLiteral("从SIDEXIS系统导入"), QStringLiteral("32")}}))
        << db.LastError().toStdString();
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT l.oper, l.obj FROM operlog l JOIN patient p ON p.id = l.obj_id WHERE p.name = '萧西诺'")),
              (QList<QStringList>{{QStringLiteral("新增"), QStringLiteral("患者")}}))
        << db.LastError().toStdString();
    // 收费日志's workbook: two header rows, one row per receipt not voided, "合计".
    const QString chargeLog = QStringLiteral(Q8_SCENARIO_SHOTS "/clinic-day-charge-log.xlsx");
    // Written row by row: its texts stand in the sheet itself.
    const QString logSheet = UnzipMember(chargeLog, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(logSheet.contains(QRegularExpression(QStringLiteral("<c r=\"B1\"[^>]* t=\"inlineStr\"><is><t>收款员</t>"))))
        << logSheet.left(600).toStdString();
    EXPECT_EQ(QString::number(logSheet.count(QStringLiteral("<row ")) - 3),
              db.Value(QStringLiteral("SELECT COUNT(*) FROM receipt WHERE iscancel = 0 AND section = '' AND "
                                      "oper_time LIKE CONCAT(CURDATE(), '%')")));
    // 收费明细日志's workbook: 36 headers in one row, then the day's lines.
    const QString detailLog = QStringLiteral(Q8_SCENARIO_SHOTS "/clinic-day-detail-log.xlsx");
    // Written row by row: its texts stand in the sheet itself.
    const QString detailSheet = UnzipMember(detailLog, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(detailSheet.contains(QStringLiteral("退费、作废原单据id"))) << detailSheet.left(600).toStdString();
    EXPECT_TRUE(detailSheet.contains(QStringLiteral("<c r=\"AJ1\""))) << detailSheet.left(600).toStdString();
    EXPECT_FALSE(detailSheet.contains(QStringLiteral("<c r=\"AK1\"")));
    EXPECT_GE(detailSheet.count(QStringLiteral("<row ")), 2);
    // Strict charging, switched on near the end of the day.
    EXPECT_EQ(db.Value(QStringLiteral("SELECT strValue FROM parameter WHERE name = 'ChargeCompact'")), QStringLiteral("1"));
    // 欧'阳娜's lab order of teeth 11 and 12 (its fee, typed as 600 when
    // entered, grows by the restoration below), and its log row.
    // Its lab, the order type and the product chosen in that order of 精工义齿, 烤瓷冠 and 钴铬烤瓷冠.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT p.name, l.name, k.name, c.name, t.quantity, t.pos FROM task t "
                                     "JOIN patient p ON p.id = t.patient JOIN domain l ON l.id = t.plant "
                                     "JOIN task_term k ON k.id = t.category JOIN task_term c ON c.id = t.type")),
              (QList<QStringList>{{QStringLiteral("欧`阳娜"), QStringLiteral("精工义齿"), QStringLiteral("烤瓷冠"),
                                   QStringLiteral("钴铬烤瓷冠"), QStringLiteral("2"), QStringLiteral("*11*12")}}))
        << db.LastError().toStdString();
    EXPECT_EQ(db.Value(QStringLiteral("SELECT COUNT(*) FROM operlog l JOIN task t ON t.id = l.obj_id WHERE l.token = 20528")),
              QStringLiteral("1"))
        << db.LastError().toStdString();
    // The further restoration on tooth 21, and the fee it raised: 600.00 + 300.00.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT t.cost, t.otherItems = CONCAT(p.id, '\\r*21\\r1\\r\\r5年\\r\\n') FROM task t "
                                     "JOIN task_term p ON p.name = '钴铬烤瓷冠'")),
              (QList<QStringList>{{QStringLiteral("900.00"), QStringLiteral("1")}}))
        << db.LastError().toStdString();
    // Its first step 取模, which the order took as its stage.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT w.Stage, w.pos, t.stage, t.Worker = w.Worker FROM task_work w JOIN task t ON t.id = w.task")),
              (QList<QStringList>{{QStringLiteral("取模"), QStringLiteral("*11*12"), QStringLiteral("取模"), QStringLiteral("1")}}))
        << db.LastError().toStdString();
    // Settled in 加工费结算 as 结算完毕 at the fee it showed, by a settler, today.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT clearState, clearMan <> '', clearTime LIKE CONCAT(CURDATE(), ' %'), cost FROM task")),
              (QList<QStringList>{{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("900.00")}}))
        << db.LastError().toStdString();
    // The day closed through "关闭系统并自动备份数据库": the backup tool wrote
    // today's automatic backup beside the program; restored into an empty
    // database of the server, it holds the day's tables and rows.
    const QString backup = run.q8.Bin() + QStringLiteral("/backup/") + AutoBackup::TargetName(QDate::currentDate());
    ASSERT_TRUE(WaitForBackup(backup, 120000)) << backup.toStdString();
    CTestDatabase copy(QStringLiteral("scenario_clinic_day_copy"));
    BackupConnection admin;
    admin.socket = CTestDatabase::FixtureSocket();
    admin.user = CTestDatabase::AdminUser();
    admin.database = copy.Name();
    const BackupJobResult restored = CDatabaseRestore(admin, {}, {}).Run(backup);
    EXPECT_TRUE(restored.ok) << restored.detail.toStdString();
    // The restore marks every summary for the next login's rebuild.
    EXPECT_EQ(db.DataChecksums(copy.Name()), db.DataChecksums(db.Name()));
    db.DropDatabasesStartingWith(copy.Name() + u'_');
}

// The Config.xml tools/run.sh writes for a new desk: the quoted lines of its printf.
QByteArray RunShConfigXml()
{
    QFile script(QStringLiteral(Q8_SOURCE_DIR "/tools/run.sh"));
    if (!script.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    const QRegularExpression quoted(QStringLiteral("\"(<[^\"]*)\""));
    for (auto match = quoted.globalMatch(QString::fromUtf8(script.readAll())); match.hasNext();)
        lines << match.next().captured(1);
    return (lines.join(u'\n') + u'\n').toUtf8();
}

// The private server a run.sh desk starts beside its program outlives Q8 (the
// exit backup needs it): stopped when the test ends, inside its namespace.
struct PrivateServerStop {
    QString netns;
    QString bin;
    ~PrivateServerStop()
    {
        QProcess::execute(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"), netns, QStringLiteral("bash"),
                                                 bin + QStringLiteral("/tools/database.sh"), QStringLiteral("stop"),
                                                 bin + QStringLiteral("/database/MySQL")});
    }
};

// A desk installed as the README says: Config.xml exactly as tools/run.sh
// writes it (no database named, the private server started by Q8 itself on
// its default port, inside a network namespace so that no other server of
// the machine answers there). Its first exit through
// "关闭系统并自动备份数据库" leaves today's backup, which opens and holds the
// default database with the day's patient.
TEST(ClinicDayTest, ExitBackupOfARunShInstallMakesTodaysFile)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the private server's default port is kept apart in a network namespace, which needs root";
    NetNamespaces desk;
    if (const QString error = desk.create(); !error.isEmpty())
        GTEST_SKIP() << "cannot create a network namespace: " << error.toStdString();
    const QByteArray config = RunShConfigXml();
    ASSERT_TRUE(config.contains("<bAutoStart>true</bAutoStart>") && !config.contains("dbname")) << config.toStdString();
    const QString scenario = QStringLiteral("runsh-exit-backup");
    CQ8Run q8(config);
    ASSERT_EQ(q8.Error(), QString());
    const PrivateServerStop stop{desk.first, q8.Bin()};
    ASSERT_TRUE(q8.Start(scenario, desk.first));
    const int limitSeconds = 600;
    const CQ8Run::Result result = q8.Wait(limitSeconds);
    std::cout << result.output.toStdString() << std::flush;
    ASSERT_TRUE(result.Passed(scenario)) << result.Report(scenario, limitSeconds).toStdString();

    const QString backupFolder = q8.Bin() + QStringLiteral("/backup");
    const QString backup = backupFolder + u'/' + AutoBackup::TargetName(QDate::currentDate());
    ASSERT_TRUE(WaitForBackup(backup, 120000)) << AutoBackupMarker::Read(backupFolder).toStdString();
    CBackupFile file;
    ASSERT_EQ(file.Open(backup), CBackupFile::OpenResult::Ok);
    EXPECT_EQ(file.DumpName(), QStringLiteral("zv.sql"));
    CDumpManifest::Tables tables;
    ASSERT_TRUE(CDumpManifest::Parse(file.Manifest(), tables));
    EXPECT_TRUE(tables.contains(qMakePair(QStringLiteral("patient"), qint64(1)))) << file.Manifest().toStdString();
}

// A prescription written, billed and dispensed through the prescriptions
// view: its header and line, the paid receipt, the stock-out of 6 and 4 from
// two batches for the patient, and the batches and total left.
TEST(ClinicDayTest, PrescriptionIsWrittenBilledAndDispensedFromTwoBatches)
{
    const QString scenario = QStringLiteral("rxview-prescriptions");
    ScenarioRun run("scenario_rxview", scenario, 600);
    ASSERT_TRUE(run.db.IsReady()) << run.db.LastError().toStdString();
    ASSERT_EQ(run.q8.Error(), QString());
    ASSERT_TRUE(run.result.Passed(scenario)) << run.result.Report(scenario, run.limitSeconds).toStdString();
    CTestDatabase &db = run.db;
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT p.name, w.name, x.isGive, r.ispayed, r.fee_fact FROM prescription x "
                                     "JOIN patient p ON p.id = x.patient JOIN worker w ON w.id = x.doctor "
                                     "JOIN receipt r ON r.id = x.receipt")),
              (QList<QStringList>{{"王小明", "李医生", "1", "1", "35"}}))
        << db.LastError().toStdString();
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT d.name, d.quantity, d.price, d.type, d.resid FROM prescription_detail d")),
              (QList<QStringList>{{"阿莫西林胶囊", "10", "3.5", "0", "rx-walk-drug"}}));
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT s.type, s.patient = x.patient, s.receiver = x.doctor, i.batch, i.quantity "
                                     "FROM store_sheet s JOIN resInfo i ON i.sheet = s.id, prescription x "
                                     "WHERE s.type = 2 ORDER BY i.batch")),
              (QList<QStringList>{{"2", "1", "1", "RX01", "6"}, {"2", "1", "1", "RX02", "4"}}))
        << db.LastError().toStdString();
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT no, quantity FROM rescode_mx WHERE resid = 'rx-walk-drug' ORDER BY no")),
              (QList<QStringList>{{"RX01", "4"}, {"RX02", "6"}}));
    EXPECT_EQ(db.Value(QStringLiteral("SELECT quantity FROM resCode WHERE id = 'rx-walk-drug'")), QStringLiteral("10"));
}

// A second desk's change met by a save in each module's window: every save
// was told, and the other desk's values are what is stored.
TEST(ClinicDayTest, SecondDesksChangesAreToldAndKept)
{
    const QString scenario = QStringLiteral("desk-changes");
    ScenarioRun run("scenario_desk_changes", scenario, 600);
    ASSERT_TRUE(run.db.IsReady()) << run.db.LastError().toStdString();
    ASSERT_EQ(run.q8.Error(), QString());
    ASSERT_TRUE(run.result.Passed(scenario)) << run.result.Report(scenario, run.limitSeconds).toStdString();
    CTestDatabase &db = run.db;
    // The lab order keeps the other desk's note and its fee.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT note, cost FROM task")),
              (QList<QStringList>{{"技工室来电：改为全瓷", "600.00"}}))
        << db.LastError().toStdString();
    // 李医生's month: the other desk's 3500 in place of 3000, no cell twice.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT s.value = 3500, COUNT(*) FROM salary s JOIN worker w ON w.id = s.worker "
                                     "WHERE w.name = '李医生' AND s.value IN (3000, 3100, 3500) GROUP BY s.value")),
              (QList<QStringList>{{"1", "1"}}));
    EXPECT_EQ(db.Value(QStringLiteral("SELECT COUNT(*) FROM salary GROUP BY worker, date, salary HAVING COUNT(*) > 1")), QString());
    // The cash journal's expense as the other desk corrected it.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT Remark FROM account_cash ORDER BY Remark")),
              (QList<QStringList>{{"今日收入"}, {"牙科材料费"}}));
    // The supplier keeps the other desk's phone.
    EXPECT_EQ(db.Value(QStringLiteral("SELECT phone FROM plant WHERE name = '华美义齿'")), QStringLiteral("0571-7777"));
    // The registers keep the other desk's title and cost.
    EXPECT_EQ(db.Value(QStringLiteral("SELECT GROUP_CONCAT(title) FROM disinfection")), QStringLiteral("超声清洗器械盘"));
    EXPECT_EQ(db.Value(QStringLiteral("SELECT GROUP_CONCAT(cost = 11111.11) FROM device_maintenance")), QStringLiteral("1"));
    // The repair renamed while another connection held its row, 保存 clicked
    // twice meanwhile: one row, renamed once.
    EXPECT_EQ(db.Value(QStringLiteral("SELECT GROUP_CONCAT(title) FROM device_maintenance")), QStringLiteral("牙椅"));
    // 欧'阳娜's plan, edited after 洗牙 was charged: 洗牙 keeps its receipt and
    // charge date, 拆线 is planned twice and still uncharged, the plan under way.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT d.standard, d.quantity, IFNULL(d.receipt = r.id, 0), "
                                     "IFNULL(d.state = r.date AND d.state <> '', 0), d.receipt IS NULL, p.state FROM treat_plan p JOIN tp_detail d ON d.tplan = p.id "
                                     "LEFT JOIN receipt r ON r.id = d.receipt ORDER BY d.standard")),
              (QList<QStringList>{{"拆线", "2", "0", "0", "1", "1"}, {"洗牙", "1", "1", "1", "0", "1"}}))
        << db.LastError().toStdString();
    // No appointment of the patient deleted while his booking was open.
    EXPECT_EQ(db.Value(QStringLiteral("SELECT COUNT(*) FROM booking WHERE patient NOT IN (SELECT id FROM patient)")),
              QStringLiteral("0"));
}

// SANE's test backend alone, through a configuration folder of the test's:
// one device "test:0" giving a small black picture.
QString SaneTestConfig(const QTemporaryDir &folder)
{
    QFile dll(folder.filePath(QStringLiteral("dll.conf")));
    QFile test(folder.filePath(QStringLiteral("test.conf")));
    if (!dll.open(QIODevice::WriteOnly) || !test.open(QIODevice::WriteOnly))
        return {};
    dll.write("test\n");
    test.write("number_of_devices 1\nmode Color\ndepth 8\nhand-scanner false\nthree-pass false\n"
               "resolution 127.0\ntest-picture \"Solid black\"\ntl_x 0.0\ntl_y 0.0\nbr_x 20.0\nbr_y 20.0\n");
    return folder.path();
}

// The processes running the program at path.
int RunningCopies(const QString &path)
{
    const QString program = QFileInfo(path).canonicalFilePath();
    int copies = 0;
    if (program.isEmpty())
        return 0;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        copies += QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == program ? 1 : 0;
    return copies;
}

// "摄像头" starts Glenwick, told to take one picture from the test device
// and end; the picture is the patient's, its file left the capture folder,
// and no Glenwick outlives Q8.
TEST(ClinicDayTest, CameraPictureReachesThePatientsArchive)
{
    const QString scenario = QStringLiteral("camera");
    QTemporaryDir sane;
    const QString config = SaneTestConfig(sane);
    ASSERT_FALSE(config.isEmpty());
    ScenarioRun run("scenario_camera", scenario, 540, {},
                    {{QStringLiteral("SANE_CONFIG_DIR"), config}, {QStringLiteral("GLENWICK_CAPTURE_ONCE"), QStringLiteral("test:0")}});
    ASSERT_TRUE(run.db.IsReady()) << run.db.LastError().toStdString();
    ASSERT_EQ(run.q8.Error(), QString());
    ASSERT_TRUE(run.result.Passed(scenario)) << run.result.Report(scenario, run.limitSeconds).toStdString();
    // The camera's picture, named by the other desk's edit, and this desk's
    // turn of it kept as a second picture of his.
    EXPECT_EQ(run.db.Rows(QStringLiteral("SELECT p.Path LIKE '%other-desk-edit%' FROM picture p JOIN patient t ON t.id = p.owner "
                                         "WHERE t.name = '王小明' ORDER BY 1")),
              (QList<QStringList>{{"0"}, {"1"}}))
        << run.db.LastError().toStdString();
    EXPECT_EQ(QDir(run.q8.Bin() + QStringLiteral("/Camera")).entryList(QDir::Files), QStringList());
    EXPECT_EQ(RunningCopies(QDir(run.q8.Bin()).filePath(QStringLiteral("Glenwick"))), 0);
}

// A chain's branch: the reported order waits in the transfer queue, the
// day's logged changes were all turned into tasks, the patient's task deleted.
TEST(ClinicDayTest, ChainBranchQueuesItsReportedOrderAndTheDaysChanges)
{
    const QString scenario = QStringLiteral("chain-branch");
    ScenarioRun run("scenario_chain_queue", scenario, 600, &SwitchChainModeOn);
    ASSERT_TRUE(run.db.IsReady()) << run.db.LastError().toStdString();
    ASSERT_EQ(run.q8.Error(), QString());
    ASSERT_TRUE(run.result.Passed(scenario)) << run.result.Report(scenario, run.limitSeconds).toStdString();
    CTestDatabase &db = run.db;
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT r.token, r.bDirect, r.bOK FROM Ralliste r JOIN purchase p ON p.id = r.appId")),
              (QList<QStringList>{{"20701", "2", "0"}}))
        << db.LastError().toStdString();
    // The patient's change is left; the task of his registration was deleted.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT r.token, r.bDirect FROM Ralliste r JOIN patient p ON p.id = r.appId")),
              (QList<QStringList>{{"20497", "2"}}));
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT SynChecked, COUNT(*) > 0 FROM operlog WHERE token > 0 GROUP BY SynChecked")),
              (QList<QStringList>{{"1", "1"}}));
}

// A new install: the administrator switches refunds on in the settings, logs
// in again and both asks for and approves a refund.
TEST(ClinicDayTest, NewInstallsAdministratorSwitchesRefundsOnAndRefunds)
{
    const QString scenario = QStringLiteral("refund-new-install");
    ScenarioRun run("scenario_refund_new_install", scenario, 600);
    ASSERT_TRUE(run.db.IsReady()) << run.db.LastError().toStdString();
    ASSERT_EQ(run.q8.Error(), QString());
    ASSERT_TRUE(run.result.Passed(scenario)) << run.result.Report(scenario, run.limitSeconds).toStdString();
    EXPECT_EQ(run.db.Value(QStringLiteral("SELECT strValue FROM parameter WHERE name = 'ChargeRefund'")), QStringLiteral("1"))
        << run.db.LastError().toStdString();
    // Approved: the refund and the receipt it refunds both carry the refund type.
    EXPECT_EQ(run.db.Value(QStringLiteral("SELECT COUNT(*) FROM receipt WHERE type = 3")), QStringLiteral("2"));
}

// At a head office with two branches: 补牙 stored once per branch and for the
// head office at the price applied everywhere, and 李医生's right on it.
TEST(ClinicDayTest, HeadOfficePriceListReachesEveryBranch)
{
    const QString scenario = QStringLiteral("head-office-price-list");
    ScenarioRun run("scenario_head_price", scenario, 600, &MakeHeadOffice);
    ASSERT_TRUE(run.db.IsReady()) << run.db.LastError().toStdString();
    ASSERT_EQ(run.q8.Error(), QString());
    ASSERT_TRUE(run.result.Passed(scenario)) << run.result.Report(scenario, run.limitSeconds).toStdString();
    CTestDatabase &db = run.db;
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT IFNULL(d.name, '总部'), s.price, s.unit FROM standard s "
                                     "LEFT JOIN domain d ON d.id = s.section WHERE s.name = '补牙' ORDER BY s.section = '', d.name")),
              (QList<QStringList>{{"东店", "95", "颗"}, {"西店", "95", "颗"}, {"总部", "95", "颗"}}))
        << db.LastError().toStdString();
    EXPECT_EQ(db.Value(QStringLiteral("SELECT COUNT(DISTINCT id) FROM standard WHERE name = '补牙'")), QStringLiteral("1"));
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT w.name FROM std_right r JOIN worker w ON w.id = r.worker "
                                     "JOIN standard s ON s.id = r.standard AND s.section = '' WHERE s.name = '补牙'")),
              (QList<QStringList>{{"李医生"}}))
        << db.LastError().toStdString();
}

// Every pane of the menu bar shown through its tab: Q8 still ends cleanly,
// the modules' pane windows gone before their modules are unloaded.
TEST(ClinicDayTest, PaneTabsClickedLeaveACleanExit)
{
    const QString scenario = QStringLiteral("pane-tabs");
    ScenarioRun run("scenario_pane_tabs", scenario, 480);
    ASSERT_EQ(run.q8.Error(), QString());
    EXPECT_FALSE(run.result.crashed) << run.result.Report(scenario, run.limitSeconds).toStdString();
    EXPECT_TRUE(run.result.Passed(scenario)) << run.result.Report(scenario, run.limitSeconds).toStdString();
}

TEST(ClinicDayTest, WrongExpectationFailsNamingItsStep)
{
    const QString scenario = QStringLiteral("wrong-expectation");
    ScenarioRun run("scenario_wrong_expectation", scenario, 480);
    ASSERT_EQ(run.q8.Error(), QString());
    EXPECT_FALSE(run.result.Passed(scenario));
    EXPECT_FALSE(run.result.timedOut);
    EXPECT_EQ(run.result.exitCode, 3);
    EXPECT_TRUE(run.result.output.contains(
        QStringLiteral("scenario wrong-expectation FAILED at [2] find 查无此人 by the quick search")))
        << run.result.Report(scenario, run.limitSeconds).toStdString();
    EXPECT_TRUE(run.result.Report(scenario, run.limitSeconds).contains(QStringLiteral("last step: [2] find 查无此人")));
}

TEST(ClinicDayTest, HangIsEndedByTheTimeLimitAndReported)
{
    const QString scenario = QStringLiteral("hang");
    ScenarioRun run("scenario_hang", scenario, 20);
    ASSERT_EQ(run.q8.Error(), QString());
    EXPECT_TRUE(run.result.timedOut);
    EXPECT_FALSE(run.result.Passed(scenario));
    EXPECT_TRUE(run.result.Report(scenario, run.limitSeconds).startsWith(
        QStringLiteral("Q8 did not end within 20 s and was killed; step in progress: [1] hang ...")))
        << run.result.Report(scenario, run.limitSeconds).toStdString();
}

// A run's copy of the program holds what an install ships, and nothing a
// desk wrote into the built folder beside it (a backup's whole dump, its own
// print formats, its settings).
TEST(Q8RunTest, CopyHoldsWhatTheInstallShipsAndNothingADeskWrote)
{
    const QDir built(QStringLiteral(Q8_BIN_DIR));
    const QString stray = QStringLiteral("q8run-stray-%1").arg(QCoreApplication::applicationPid());
    const QStringList deskFiles = {QStringLiteral("backup/") + stray + QStringLiteral("_auto.dzp"),
                                   QStringLiteral("print/custom/") + stray + QStringLiteral(".xml"),
                                   stray + QStringLiteral(".ini")};
    for (const QString &file : deskFiles) {
        QDir().mkpath(QFileInfo(built.filePath(file)).path());
        QFile written(built.filePath(file));
        EXPECT_TRUE(written.open(QIODevice::WriteOnly) && written.write("desk") == 4) << file.toStdString();
    }
    CQ8Run run(QByteArrayLiteral("<Root/>"));
    for (const QString &file : deskFiles)
        QFile::remove(built.filePath(file));
    ASSERT_EQ(run.Error(), QString());
    const QDir copy(run.Bin());
    for (const QString &file : deskFiles)
        EXPECT_FALSE(copy.exists(file)) << file.toStdString();
    for (const char *shipped : {"Q8", "Sorvandt", "plugin/Charge.so", "dict.txt", "tools/database.sh", "tools/usage.sh",
                                "print/default/style_files/收费收据-标准-Style", "Plugin.ini", "plugin/ScenarioDriver.so"})
        EXPECT_TRUE(copy.exists(QString::fromUtf8(shipped))) << shipped;
}

} // namespace
