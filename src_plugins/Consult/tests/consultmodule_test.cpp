// The consultation module loaded on the test bus with the database module;
// patients, staff, rights and the log answered by the test.
#include "consultmodule.h"
#include "consultrecord.h"
#include "consultstore.h"

#include "recordsetlease.h"

#include "gridctrl.h"
#include "testbus.h"
#include "testdatabase.h"
#include "testfakes.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

namespace {

constexpr const char *kConsultToday = "2026-03-15";

class ConsultTest : public ::testing::Test {
protected:
    ConsultTest()
        : db(QStringLiteral("q8_consult_%1_%2")
                 .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower().left(40))
                 .arg(getpid()))
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
        ASSERT_TRUE(db.UseForDatabaseModule());
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath("Consult"))) << bus.LastError().toStdString();
        fakes.holdsEveryRight = true;
        fakes.staffNames[QStringLiteral("d1")] = QStringLiteral("李医生");
        fakes.staffNames[QStringLiteral("d2")] = QStringLiteral("王医生");
        fakes.staffNames[QStringLiteral("k1")] = QStringLiteral("赵咨询");
        fakes.Install(bus);
        bus.AddHandler(PM_TABLE_REGISTER, [this](intptr_t a, intptr_t) { descriptors.push_back(BusArgA<PM_TABLE_REGISTER>(a)); });
        bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t a, intptr_t b) {
            *BusArgB<PM_PATIENT_GET_NAME>(b) = QStringLiteral("患者") + QString::fromUtf8(BusArgA<PM_PATIENT_GET_NAME>(a));
        });
        bus.AddHandler(PM_HOST_NOW, [](intptr_t a, intptr_t) {
            *BusArgA<PM_HOST_NOW>(a) = QDateTime(QDate::fromString(QString::fromUtf8(kConsultToday), Qt::ISODate), QTime(10, 0));
        });
        bus.AddHandler(PM_REMIND_REGISTER_TAB,
                       [this](intptr_t a, intptr_t) { tabs << QString::fromUtf8(BusArgA<PM_REMIND_REGISTER_TAB>(a)); });
        bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
            const LOG_RECORD *record = BusArgA<PM_LOG_WRITE>(a);
            logs << QStringLiteral("%1|%2|%3|%4")
                        .arg(QString::fromUtf8(record->oper), QString::fromUtf8(record->obj), QString::fromUtf8(record->objId))
                        .arg(record->token);
        });
        bus.RunHostInit();
        started = true;
        ASSERT_EQ(Upgrade("consult", 0), 4);
    }

    void TearDown() override
    {
        for (TABLE_DESC *desc : descriptors) {
            delete desc->record;
            delete desc;
        }
        if (started) {
            EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
        }
    }

    int Upgrade(const char *table, int version)
    {
        bus.Send(PM_TABLE_UPGRADE, reinterpret_cast<intptr_t>(table), reinterpret_cast<intptr_t>(&version));
        return version;
    }

    void AddConsult(const QString &id, const QString &patient, const QString &nextDate, const QString &section = QString(),
                    const QString &doctor = QStringLiteral("d1"), const QString &consulter = QStringLiteral("k1"))
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into consult(id,date,patient,doctor,consult_question,consult_answer,result,"
                                           "consulter,aim,nextDate,section) values('%1','20260315','%2','%3','种植多少钱','看情况',2,"
                                           "'%4','种植;','%5','%6')")
                                .arg(id, patient, doctor, consulter, nextDate, section)))
            << db.LastError().toStdString();
    }

    CTestDatabase db;
    CTestBus &bus = CTestBus::Instance();
    CTestFakes fakes;
    std::vector<TABLE_DESC *> descriptors;
    QStringList tabs;
    QStringList logs;
    bool started = false;
};

TEST_F(ConsultTest, UpgradeReachesTheLastLayoutAndIsRegistered)
{
    const QList<QStringList> columns = db.Rows(QStringLiteral(
        "select column_name, column_type, column_key from information_schema.columns where table_schema=database() "
        "and table_name='consult' order by ordinal_position"));
    QStringList names;
    for (const QStringList &column : columns)
        names << column[0];
    EXPECT_EQ(names, (QStringList{"id", "date", "patient", "doctor", "consult_question", "consult_answer", "result", "reson",
                                  "consulter", "aim", "nextDate", "section"}));
    ASSERT_FALSE(columns.isEmpty());
    EXPECT_EQ(columns[0], (QStringList{"id", "char(32)", "PRI"}));
    ASSERT_EQ(descriptors.size(), 1u);
    EXPECT_EQ(descriptors[0]->version, 4);
    EXPECT_EQ(Upgrade("other", 7), 7);
    EXPECT_EQ(Upgrade("CONSULT", 4), 4);
}

TEST_F(ConsultTest, VisitTabListsTheNextThreeDays)
{
    bus.Send(PM_USER_LOGIN, 0, 0);
    EXPECT_EQ(tabs, QStringList{QStringLiteral("拜访咨询")});
    AddConsult("c1", "p1", "2026-03-15");
    AddConsult("c2", "p2", "2026-03-17", QStringLiteral("B2"));
    AddConsult("c3", "p3", "2026-03-18");
    AddConsult("c4", "p4", "2026-03-14");
    CGridCtrl grid;
    bus.Send(PM_REMIND_FILL_TAB, reinterpret_cast<intptr_t>(&grid), reinterpret_cast<intptr_t>("拜访咨询"));
    QStringList shown;
    for (int row = 2; row < grid.GetRowCount(); ++row)
        shown << grid.GetCellName(row, 0) + u'|' + grid.GetItemText(row, 1) + u'|' + grid.GetItemText(row, 2) + u'|'
                     + grid.GetItemText(row, 3);
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"p1|患者p1|李医生|赵咨询", "p2|患者p2|李医生|赵咨询"}));

    fakes.holdsEveryRight = false;
    bus.Send(PM_REMIND_FILL_TAB, reinterpret_cast<intptr_t>(&grid), reinterpret_cast<intptr_t>("拜访咨询"));
    EXPECT_EQ(grid.GetRowCount(), 0);
}

TEST_F(ConsultTest, DeletedPatientTakesEveryRowLoggingEachAndAnnouncingOnlyLocalOnes)
{
    AddConsult("c1", "p1", "");
    AddConsult("x1", "p1", "", QStringLiteral("BX"));
    AddConsult("c9", "p9", "");
    bus.Send(PM_PATIENT_DELETING, reinterpret_cast<intptr_t>("p1"), 0);
    EXPECT_EQ(db.Rows("select id from consult"), (QList<QStringList>{{QStringLiteral("c9")}}));
    ASSERT_EQ(fakes.sent.size(), 1);
    EXPECT_EQ(fakes.sent[0].event, NET_CONSULT_DELETED);
    logs.sort();
    EXPECT_EQ(logs, (QStringList{"删除|导医咨询|c1|20610", "删除|导医咨询|x1|0"}));
}

TEST_F(ConsultTest, ReplacedStaffRewritesDoctorsOnly)
{
    AddConsult("c1", "p1", "", QString(), QStringLiteral("d1"), QStringLiteral("k1"));
    AddConsult("c2", "p2", "", QString(), QStringLiteral("k1"), QStringLiteral("d1"));
    const STAFF_REPLACEMENT replacement{"d1", "d2"};
    bus.Send(PM_STAFF_REPLACED, 1, reinterpret_cast<intptr_t>(&replacement));
    EXPECT_EQ(db.Rows("select id, doctor, consulter from consult order by id"),
              (QList<QStringList>{{"c1", "d2", "k1"}, {"c2", "k1", "d1"}}));
}

} // namespace

namespace {

// A consultation as the view reads it before a change.
std::unique_ptr<CConsultRecord> ReadConsult(const QString &id)
{
    auto record = std::make_unique<CConsultRecord>();
    CRecordsetLease rs(&CTestBus::BusSend);
    if (rs.Query(QStringLiteral("select * from consult where id='%1'").arg(id)) <= 0)
        return nullptr;
    record->m_pRecordset = rs.Get();
    record->CopyRow();
    record->m_pRecordset = nullptr;
    return record;
}

TEST_F(ConsultTest, SaveAnnouncesAndLogsOnlyWhatWasWritten)
{
    const QString id = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString patient = QStringLiteral("fedcba9876543210fedcba9876543210");
    CConsultRecord fresh;
    fresh.SetId(id);
    fresh.SetPatient(patient);
    fresh.SetDate(QStringLiteral("20260315"));
    fresh.SetConsulter(QStringLiteral("k1"));
    fresh.SetQuestion(QStringLiteral("种植多少钱"));
    fresh.SetResult(CConsultRecord::kNeedsAttention);
    fresh.SetNextDate(QStringLiteral("2026-03-17"));
    ASSERT_EQ(ConsultStore::Save(&CTestBus::BusSend, fresh, true), ConsultStore::Saved::Done);

    auto changed = ReadConsult(id);
    ASSERT_TRUE(changed);
    changed->SetAnswer(QStringLiteral("约下周面诊"));
    ASSERT_EQ(ConsultStore::Save(&CTestBus::BusSend, *changed, false), ConsultStore::Saved::Done);
    ASSERT_EQ(fakes.sent.size(), 2);
    const uint16_t events[] = {NET_CONSULT_ADDED, NET_CONSULT_CHANGED};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(fakes.sent[i].event, events[i]);
        ASSERT_EQ(fakes.sent[i].data.size(), 66);
        EXPECT_EQ(fakes.sent[i].data.left(33), id.toUtf8() + '\0');
        EXPECT_EQ(fakes.sent[i].data.mid(34), patient.toUtf8());
    }
    EXPECT_EQ(logs, (QStringList{"新增|导医咨询|" + id + "|20608", "修改|导医咨询|" + id + "|20609"}));
    EXPECT_EQ(db.Rows("select consult_answer, nextDate from consult"), (QList<QStringList>{{"约下周面诊", "2026-03-17"}}));

    // Refused or overtaken saves write, announce and log nothing.
    AddConsult("x1", "p1", "", QStringLiteral("BX"));
    auto remote = ReadConsult("x1");
    remote->SetAnswer(QStringLiteral("改"));
    auto gone = ReadConsult(id);
    gone->SetAnswer(QStringLiteral("再改"));
    ASSERT_TRUE(db.Exec(QStringLiteral("delete from consult where id='%1'").arg(id)));
    fakes.sent.clear();
    logs.clear();
    EXPECT_EQ(ConsultStore::Save(&CTestBus::BusSend, *remote, false), ConsultStore::Saved::NotOurs);
    EXPECT_EQ(ConsultStore::Save(&CTestBus::BusSend, *gone, false), ConsultStore::Saved::Gone);
    EXPECT_TRUE(fakes.sent.isEmpty());
    EXPECT_TRUE(logs.isEmpty());
    EXPECT_EQ(db.Rows("select consult_answer from consult where id='x1'"), (QList<QStringList>{{"看情况"}}));
}

} // namespace
