// The basic-information form against a database of the test's own: saving,
// the record-number and age checks, deleting with the dependent rows,
// sealing, the history tabs, workstation records and the head-office refresh.
#include "patienttestbase.h"
#include "logintransaction.h"

#include "cdlgwechat.h"
#include "ckvbasicinfoform.h"
#include "editdate.h"
#include "systemtexts.h"
#include "gridctrl.h"
#include "lockwaitender.h"
#include "patientbus.h"
#include "patientdeletion.h"
#include "patientfile.h"
#include "patientlock.h"
#include "transactionguard.h"
#include "patientglobals.h"
#include "patientschema.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>

#include <functional>
#include <memory>
#include <thread>

namespace {

const QString kDoctor = QStringLiteral("d0c0000000000000000000000000d0c1");

struct LogEntry {
    QString oper, obj, objId, note;
    int token;
    bool withSave;   // written inside the save's open transaction
};

class InfoFormTest : public PatientTestBase {
protected:
    void SetUp() override
    {
        PatientTestBase::SetUp();
        StartDatabaseModule();
        CreateTables({"friends", "overall_check", "first_exam"});
        CreateBookingTable();
        AddPatient({PatientId(1), "王五", "ww", "000001", "010-1", "13900000001", kDoctor, kDoctor});
        AddPatient({PatientId(2), "赵六", "zl", "000002", "010-2", "13900000002"});
        AddPatient({PatientId(3), "钱七", "qq", "000003"});
        Exec("UPDATE patient SET section='branch000000000000000000000000b1' WHERE id='" + PatientId(3) + "'");
        AddCaptures();
        SetMessageBoxAnswerer([this](const MessageBoxRequest &box) {
            boxes << box.text;
            return answer;
        });
    }

    void TearDown() override
    {
        form.reset();
        PatientTestBase::TearDown();
    }

    void Exec(const QString &sql) { ASSERT_TRUE(db.Exec(sql)) << db.LastError().toStdString() << sql.toStdString(); }

    void CreateBookingTable()
    {
        Exec("CREATE TABLE booking(id char(32) NOT NULL PRIMARY KEY, patient char(32) NOT NULL default '', doctor "
             "char(32) NOT NULL default '', missed int NOT NULL default 0, begin char(19) NOT NULL default '', end "
             "char(19) NOT NULL default '', aim char(100) NOT NULL default '', note char(100) NOT NULL default '')");
    }

    void AddCaptures()
    {
        bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
            auto *r = reinterpret_cast<LOG_RECORD *>(a);
            const QString objId = QString::fromUtf8(r->objId);
            if (r->token == refusedLogToken)
                r->objId = nullptr;
            else if (LogLineInTransaction(r))
                logs.append({QString::fromUtf8(r->oper), QString::fromUtf8(r->obj), objId,
                             QString::fromUtf8(r->note), r->token, true});
        });
        fakes.staffNames[kDoctor] = QStringLiteral("李医生");
        fakes.Install(bus, CTestFakes::NetSend | CTestFakes::StaffNames);
        bus.AddHandler(PM_PATIENT_DELETING,
                       [this](intptr_t a, intptr_t b) {
                           deleting << QString::fromUtf8(reinterpret_cast<char *>(a));
                           deletedNames << (b ? QString::fromUtf8(reinterpret_cast<const char8_t *>(b)) : QString());
                           order << QStringLiteral("deleting, patients left %1")
                                        .arg(db.Value("select count(*) from patient where id='" + deleting.last() + "'"));
                       });
        bus.AddHandler(PM_NET_RECEIVED, [this](intptr_t a, intptr_t b) {
            order << QStringLiteral("echo %1 %2").arg(NetEventCode(BusArgA<PM_NET_RECEIVED>(a)->flags)).arg(b);
        });
        bus.AddHandler(PM_TERM_LIST, [this](intptr_t a, intptr_t b) {
            for (TERM_ITEM &term : terms) {
                if (term.classId == int(a))
                    reinterpret_cast<TERM_LIST *>(b)->push_back(&term);
            }
        });
        bus.AddHandler(PM_CHARGE_HAS_PRICE_LEVELS,
                       [this](intptr_t, intptr_t b) { *reinterpret_cast<bool *>(b) = priceLevels; });
        // Level 1 only; any other level leaves the text alone, as the charge module does.
        bus.AddHandler(PM_CHARGE_GET_PRICE_LEVEL_NAME, [](intptr_t a, intptr_t b) {
            if (*reinterpret_cast<int32_t *>(a) == 1)
                *reinterpret_cast<QString *>(b) = QStringLiteral("会员价");
        });
        bus.AddHandler(PM_ORG_GET_NAME, [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = "东城店"; });
        bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t a, intptr_t b) {
            *reinterpret_cast<QString *>(b) = QStringLiteral("name:") + reinterpret_cast<const char *>(a);
        });
        bus.AddHandler(PM_PATIENT_GET_NUMBER, [](intptr_t a, intptr_t b) {
            *reinterpret_cast<QString *>(b) = QStringLiteral("no:") + reinterpret_cast<const char *>(a);
        });
        bus.AddHandler(PM_SYNC_REFRESH, [this](intptr_t a, intptr_t) {
            syncWhere = QString::fromUtf8(reinterpret_cast<const SYNC_REQUEST *>(a)->where);
        });
    }

    void Select(const QString &id)
    {
        CurrentPatient.Clear();
        CRecordsetLease lease(PatientBus());
        IDbRecordset *rs = lease.Get();
        ASSERT_TRUE(rs);
        ASSERT_GT(rs->Query(("select * from patient where id='" + id + "'").toUtf8().constData()), 0);
        CurrentPatient.m_pRecordset = rs;
        CurrentPatient.CopyRow();
        CurrentPatient.m_pRecordset = nullptr;
    }

    // The form opened on the patient, as the module opens it.
    void Open(int patient)
    {
        Select(PatientId(patient));
        form = std::make_unique<CKvBasicInfoForm>();
        form->SetSyncTimeout(50);
    }

    QString Stored(const QString &column, int patient)
    {
        return db.Value("select " + column + " from patient where id='" + PatientId(patient) + "'");
    }

    QLineEdit *Edit(int id) { return qobject_cast<QLineEdit *>(form->Control(id)); }
    QLabel *Static(int id) { return qobject_cast<QLabel *>(form->Control(id)); }
    QAbstractButton *Button(int id) { return qobject_cast<QAbstractButton *>(form->Control(id)); }
    CGridCtrl *Grid() { return static_cast<CGridCtrl *>(form->Control(2005)); }
    bool SaveEnabled() { return form->Control(1181)->isEnabled(); }

    QStringList Row(int row)
    {
        QStringList texts;
        for (int c = 0; c < Grid()->GetColumnCount(); ++c)
            texts << Grid()->GetItemText(row, c);
        return texts;
    }

    void SelectTab(int kind)
    {
        auto *tabs = static_cast<QTabBar *>(form->Control(2073));
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabData(i).toInt() == kind)
                tabs->setCurrentIndex(i);
        }
    }

    void Receive(uint16_t code, const QList<QString> &fields, bool localEcho = false)
    {
        QByteArray data(int(fields.size() * NET_ID_FIELD_SIZE), '\0');
        for (int i = 0; i < fields.size(); ++i) {
            const QByteArray text = fields[i].toUtf8();
            memcpy(data.data() + i * NET_ID_FIELD_SIZE, text.constData(), text.size());
        }
        NET_RECORD record{code, data.constData(), uint32_t(data.size())};
        form->OnNetRecord(&record, localEcho);
    }

    std::unique_ptr<CKvBasicInfoForm> form;
    QList<LogEntry> logs;
    QList<CTestFakes::SentRecord> &sent = fakes.sent;
    QStringList deleting;
    QStringList deletedNames;   // the name each deletion carries: his row is gone when it arrives
    QStringList order;          // the other modules' message and the echoes, as they came
    QStringList boxes;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    int refusedLogToken = -1;   // the log module fails to write lines of this token
    bool priceLevels = false;
    QString syncWhere;
    std::vector<TERM_ITEM> terms{{"t1", "初诊", "", 10, 1}, {"t2", "复诊", "", 10, 2}, {"t3", "电话", "", 10, 3},
                                {"k1", "朋友介绍", "", 11, 1}, {"k2", "网络", "", 11, 2}};
};

TEST_F(InfoFormTest, SaveWritesTheRowThenLogsAndAnnouncesTheChange)
{
    rights << 172 << 174;
    Open(1);
    EXPECT_FALSE(SaveEnabled());
    Edit(1100)->setText(QStringLiteral("王五'\\"));
    EXPECT_TRUE(SaveEnabled());
    EXPECT_EQ(Edit(1107)->text(), "ww'\\");
    Edit(1101)->setText(QStringLiteral(" x' or '1'='1 "));
    Edit(1102)->setText(QStringLiteral("010-9"));
    form->SetVisitManner(QStringLiteral("复诊;电话"), 10);   // "电话" lacks its ";"

    ASSERT_TRUE(form->SavePatient());
    EXPECT_FALSE(SaveEnabled());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    // Stored in the stored form, quotes and all, in this patient's row only.
    EXPECT_EQ(Stored("name", 1), "王五`/");
    EXPECT_EQ(Stored("str1", 1), "x` or `1`=`1");
    EXPECT_EQ(Stored("style", 1), "复诊;");
    EXPECT_EQ(Stored("str1", 2), "000002");
    EXPECT_EQ(CurrentPatient.GetStr1(), "x' or '1'='1");

    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].flags, uint32_t(NET_PATIENT_CHANGED));
    EXPECT_EQ(sent[0].data, PatientId(1).toUtf8());
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(logs[0].oper, "修改");
    EXPECT_EQ(logs[0].obj, "患者");
    EXPECT_EQ(logs[0].objId, PatientId(1));
    EXPECT_EQ(logs[0].token, 20497);
    EXPECT_TRUE(logs[0].withSave);
    EXPECT_EQ(logs[0].note, "姓名：王五'\\，电话：010-9,手机：13900000001,初诊日期：");

    // Leaving asks only while there are unsaved edits.
    EXPECT_TRUE(form->AskSaveChanges());
    EXPECT_TRUE(boxes.isEmpty());
    Edit(1102)->setText(QStringLiteral("010-8"));
    answer = QMessageBox::No;
    EXPECT_TRUE(form->AskSaveChanges());
    EXPECT_EQ(boxes, QStringList{"王五'\\ 数据已被修改，需要保存吗？"});
    EXPECT_EQ(Stored("phone", 1), "010-9");
}

TEST_F(InfoFormTest, RecordNumberUsedAtThisBranchIsRefusedAndNothingWritten)
{
    const struct {
        const char *typed;
        bool saved;
        const char *stored;
    } cases[] = {
        {"000002", false, "000001"},   // a patient of this branch holds it
        {"000003", true, "000003"},    // only a patient of another branch does
        {" 000001 ", true, "000001"},  // unchanged once trimmed
        {"", true, ""},
    };
    rights << 172 << 174;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        Exec("UPDATE patient SET str1='000001', name='王五' WHERE id='" + PatientId(1) + "'");
        Open(1);
        logs.clear();
        sent.clear();
        boxes.clear();
        Edit(1100)->setText(QStringLiteral("王五五"));
        Edit(1101)->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(form->SavePatient(), c.saved);
        EXPECT_EQ(Stored("str1", 1), c.stored);
        if (c.saved)
            continue;
        EXPECT_EQ(boxes, QStringList{"已存在相同病历号，请重新输入！"});
        EXPECT_EQ(Stored("name", 1), "王五");
        EXPECT_EQ(CurrentPatient.GetName(), "王五");
        EXPECT_TRUE(logs.isEmpty());
        EXPECT_TRUE(sent.isEmpty());
        EXPECT_TRUE(SaveEnabled());
    }
}

TEST_F(InfoFormTest, AgeComesFromTheBirthYearAtTheServerDate)
{
    // The fixture's server date is 2024-03-05.
    const struct {
        int birthYear;
        const char *shown;
    } shown[] = {{1990, "35"}, {1926, "99"}, {1925, ""}, {2024, "1"}, {2025, ""}, {0, ""}};
    for (const auto &c : shown) {
        Exec(QStringLiteral("UPDATE patient SET birthday=%1 WHERE id='%2'").arg(c.birthYear).arg(PatientId(1)));
        Open(1);
        EXPECT_EQ(Edit(1103)->text(), c.shown) << c.birthYear;
    }

    const struct {
        const char *typed;
        const char *stored;
    } saved[] = {{"", "0"}, {"0", "2025"}, {"34", "1991"}, {"200", "1825"}};
    rights << 172;
    for (const auto &c : saved) {
        Edit(1103)->setText(QString::fromUtf8(c.typed));
        ASSERT_TRUE(form->SavePatient()) << c.typed;
        EXPECT_EQ(Stored("birthday", 1), c.stored) << c.typed;
    }

    // A refused age changes neither the row nor the current patient.
    for (const char *typed : {"201", "abc", "3.5", "-1", "3岁", "1,0"}) {
        SCOPED_TRACE(typed);
        Edit(1100)->setText(QStringLiteral("改名"));
        Edit(1103)->setText(QString::fromUtf8(typed));
        boxes.clear();
        EXPECT_FALSE(form->SavePatient());
        EXPECT_EQ(boxes, QStringList{"年龄请输入0到200的数字！"});
        EXPECT_EQ(CurrentPatient.GetName(), "王五");
        EXPECT_EQ(CurrentPatient.GetSpell(), "ww");
        EXPECT_EQ(Stored("name", 1), "王五");
        EXPECT_EQ(Stored("birthday", 1), "1825");
        EXPECT_TRUE(SaveEnabled());
    }
}

// A whole birth date gives the year stored, whatever the age box says; a
// date typed in part is refused at the field and nothing is stored.
TEST_F(InfoFormTest, BirthYearComesFromTheBirthDate)
{
    const struct {
        const char *date;
        const char *age;
        const char *birthday;    // nullptr: refused
        const char *dateStored;
    } cases[] = {
        {"19720608", "1", "1972", "19720608"},
        {"19991130", "", "1999", "19991130"},
        {"", "34", "1991", ""},
        {"202402", "34", nullptr, ""},
        {"2024", "", nullptr, ""},
        {"20240306", "", nullptr, ""},   // after the server's today
    };
    rights << 172;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.date);
        Exec("UPDATE patient SET birthday=0, birthdaydate='' WHERE id='" + PatientId(1) + "'");
        Open(1);
        boxes.clear();
        Edit(1100)->setText(QStringLiteral("王五"));
        Edit(1103)->setText(QString::fromUtf8(c.age));
        static_cast<CEditDate *>(form->Control(1115))->SetData(QString::fromUtf8(c.date));
        EXPECT_EQ(form->SavePatient(), c.birthday != nullptr);
        EXPECT_EQ(Stored("birthday", 1), c.birthday ? c.birthday : "0");
        EXPECT_EQ(Stored("birthdaydate", 1), c.dateStored);
        if (!c.birthday) {
            EXPECT_EQ(boxes, QStringList{"请填写完整患者的生日！"});
            continue;
        }
        // The age shown follows the stored year: this year - birth year + 1.
        EXPECT_EQ(Edit(1103)->text(), QString::number(2024 - QString::fromUtf8(c.birthday).toInt() + 1));
    }
}

// Two desks on one patient: the form writes only the fields its user
// changed, on condition they still hold what it showed; another desk's change
// to a field left alone is kept and shown, one to a field typed over refuses
// the save.
TEST_F(InfoFormTest, SaveKeepsWhatAnotherDeskChangedMeanwhile)
{
    const struct {
        const char *label;
        int edited;              // the field typed here
        const char *otherColumn; // what the other desk changes meanwhile
        const char *otherValue;
        bool reread;             // the other desk's announcement arrived before the save
        bool saved;
    } cases[] = {
        {"name elsewhere, phone here", 1102, "name", "王五一", false, true},
        {"name elsewhere, announced", 1102, "name", "王五一", true, true},
        {"phone elsewhere, phone here", 1102, "phone", "010-7", false, false},
        {"phone elsewhere, announced", 1102, "phone", "010-7", true, false},
        {"wechat elsewhere, phone here", 1102, "wechat", "wx-7", false, true},
    };
    rights << 172;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        Exec("UPDATE patient SET name='王五', phone='010-1', wechat='' WHERE id='" + PatientId(1) + "'");
        Open(1);
        boxes.clear();
        Edit(c.edited)->setText(QStringLiteral("010-9"));
        Exec(QStringLiteral("UPDATE patient SET %1='%2' WHERE id='%3'").arg(c.otherColumn, QString::fromUtf8(c.otherValue), PatientId(1)));
        if (c.reread)
            Select(PatientId(1));   // as the work space takes the announced row in

        EXPECT_EQ(form->SavePatient(), c.saved);
        EXPECT_EQ(Stored(c.otherColumn, 1), c.otherValue);
        if (c.saved) {
            EXPECT_EQ(Stored("phone", 1), "010-9");
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
            if (QLineEdit *shown = Edit(1100); QLatin1String(c.otherColumn) == QLatin1String("name")) {
                EXPECT_EQ(shown->text(), c.otherValue);
            }
        } else {
            EXPECT_EQ(boxes, QStringList{QString::fromUtf8(SystemText::kChangedElsewhere)});
        }
        // A second save of the same form is guarded by what the first wrote.
        Exec("UPDATE patient SET phone='010-5' WHERE id='" + PatientId(1) + "'");
        Edit(1102)->setText(QStringLiteral("010-4"));
        boxes.clear();
        EXPECT_FALSE(form->SavePatient());
        EXPECT_EQ(Stored("phone", 1), "010-5");
    }
}

// Another client holds the table: the form stays alive while its save
// waits, tells the server busy and stores nothing; the next save stores.
TEST_F(InfoFormTest, SaveMeetingALockedTableIsToldBusyAndTheNextOneStores)
{
    rights << 172;
    Open(1);
    Edit(1102)->setText(QStringLiteral("010-9"));
    Exec("LOCK TABLES patient WRITE");
    {
        CLockWaitEnder ender(db);
        EXPECT_FALSE(form->SavePatient());
        EXPECT_GE(ender.Ended(), 1);
        EXPECT_GE(ender.Ticks(), 8) << "the interface thread ran during the save";
    }
    Exec("UNLOCK TABLES");
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8(SystemText::kDatabaseBusy)});
    EXPECT_EQ(Stored("phone", 1), "010-1");
    EXPECT_TRUE(sent.isEmpty());

    boxes.clear();
    EXPECT_TRUE(form->SavePatient());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    EXPECT_EQ(Stored("phone", 1), "010-9");
}

// A change refused with its log line leaves the form's record as edited, so
// the next save writes it instead of finding nothing changed.
TEST_F(InfoFormTest, AChangeRefusedWithItsLogLineIsWrittenByTheNextSave)
{
    rights << 172;
    Open(1);
    Edit(1102)->setText(QStringLiteral("010-9"));
    refusedLogToken = NET_PATIENT_CHANGED;
    EXPECT_FALSE(form->SavePatient());
    EXPECT_EQ(Stored("phone", 1), "010-1");
    EXPECT_TRUE(sent.isEmpty());

    refusedLogToken = -1;
    boxes.clear();
    EXPECT_TRUE(form->SavePatient());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    EXPECT_EQ(Stored("phone", 1), "010-9");
}

TEST_F(InfoFormTest, DeleteRemovesThePatientAndHisRowsAndAnnouncesTheLocalOnes)
{
    const QString p = PatientId(1);
    Exec("INSERT INTO patlog(id,patient,doctor,start_patient) VALUES('r1','" + p + "','" + kDoctor +
         "','2024-03-01 08:00:00')");
    Exec("INSERT INTO patlog(id,patient,section,start_patient) VALUES('r2','" + p + "','b1','2024-03-02 08:00:00')");
    Exec("INSERT INTO patlog(id,patient) VALUES('r3','" + PatientId(2) + "')");
    Exec("INSERT INTO overall_check(id,patient) VALUES('c1','" + p + "')");
    Exec("INSERT INTO first_exam(id,patient) VALUES('e1','" + p + "')");
    Exec("INSERT INTO friends(id,ida,idb) VALUES('f1','" + p + "','" + PatientId(2) + "')");
    rights << 180;
    Open(1);
    // As the messaging service does: each announcement comes back at once as
    // this desk's echo, which takes the patient from the quick cache.
    fakes.echoSent = true;

    answer = QMessageBox::No;
    form->DeletePatient();
    EXPECT_EQ(Stored("name", 1), "王五");
    EXPECT_TRUE(deleting.isEmpty());

    answer = QMessageBox::Yes;
    boxes.clear();
    form->DeletePatient();
    // The other modules' rows go while his row stands marked, and before
    // anything announces him gone.
    EXPECT_EQ(order, (QStringList{"deleting, patients left 1",
                                  QStringLiteral("echo %1 1").arg(NET_PATIENT_REGISTRATION_DELETED),
                                  QStringLiteral("echo %1 1").arg(NET_PATIENT_DELETED)}));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], "确定要删除患者：王五 的所有信息吗 ？这将删除所有属于该患者的信息，如: \n基本资料、收费、病历、影像等等！");
    EXPECT_EQ(deleting, QStringList{p});
    EXPECT_EQ(deletedNames, QStringList{QStringLiteral("王五")});
    EXPECT_EQ(db.Value("select count(*) from patient where id='" + p + "'"), "0");
    EXPECT_EQ(db.Value("select group_concat(id) from patlog"), "r3");
    EXPECT_EQ(db.Value("select count(*) from overall_check"), "0");
    EXPECT_EQ(db.Value("select count(*) from first_exam"), "1");
    EXPECT_EQ(db.Value("select count(*) from friends"), "1");

    // The registration of another branch goes without a word.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].flags, uint32_t(NET_PATIENT_REGISTRATION_DELETED));
    EXPECT_EQ(sent[0].data, "r1");
    EXPECT_EQ(sent[1].flags, uint32_t(NET_PATIENT_DELETED));
    EXPECT_EQ(sent[1].data, p.toUtf8());
    ASSERT_EQ(logs.size(), 2);
    EXPECT_EQ(logs[0].obj, "挂号");
    EXPECT_EQ(logs[0].note, "患者：王五,医生：李医生,挂号时间：2024-03-01 08:00:00\r\n删除患者时被关联删除");
    EXPECT_EQ(logs[0].token, 20505);
    EXPECT_EQ(logs[1].oper, "删除");
    EXPECT_EQ(logs[1].obj, "患者");
    EXPECT_EQ(logs[1].note, "姓名：王五,病历号：000001,电话：010-1,手机：13900000001,初诊日期：");
    EXPECT_EQ(logs[1].token, 20498);
    EXPECT_TRUE(CurrentPatient.IsEmpty());
    EXPECT_EQ(patientChanged, 1);
    form->ShowPatient();   // as the module answers PM_PATIENT_CHANGED
    // The form keeps nothing of him: no registration row, no file state, no seal button to press.
    EXPECT_EQ(Grid()->GetRowCount(), Grid()->GetFixedRowCount());
    EXPECT_EQ(Static(2086)->text(), QString());
    EXPECT_EQ(Button(2207)->text(), "档案封存");
    EXPECT_FALSE(Button(2207)->isEnabled());

    // A patient of another branch is deleted locally only.
    Open(3);
    sent.clear();
    form->DeletePatient();
    EXPECT_EQ(db.Value("select count(*) from patient where id='" + PatientId(3) + "'"), "0");
    EXPECT_TRUE(sent.isEmpty());
}

// The WeChat dialog stores its column and moves the patient's stored value
// with it: the form's edits typed before it are saved, not refused.
TEST_F(InfoFormTest, WeChatSetMeanwhileKeepsTheFormSaving)
{
    rights << 172;
    Open(1);
    Edit(1102)->setText(QStringLiteral("010-9"));
    {
        CDlgWeChat dialog;
        dialog.findChild<QLineEdit *>(QStringLiteral("wechat"))->setText(QStringLiteral("wx-1"));
        dialog.accept();
    }
    EXPECT_EQ(CurrentPatient.LoadedValue(QStringLiteral("wechat")), "wx-1");
    boxes.clear();
    EXPECT_TRUE(form->SavePatient());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    EXPECT_EQ(Stored("phone", 1), "010-9");
    EXPECT_EQ(Stored("wechat", 1), "wx-1");
    EXPECT_EQ(Edit(1102)->text(), "010-9");
}

// Every text field takes its column's length as it is typed: edits,
// editable combos and memos.
TEST_F(InfoFormTest, TextsLongerThanTheirColumnsAreStoppedAtTheField)
{
    rights << 172;
    Open(1);
    const struct {
        int id;
        const char *column;
    } combos[] = {{1283, "occupation"}, {1281, "country"}, {1284, "nation"}};
    for (const auto &c : combos) {
        auto *combo = qobject_cast<QComboBox *>(form->Control(c.id));
        ASSERT_TRUE(combo && combo->lineEdit()) << c.column;
        const int length = db.Value(QStringLiteral("select character_maximum_length from information_schema.columns "
                                                   "where table_schema=database() and table_name='patient' and "
                                                   "column_name='%1'").arg(QLatin1String(c.column))).toInt();
        ASSERT_GT(length, 0) << c.column;
        EXPECT_EQ(combo->lineEdit()->maxLength(), length) << c.column;
    }
    auto *remind = qobject_cast<QPlainTextEdit *>(form->Control(1289));
    ASSERT_TRUE(remind);
    // The memo stops at its column as the text comes in: what it shows is stored.
    remind->setPlainText(QString(256, QChar(u'牙')));
    EXPECT_EQ(remind->toPlainText(), QString(255, QChar(u'牙')));
    Edit(1102)->setText(QStringLiteral("010-9"));
    boxes.clear();
    EXPECT_TRUE(form->SavePatient());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_EQ(Stored("phone", 1), "010-9");
    EXPECT_EQ(Stored("remind", 1), QString(255, QChar(u'牙')));
}

// A deletion whose last step fails keeps the patient's row, marked so that
// saves refuse him and the next login finishes; one already made at another
// desk is said in plain words and asks nothing of the other modules.
TEST_F(InfoFormTest, DeletionIsAllOrNothing)
{
    const QString p = PatientId(1);
    Exec("INSERT INTO patlog(id,patient,doctor,start_patient) VALUES('r1','" + p + "','" + kDoctor +
         "','2024-03-01 08:00:00')");
    Exec("INSERT INTO overall_check(id,patient) VALUES('c1','" + p + "')");
    rights << 180;
    const QString failed = QStringLiteral("此次操作不成功！请检查数据库服务器工作是否正常，以及网络连接情况是否正常！");
    const struct {
        const char *label;
        const char *otherDesk;   // run on another connection before the deletion
        int refusedLogToken;
        QString box;
        const char *patients;    // rows of the patient left
        const char *marked;      // of them, marked as being deleted
        bool modulesAsked;
        QList<int> handedOver;   // lines written, then rolled back with the rows
    } cases[] = {
        {"the last delete refused",
         "CREATE TRIGGER keep_patient BEFORE DELETE ON patient FOR EACH ROW SIGNAL SQLSTATE '45000'", -1, failed, "1",
         "1", true, {}},
        {"the registration's log line refused", "", NET_PATIENT_REGISTRATION_DELETED, failed, "1", "1", true, {}},
        {"the patient's log line refused", "", NET_PATIENT_DELETED, failed, "1", "1", true,
         {NET_PATIENT_REGISTRATION_DELETED}},
        {"deleted elsewhere", "DELETE FROM patient WHERE id='%1'", -1, "该患者已被其他工作站删除。", "0", "0", false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        Open(1);
        if (*c.otherDesk)
            Exec(QString::fromUtf8(c.otherDesk).arg(p));
        refusedLogToken = c.refusedLogToken;
        boxes.clear();
        sent.clear();
        logs.clear();
        deleting.clear();
        form->DeletePatient();
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_EQ(boxes[1], c.box);
        EXPECT_FALSE(boxes[1].contains(p));
        EXPECT_EQ(db.Value("select count(*) from patient where id='" + p + "'"), c.patients);
        EXPECT_EQ(db.Value("select count(*) from patient where deleting=1 and id='" + p + "'"), c.marked);
        EXPECT_EQ(db.Value("select group_concat(id) from patlog"), "r1");
        EXPECT_EQ(db.Value("select group_concat(id) from overall_check"), "c1");
        EXPECT_EQ(deleting, c.modulesAsked ? QStringList{p} : QStringList());
        EXPECT_TRUE(sent.isEmpty());
        QList<int> handedOver;
        for (const LogEntry &line : logs)
            handedOver << line.token;
        EXPECT_EQ(handedOver, c.handedOver);
        EXPECT_TRUE(CurrentPatient.IsEmpty());
        Exec("DROP TRIGGER IF EXISTS keep_patient");
    }
    // The next try deletes the rows with their lines.
    Exec("INSERT INTO patient(id,name) VALUES('" + p + "','王五')");
    Open(1);
    refusedLogToken = -1;
    form->DeletePatient();
    EXPECT_EQ(db.Value("select count(*) from patient where id='" + p + "'"), "0");
    EXPECT_EQ(db.Value("select count(*) from patlog"), "0");
    ASSERT_EQ(logs.size(), 2);
    EXPECT_EQ(logs[0].token, NET_PATIENT_REGISTRATION_DELETED);
    EXPECT_EQ(logs[1].token, NET_PATIENT_DELETED);
}

// A desk that stopped between the deletion's steps leaves the patient's row
// marked: the next login asks the modules again and deletes his own rows,
// and a module that kept its rows keeps the mark for the login after.
TEST_F(InfoFormTest, ADeletionLeftBetweenItsStepsIsFinishedAtTheNextLogin)
{
    Exec("CREATE TABLE module_rows(id char(8) PRIMARY KEY, patient char(32))");
    bus.AddHandler(PM_PATIENT_ROWS_KEPT, [](intptr_t a, intptr_t b) {
        PatientDeletion::OnRowsKept(reinterpret_cast<const char *>(a), b);
    });
    QSet<QString> failing;   // patients whose module rows the fake module cannot delete
    bus.AddHandler(PM_PATIENT_DELETING, [&](intptr_t a, intptr_t) {
        const QString id = QString::fromUtf8(reinterpret_cast<const char *>(a));
        if (failing.contains(id))
            BusSend<PM_PATIENT_ROWS_KEPT>(PatientBus(), "病历", 0);
        else
            Exec("DELETE FROM module_rows WHERE patient='" + id + "'");
    });
    const QString p1 = PatientId(1), p2 = PatientId(2);
    Exec("INSERT INTO module_rows VALUES('m1','" + p1 + "'),('m2','" + p2 + "'),('m3','" + PatientId(3) + "')");
    Exec("INSERT INTO patlog(id,patient) VALUES('r1','" + p1 + "'),('r2','" + p2 + "')");
    // Killed after the first commit (p1), and after the modules' step (p2: its module rows gone already).
    ASSERT_EQ(PatientFile::MarkDeleting(p1), PatientFile::DeleteResult::Deleted);
    ASSERT_EQ(PatientFile::MarkDeleting(p2), PatientFile::DeleteResult::Deleted);
    Exec("DELETE FROM module_rows WHERE patient='" + p2 + "'");
    // A save begun now refuses both, and the patient left alone is saved for.
    for (const auto &[patient, expected] : {std::pair{p1, SubjectLock::Gone}, std::pair{p2, SubjectLock::Gone},
                                            std::pair{PatientId(3), SubjectLock::Held},
                                            std::pair{QStringLiteral("nobody"), SubjectLock::Gone}}) {
        CRecordsetLease lease(PatientBus());
        CTransactionGuard transaction(lease.Get());
        EXPECT_EQ(LockPatientForSave(lease.Get(), patient), expected) << patient.toStdString();
    }

    failing << p2;
    boxes.clear();
    PatientDeletion::FinishLeftOver();
    EXPECT_EQ(db.Value("select group_concat(id order by id) from patient"), p2 + "," + PatientId(3));
    EXPECT_EQ(db.Value("select deleting from patient where id='" + p2 + "'"), "1");
    EXPECT_EQ(db.Value("select group_concat(id order by id) from patlog"), "r2");
    EXPECT_EQ(db.Value("select group_concat(id order by id) from module_rows"), "m3");
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], "上次未完成的患者删除已完成：王五\n以下患者仍未删除完，下次登录时将继续：\n"
                        "患者：赵六 的病历没有删除，该患者暂不删除，下次登录时将继续删除。");

    failing.clear();
    boxes.clear();
    PatientDeletion::FinishLeftOver();
    EXPECT_EQ(db.Value("select group_concat(id) from patient"), PatientId(3));
    EXPECT_EQ(db.Value("select count(*) from patlog"), "0");
    EXPECT_EQ(boxes, QStringList{"上次未完成的患者删除已完成：赵六"});

    // Nothing left: nothing said.
    boxes.clear();
    PatientDeletion::FinishLeftOver();
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(InfoFormTest, SealingTogglesTheFileStateAndNeedsItsRight)
{
    Open(1);
    form->ToggleSeal();
    EXPECT_EQ(boxes, QStringList{"对不起，您无此权限!"});
    EXPECT_EQ(Stored("bStop", 1), "0");

    rights << 181;
    const struct {
        const char *stored, *state, *button, *prefix;
    } steps[] = {{"1", "封存", "档案解封", "封存"}, {"0", "正常", "档案封存", "解封"}};
    for (const auto &step : steps) {
        logs.clear();
        sent.clear();
        form->ToggleSeal();
        EXPECT_EQ(Stored("bStop", 1), step.stored);
        EXPECT_EQ(CurrentPatient.GetBStop(), step.stored);
        EXPECT_EQ(Static(2086)->text(), step.state);
        EXPECT_EQ(Button(2207)->text(), step.button);
        ASSERT_EQ(logs.size(), 1);
        EXPECT_EQ(logs[0].note, QString::fromUtf8(step.prefix) + "姓名：王五，电话：010-1,手机：13900000001,初诊日期：");
        EXPECT_EQ(logs[0].token, 20497);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].flags, uint32_t(NET_PATIENT_CHANGED));
    }

    // A mark whose log line is not written is not stored either.
    refusedLogToken = NET_PATIENT_CHANGED;
    logs.clear();
    sent.clear();
    boxes.clear();
    form->ToggleSeal();
    EXPECT_EQ(Stored("bStop", 1), "0");
    EXPECT_EQ(CurrentPatient.GetBStop(), "0");
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_TRUE(sent.isEmpty());
    refusedLogToken = -1;
    form->ToggleSeal();
    EXPECT_EQ(Stored("bStop", 1), "1");
    EXPECT_EQ(logs.size(), 1);
}

// A patient another desk deleted meanwhile is neither sealed nor bound: the
// user is told, and nothing is logged or announced.
TEST_F(InfoFormTest, SealOrWeChatOfAPatientDeletedElsewhereIsToldAndNothingWritten)
{
    rights << 181;
    const struct {
        const char *label;
        std::function<void()> act;
    } cases[] = {
        {"seal", [this] { form->ToggleSeal(); }},
        {"wechat",
         [] {
             CDlgWeChat dialog;
             dialog.findChild<QLineEdit *>(QStringLiteral("wechat"))->setText(QStringLiteral("wx-9"));
             dialog.accept();
             EXPECT_NE(dialog.result(), QDialog::Accepted);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        Open(1);
        Exec("DELETE FROM patient WHERE id='" + PatientId(1) + "'");
        boxes.clear();
        logs.clear();
        sent.clear();
        c.act();
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(SystemText::kChangedElsewhere)});
        EXPECT_TRUE(logs.isEmpty());
        EXPECT_TRUE(sent.isEmpty());
        EXPECT_EQ(db.Value("select count(*) from patient where id='" + PatientId(1) + "'"), "0");
        AddPatient({PatientId(1), "王五", "ww", "000001", "010-1", "13900000001", kDoctor, kDoctor});
    }
}

TEST_F(InfoFormTest, RegistrationTabShowsItsColumnsAndOtherBranchesInGrey)
{
    const QString p = PatientId(1);
    Exec("INSERT INTO patlog(id,patient,doctor,bOrigin,feeType,start_patient) VALUES('r1','" + p + "','" + kDoctor +
         "',1,1,'2024-03-01 08:00:00')");
    Exec("INSERT INTO patlog(id,patient,section,feeType,aim,start_patient) VALUES('r2','" + p +
         "','b1',7,'洗牙','2024-03-02 08:00:00')");
    Exec("INSERT INTO patlog(id,patient,type,start_patient) VALUES('r3','" + p + "',1,'2024-03-03 08:00:00')");

    priceLevels = true;
    Open(1);
    EXPECT_EQ(Row(0), (QStringList{"挂号医生", "希望服务医生", "初/复诊", "收费类型", "挂号时间", "完成时间",
                                   "就诊目的", "门店"}));
    ASSERT_EQ(Grid()->GetRowCount(), 3);
    EXPECT_EQ(Row(1), (QStringList{"李医生", "", "初诊", "会员价", "2024-03-01 08:00:00", "", "", ""}));
    // An unknown level leaves the cell empty, not the level of the row before.
    EXPECT_EQ(Row(2), (QStringList{"", "", "复诊", "", "2024-03-02 08:00:00", "", "洗牙", "东城店"}));
    EXPECT_EQ(Grid()->GetCellName(1, 0), "r1");
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(Grid()->GetItemBkColour(2, c), QColor(224, 224, 224)) << c;
        EXPECT_NE(Grid()->GetItemBkColour(1, c), QColor(224, 224, 224)) << c;
    }

    priceLevels = false;
    form->FillHistoryGrid();
    EXPECT_EQ(Row(0), (QStringList{"挂号医生", "希望服务医生", "初/复诊", "挂号时间", "完成时间", "就诊目的", "门店"}));

    // A larger font: the registration time still shows whole.
    QFont large = Grid()->font();
    large.setPixelSize(20);
    Grid()->setFont(large);
    form->FillHistoryGrid();
    const int timeColumn = 3;
    ASSERT_EQ(Grid()->GetItemText(0, timeColumn), "挂号时间");
    EXPECT_GT(Grid()->GetColumnWidth(timeColumn),
              QFontMetrics(large).horizontalAdvance(Grid()->GetItemText(1, timeColumn)));
}

TEST_F(InfoFormTest, BookingAndRelativeTabsShowTheirRows)
{
    const QString p = PatientId(1);
    Exec("INSERT INTO booking VALUES('b1','" + p + "','" + kDoctor +
         "',1,'2024-03-01 09:00:00','2024-03-01 09:30:00','','复查')");
    Exec("INSERT INTO booking VALUES('b2','" + p + "','',0,'2024-03-02 09:00:00','','','')");
    Exec("INSERT INTO friends(id,ida,idb,note) VALUES('f1','" + PatientId(2) + "','" + p + "','父亲')");
    Exec("INSERT INTO friends(id,ida,idb,note) VALUES('f2','" + p + "','" + PatientId(3) + "','女儿')");
    Open(1);

    SelectTab(1);
    EXPECT_EQ(Row(0), (QStringList{"患者", "预约医生", "是否到诊", "预约时间", "预约目的", "备注"}));
    ASSERT_EQ(Grid()->GetRowCount(), 3);
    EXPECT_EQ(Row(1), (QStringList{"王五", "李医生", "未到", "2024-03-01 09:00-09:30", "", "复查"}));
    EXPECT_EQ(Row(2)[3], "");

    SelectTab(2);
    EXPECT_EQ(Row(0), (QStringList{"病历号", "姓名", "关系"}));
    ASSERT_EQ(Grid()->GetRowCount(), 3);
    EXPECT_EQ(Row(1), (QStringList{"no:" + PatientId(2), "name:" + PatientId(2), "父亲"}));
    EXPECT_EQ(Row(2), (QStringList{"no:" + PatientId(3), "name:" + PatientId(3), "女儿"}));
    EXPECT_EQ(Grid()->GetCellName(2, 0), PatientId(3));
}

TEST_F(InfoFormTest, RecordsFromOtherWorkstationsUpdateTheOpenFormInPlace)
{
    const QString p = PatientId(1);
    Exec("INSERT INTO first_exam(id,patient,date,note) VALUES('e1','" + p + "','2024-01-01','一')");
    Exec("INSERT INTO first_exam(id,patient,date,note) VALUES('e2','" + p + "','2024-02-01','二')");
    PatientParameters.firstExam = 1;
    Open(1);
    SelectTab(3);
    EXPECT_EQ(Row(0), (QStringList{"首诊时间", "首诊医生", "首诊护士", "备注"}));
    ASSERT_EQ(Grid()->GetRowCount(), 3);

    Exec("UPDATE first_exam SET note='一改', doctor='" + kDoctor + "' WHERE id='e1'");
    Exec("INSERT INTO first_exam(id,patient,date,note) VALUES('e3','" + p + "','2024-03-01','三')");
    Receive(NET_PATIENT_FIRST_EXAM_CHANGED, {"e1", p});
    Receive(NET_PATIENT_FIRST_EXAM_ADDED, {"e3", p});
    Receive(NET_PATIENT_FIRST_EXAM_DELETED, {"e2", p});
    Receive(NET_PATIENT_FIRST_EXAM_DELETED, {"e1", PatientId(2)});   // not this patient's
    ASSERT_EQ(Grid()->GetRowCount(), 3);
    EXPECT_EQ(Row(1), (QStringList{"2024-01-01", "李医生", "", "一改"}));
    EXPECT_EQ(Row(2), (QStringList{"2024-03-01", "", "", "三"}));
    EXPECT_EQ(Grid()->GetCellName(2, 0), "e3");

    Receive(NET_PATIENT_FIRST_VISIT_CHANGED, {p, kDoctor, "20240305"});
    EXPECT_EQ(Static(2056)->text(), "李医生");
    EXPECT_EQ(Static(2057)->text(), "2024-03-05") << "shown as the lists show a day, kept as stored";
    EXPECT_EQ(CurrentPatient.GetFirstDoctor(), kDoctor);
    EXPECT_EQ(CurrentPatient.GetFirstDate(), "20240305");

    // A WeChat id set elsewhere is kept, so that saving here keeps it too.
    rights << 172;
    Exec("UPDATE patient SET wechat='wx-9' WHERE id='" + p + "'");
    Receive(NET_PATIENT_WECHAT_CHANGED, {p, "wx-9"});
    EXPECT_EQ(Static(2084)->text(), "wx-9");
    Edit(1102)->setText(QStringLiteral("010-7"));
    ASSERT_TRUE(form->SavePatient());
    EXPECT_EQ(Stored("wechat", 1), "wx-9");

    // From the socket thread the record is queued, never waited for: the
    // sending thread returns while this thread is blocked joining it.
    Exec("UPDATE first_exam SET note='一再改' WHERE id='e1'");
    std::thread socket([this, p] { Receive(NET_PATIENT_FIRST_EXAM_CHANGED, {"e1", p}); });
    socket.join();
    EXPECT_EQ(Row(1)[3], "一改");
    QCoreApplication::processEvents();
    EXPECT_EQ(Row(1)[3], "一再改");
}

TEST_F(InfoFormTest, AtABranchOnlyAnsweredRefreshOpensSaving)
{
    parameters["IsChainMode"] = "1";
    Open(1);
    EXPECT_TRUE(Button(2218)->isVisibleTo(form.get()));
    Edit(1102)->setText(QStringLiteral("010-5"));
    EXPECT_FALSE(SaveEnabled());
    EXPECT_EQ(Static(2217)->text(), "请先同步患者，再修改患者信息！");

    // Nobody answers: after the time-out the patient still counts as not refreshed.
    Button(2218)->click();
    EXPECT_FALSE(Button(2218)->isEnabled());
    EXPECT_EQ(Static(2217)->text(), "患者同步中，请稍后更新！");
    EXPECT_TRUE(syncWhere.endsWith("from patient where id='" + PatientId(1) + "'")) << syncWhere.toStdString();
    QElapsedTimer clock;
    clock.start();
    while (!Button(2218)->isEnabled() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(Static(2217)->text(), "请求超时！");
    Edit(1102)->setText(QStringLiteral("010-6"));
    EXPECT_FALSE(SaveEnabled());

    // A reply reloads the row and opens the change rule.
    Exec("UPDATE patient SET phone='010-head' WHERE id='" + PatientId(1) + "'");
    form->syncRefreshDone(QStringLiteral("patient"), 0);
    EXPECT_EQ(Static(2217)->text(), "患者信息同步完成！");
    EXPECT_EQ(Edit(1102)->text(), "010-head");
    EXPECT_FALSE(Button(2218)->isEnabled());
    Edit(1102)->setText(QStringLiteral("010-6"));
    EXPECT_TRUE(SaveEnabled());
}

// "远程刷新" asks the head office for the shown tab's rows of the current
// patient, tells a time-out, drops an answer for another patient and
// reloads the tab on the answer for this one.
TEST_F(InfoFormTest, RemoteRefreshAsksForTheShownTabAndTellsTheOutcome)
{
    struct Asked {
        QString key;
        uint16_t kind;
        QObject *notify;
    };
    QList<Asked> asked;
    bus.AddHandler(PM_SYNC_QUERY, [&asked](intptr_t a, intptr_t b) {
        const auto *query = reinterpret_cast<const SYNC_QUERY *>(b);
        asked.append({QString::fromUtf8(reinterpret_cast<const char *>(a)), query->kind, query->notify});
    });
    parameters["IsChainMode"] = "1";
    Open(1);
    ASSERT_TRUE(Button(2213)->isVisibleTo(form.get()));
    const QString p = PatientId(1);
    const auto answer = [](QObject *notify, const QString &key, int result) {
        QMetaObject::invokeMethod(notify, "syncQueryDone", Qt::QueuedConnection, Q_ARG(QString, key),
                                  Q_ARG(int, result));
        QCoreApplication::processEvents();
    };

    // Answered: an answer for another patient is dropped, this one's reloads the tab.
    form->SetSyncTimeout(60000);
    SelectTab(1);
    Button(2213)->click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].key, p);
    EXPECT_EQ(asked[0].kind, NET_BOOKING_ADDED);
    EXPECT_EQ(Static(2061)->text(), "请求处理中...");
    const int shown = Grid()->GetRowCount();
    Exec("INSERT INTO booking VALUES('b9','" + p + "','',0,'2024-03-09 09:00:00','','','')");
    answer(asked[0].notify, PatientId(2), 0);
    EXPECT_EQ(Static(2061)->text(), "请求处理中...");
    EXPECT_EQ(Grid()->GetRowCount(), shown);
    answer(asked[0].notify, p, 0);
    EXPECT_EQ(Static(2061)->text(), "请求已完成！");
    EXPECT_EQ(Grid()->GetRowCount(), shown + 1);

    // Nobody answers: the time-out is told.
    form->SetSyncTimeout(50);
    SelectTab(0);
    asked.clear();
    Button(2213)->click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, NET_PATIENT_REGISTRATION_CHANGED);
    EXPECT_EQ(Static(2061)->text(), "请求处理中...");
    QElapsedTimer clock;
    clock.start();
    while (Static(2061)->text() != "请求超时！" && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(Static(2061)->text(), "请求超时！");
}

TEST_F(InfoFormTest, VisitMannerBoxesHoldOnlyWholeNames)
{
    Exec("UPDATE patient SET style='初诊;网络;电话', howKnow='' WHERE id='" + PatientId(1) + "'");
    Open(1);
    EXPECT_EQ(form->GetVisitManner(10), "初诊;");
    form->ClearVisitManner();
    EXPECT_EQ(form->GetVisitManner(10), "");
    form->SetVisitManner(QStringLiteral("电话;初诊;"), 10);
    EXPECT_EQ(form->GetVisitManner(10), "初诊;电话;");
    // An empty source selects no entry of the list.
    EXPECT_EQ(qobject_cast<QComboBox *>(form->Control(1285))->currentText(), "");
}

// Leaving one of the form's editable combos makes Qt select the entry that
// matches its text and report it as chosen. The form put that text there
// itself, so only a choice the user makes counts as an edit.
TEST_F(InfoFormTest, FocusLeavingAComboThatShowsTheStoredEntryIsNoEdit)
{
    const struct {
        int id;
        const char *column;
        const char *stored;
    } combos[] = {{1112, "sex", "女"}, {1281, "country", "中国"}, {1284, "nation", "汉族"},
                  {2214, "sort", "VIP"}, {1283, "occupation", "教师"}};
    terms.push_back({"c7", "中国", "", 7, 1});
    terms.push_back({"c8", "汉族", "", 8, 1});
    terms.push_back({"c43", "VIP", "", 43, 1});
    terms.push_back({"c51", "教师", "", 51, 1});
    terms.push_back({"c51b", "工人", "", 51, 2});
    for (const auto &c : combos)
        Exec(QStringLiteral("UPDATE patient SET %1='%2' WHERE id='%3'").arg(c.column, c.stored, PatientId(1)));
    Open(1);
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QWidget *elsewhere = Edit(1102);
    for (const auto &c : combos) {
        SCOPED_TRACE(c.column);
        auto *combo = qobject_cast<QComboBox *>(form->Control(c.id));
        combo->setFocus(Qt::TabFocusReason);
        elsewhere->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(elsewhere->hasFocus());
        EXPECT_EQ(combo->currentText(), c.stored);
        EXPECT_FALSE(SaveEnabled());
    }
    EXPECT_TRUE(form->AskSaveChanges());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();

    // A different entry chosen is an edit, and leaving asks about it.
    auto *occupation = qobject_cast<QComboBox *>(form->Control(1283));
    occupation->setFocus(Qt::TabFocusReason);
    QTest::keyClick(occupation, Qt::Key_Down);
    EXPECT_EQ(occupation->currentText(), "工人");
    EXPECT_TRUE(SaveEnabled());
    answer = QMessageBox::No;
    EXPECT_TRUE(form->AskSaveChanges());
    EXPECT_EQ(boxes, QStringList{"王五 数据已被修改，需要保存吗？"});
}

} // namespace
