// The statistics windows on a small clinic day: registrations of two
// doctors, receipts and treatment records, at a clinic and at the head office.
#include "patienttestbase.h"
#include "workbookcells.h"
#include "gridselect.h"

#include "cdlg_doclist.h"
#include "cdlg_statistic_fexam.h"
#include "cdlg_statistic_first.h"
#include "cdlg_statistic_patlog.h"
#include "cdlgcaller.h"
#include "cdlglogtrans.h"
#include "cdlgpatient.h"
#include "cdlgpatlog.h"
#include "patientglobals.h"
#include "patientbus.h"
#include "statisticsdata.h"

#include "gridctrl.h"
#include "messagebox.h"
#include "testunzip.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

const QString kD1 = QStringLiteral("d1");
const QString kD2 = QStringLiteral("d2");

// Sets up three patients and two doctors, and answers over the bus what the windows ask of other
// modules. A test inserts its rows, sets head, domains, rights or parameters, builds a window,
// runs it and compares the texts of the grid. The expected values rely on today being 2024-03-05.
class StatisticsTest : public PatientTestBase {
protected:
    void SetUp() override
    {
        PatientTestBase::SetUp();
        // A failed ASSERT in the base only leaves the base's own function, so the rest of the
        // setup has to be stopped here.
        if (HasFatalFailure())
            return;
        StartDatabaseModule();
        CreateTables({"first_exam", "callin"});
        // The defaults describe a receipt that counts: not cancelled, paid, type 0. Charge()
        // therefore names one of these columns only when a test wants it otherwise. The date is
        // eight digits, while oper_time is a full time text.
        ASSERT_TRUE(db.Exec("CREATE TABLE receipt(id int auto_increment PRIMARY KEY, server char(32) NOT NULL default "
                            "'', client char(32) NOT NULL default '', date char(8) NOT NULL default '', fee_total "
                            "double NOT NULL default 0, fee_need double NOT NULL default 0, fee_fact double NOT NULL "
                            "default 0, iscancel int NOT NULL default 0, ispayed int NOT NULL default 1, type int NOT "
                            "NULL default 0, oper_time char(19) NOT NULL default '', section char(32) NOT NULL "
                            "default '')"));
        ASSERT_TRUE(db.Exec("CREATE TABLE treatment(id int auto_increment PRIMARY KEY, doctor char(32) NOT NULL "
                            "default '', patient char(32) NOT NULL default '', date char(8) NOT NULL default '', "
                            "section char(32) NOT NULL default '')"));
        // Table rows and lookup maps get the same values, so it makes no difference here which of
        // them a window reads. Patient 2, for example, has number 0002, mobile 13800000002 and
        // phone 62100002.
        for (int n = 1; n <= 3; ++n) {
            AddPatient(PatientRow(PatientId(n), QStringLiteral("患者%1").arg(n), {}, QStringLiteral("000%1").arg(n),
                                  QStringLiteral("6210000%1").arg(n), QStringLiteral("1380000000%1").arg(n)));
            names[PatientId(n)] = QStringLiteral("患者%1").arg(n);
            numbers[PatientId(n)] = QStringLiteral("000%1").arg(n);
            mobiles[PatientId(n)] = QStringLiteral("1380000000%1").arg(n);
            phones[PatientId(n)] = QStringLiteral("6210000%1").arg(n);
        }
        // Message boxes are answered with Ok and their texts kept, so no modal box holds up the
        // run and a test can check which messages came.
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            boxes.append(request.text);
            return QMessageBox::Ok;
        });
        fakes.staffNames = {{kD1, QStringLiteral("李医生")}, {kD2, QStringLiteral("王医生")}};
        fakes.Install(bus, CTestFakes::StaffNames);
        bus.AddHandler(PM_PATIENT_SELECT, [this](intptr_t a, intptr_t) {
            selected.append(QString::fromUtf8(reinterpret_cast<const char *>(a)));
        });
        // As the patient module answers: what its cache holds of the table's rows.
        const auto lookUp = [this](int message, QMap<QString, QString> &texts) {
            // texts refers to a map of the fixture, not to a copy, so an entry that a test adds
            // later is found as well. An unknown id gives an empty text.
            bus.AddHandler(message, [&texts](intptr_t a, intptr_t b) {
                *reinterpret_cast<QString *>(b) = texts.value(QString::fromUtf8(reinterpret_cast<const char *>(a)));
            });
        };
        lookUp(PM_PATIENT_GET_NAME, names);
        lookUp(PM_PATIENT_GET_NUMBER, numbers);
        lookUp(PM_PATIENT_GET_MOBILE, mobiles);
        lookUp(PM_PATIENT_GET_PHONE, phones);
        // The value is read at each question, so a test can still set head after the setup, as
        // long as it does so before building the window.
        bus.AddHandler(PM_HOST_IS_HEAD_OFFICE, [this](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = head; });
        bus.AddHandler(PM_STAFF_LIST_ACTIVE, [](intptr_t, intptr_t b) {
            reinterpret_cast<WORKER_LIST *>(b)->push_back({kD1, QStringLiteral("李医生")});
            reinterpret_cast<WORKER_LIST *>(b)->push_back({kD2, QStringLiteral("王医生")});
        });
        bus.AddHandler(PM_STAFF_LIST_BY_DOMAIN, [](intptr_t, intptr_t b) {
            reinterpret_cast<WORKER_LIST *>(b)->push_back({kD1, QStringLiteral("李医生")});
        });
        // The set starts empty, so each branch is refused unless a test adds its id.
        bus.AddHandler(PM_STAFF_SECTION_ALLOWED, [this](intptr_t a, intptr_t b) {
            *reinterpret_cast<int32_t *>(b) = allowed.contains(QString::fromUtf8(reinterpret_cast<const char *>(a)));
        });
        // The caller receives a pointer to the member list, whose items point into domains. Both
        // have to outlive the call, and the list is built anew each time because a test may have
        // replaced domains.
        bus.AddHandler(PM_ORG_GET_DOMAINS, [this](intptr_t, intptr_t b) {
            list.clear();
            for (DOMAIN_ITEM &domain : domains)
                list.push_back(&domain);
            *reinterpret_cast<DOMAIN_LIST **>(b) = &list;
        });
        // An empty id means this branch and is called "本店". An id that is not in domains gives an
        // empty name.
        bus.AddHandler(PM_ORG_GET_NAME, [this](intptr_t a, intptr_t b) {
            const QString id = QString::fromUtf8(reinterpret_cast<const char *>(a));
            QString name = id.isEmpty() ? QStringLiteral("本店") : QString();
            for (const DOMAIN_ITEM &domain : domains)
                name = domain.id == id ? domain.name : name;
            *reinterpret_cast<QString *>(b) = name;
        });
    }
    void TearDown() override
    {
        // The answerer captures this fixture and is set globally, so it has to be removed before
        // the fixture is gone.
        SetMessageBoxAnswerer(nullptr);
        PatientTestBase::TearDown();
    }

    // Inserts one registration of type 0 with the ids r1, r2 and so on. The values go into the
    // statement unescaped, so they must not contain quotes. favorit is the doctor asked for, and
    // an empty section is this branch.
    void Register(int patient, const QString &doctor, const QString &time, bool first = false,
                  const QString &favorit = QString(), const QString &section = QString(), double timeCure = 0)
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO patlog(id,patient,doctor,favorit,bOrigin,start_patient,"
                                           "section,time_cure,type,aim) VALUES('r%1','%2','%3','%4',%5,'%6','%7',%8,0,"
                                           "'补牙')")
                                .arg(++logs)
                                .arg(PatientId(patient), doctor, favorit)
                                .arg(first ? 1 : 0)
                                .arg(time, section)
                                .arg(timeCure)));
    }
    // extra has the form column=value and is cut at the first equals sign: "iscancel=1" adds
    // ",iscancel" to the columns and ",1" to the values. A text value brings its own quotes, as in
    // "section='a'". The date 20240305 also gives the oper_time 2024-03-05 10:00:00.
    void Charge(int patient, const QString &server, const QString &date, double need, double fact, double total,
                const QString &extra = QString())
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO receipt(server,client,date,fee_need,fee_fact,fee_total,"
                                           "oper_time%1) VALUES('%2','%3','%4',%5,%6,%7,'%8 10:00:00'%9)")
                                .arg(extra.isEmpty() ? QString() : QStringLiteral(",") + extra.section(u'=', 0, 0))
                                .arg(server, PatientId(patient), date)
                                .arg(need)
                                .arg(fact)
                                .arg(total)
                                .arg(date.left(4) + u'-' + date.mid(4, 2) + u'-' + date.mid(6))
                                .arg(extra.isEmpty() ? QString() : QStringLiteral(",") + extra.section(u'=', 1))));
    }
    // Row 0 holds the headings and is left out, so index 0 here is grid row 1. Hidden columns and
    // a totals row are included, which is why many expected sizes are one more than the
    // registrations.
    static QList<QStringList> Rows(const CStatisticFrame &window)
    {
        QList<QStringList> rows;
        for (int row = 1; row < window.grid()->GetRowCount(); ++row)
            rows << window.grid()->RowTexts(row);
        return rows;
    }
    // As a click on the row tells the window.
    static void Select(const CStatisticFrame &window, int row) { SelectGridCell(window.grid(), row, 1); }
    static void Range(CStatisticFrame &window, const QDate &from, const QDate &to)
    {
        window.fromDate()->setDate(from);
        window.toDate()->setDate(to);
    }

    int head = 0;
    int logs = 0;
    QStringList boxes;
    QStringList selected;
    QMap<QString, QString> names, numbers, mobiles, phones;
    QSet<QString> allowed;
    // The tests fill in id, name, the kind of domain and a stopped mark. The order matters, since
    // they do it by position.
    std::vector<DOMAIN_ITEM> domains;
    DOMAIN_LIST list;
};

// Entries with this value are offered as branches. The supplier in the head office test has 2 in
// the upper half instead and is left out.
constexpr int32_t kBranchDomain = 4 << 16;

TEST(StatisticsBranchCondition, FollowsTheWorkstationAndTheChoice)
{
    using StatisticsData::BranchChoice;
    // With the first member false, just the rows without a branch count. A chosen branch is
    // compared with its quote escaped, and a limited list becomes an IN list. An empty one becomes
    // IN (NULL), which is valid SQL and true for no row, where IN () would be a syntax error. The
    // last case asks for all branches and adds no condition.
    const struct {
        BranchChoice choice;
        const char *expected;
    } cases[] = {
        {{false, {}, false, false, {}}, " and section='' "},
        {{true, "b'1", true, false, {"b'1"}}, " and section='b\\'1'"},
        {{true, {}, false, true, {"b1", "b2"}}, " and section IN ('b1','b2')"},
        {{true, {}, false, true, {}}, " and section IN (NULL)"},
        {{true, {}, false, false, {"b1"}}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StatisticsData::BranchCondition(QStringLiteral("section"), c.choice), QString::fromUtf8(c.expected));
}

// The end day counts to its last second; the day's charges and records go to
// the first of two registrations; "√" only for a first visit with the doctor asked for.
TEST_F(StatisticsTest, DoctorWorkAtAClinic)
{
    // Three of the five registrations remain: patient 3 falls out twice, once for being a second
    // past the end day and once for the other branch.
    Register(1, kD1, "2024-03-01 09:00:00", true, kD1, {}, 1.5);
    Register(1, kD1, "2024-03-01 15:00:00", false, kD1);
    Register(2, kD2, "2024-03-05 23:59:59", false, kD2);
    Register(3, kD2, "2024-03-06 00:00:01", true, kD2);
    Register(3, kD1, "2024-03-02 08:00:00", false, {}, QStringLiteral("b1"));   // another branch's
    // Both receipts add up on one row: need 100 + 50 = 150, fact 80 + 50 = 130, and the difference
    // shown is 130 - 150 = -20. The fee_total values of 120 and 50 do not appear.
    Charge(1, kD1, "20240301", 100, 80, 120);
    Charge(1, kD1, "20240301", 50, 50, 50);
    ASSERT_TRUE(db.Exec("INSERT INTO treatment(doctor,patient,date) VALUES('d1','" + PatientId(1) +
                        "','20240301'),('d1','" + PatientId(1) + "','20240301')"));
    CDlg_Statistic_Patlog window;
    EXPECT_FALSE(window.branchBox()->isVisible());
    EXPECT_EQ(window.grid()->GetColumnWidth(0), 0);
    Range(window, QDate(2024, 3, 1), QDate(2024, 3, 5));
    window.Run();
    const QList<QStringList> rows = Rows(window);
    ASSERT_EQ(rows.size(), 4);
    // The patient's id column shows for one customer only (hidden here), and the others never see a key.
    EXPECT_EQ(window.grid()->GetColumnWidth(3), 0);
    EXPECT_EQ(rows[0].mid(1),
              (QStringList{"李医生", "0001", "", "患者1", "补牙", "初", "2024-03-01 09:00:00", "", "", "1.5", "150.00",
                           "130.00", "2", "-20.00", "李医生", "√"}));
    // The same patient's second registration of the day leaves the money and record columns blank,
    // so the totals row does not count them twice.
    EXPECT_EQ(rows[1].mid(11, 4), (QStringList{"", "", "", ""}));
    EXPECT_EQ(rows[1][16], "");   // a return visit
    EXPECT_EQ(rows[2][7], "2024-03-05 23:59:59");
    // The last two values are counts: three registrations, and one of them marked "√".
    EXPECT_EQ(rows[3].mid(10, 7), (QStringList{"1.5", "150.00", "130.00", "2", "-20.00", "3", "1"}));
    EXPECT_EQ(rows[3][0], "合计");

    // The totals row stands for nobody; a data row selects its patient.
    Select(window, 4);
    // This is the second registration of patient 1. The single entry in selected below also proves
    // that the click on row 4 before it sent nothing.
    Select(window, 2);
    EXPECT_EQ(selected, QStringList{PatientId(1)});

    // The setting is made before a second window is built; that one shows the id column with its
    // heading, while the first had it at width 0.
    parameters[QStringLiteral("SPECIAL_USER")] = QStringLiteral("Brisko");
    CDlg_Statistic_Patlog special;
    EXPECT_EQ(special.grid()->GetColumnWidth(3), 100);
    EXPECT_EQ(special.grid()->GetItemText(0, 3), QStringLiteral("患者id"));
}

// A registration no doctor took yet still shows the day's charge and record.
TEST_F(StatisticsTest, DoctorWorkOfARegistrationWithoutADoctor)
{
    Register(1, QString(), "2024-03-01 09:00:00", true);
    // The receipt names d1, but the registration has no doctor to compare with, so patient and day
    // alone have to bring the two together.
    Charge(1, kD1, "20240301", 200, 200, 200);
    ASSERT_TRUE(db.Exec("INSERT INTO treatment(doctor,patient,date) VALUES('d1','" + PatientId(1) + "','20240301')"));
    CDlg_Statistic_Patlog window;
    Range(window, QDate(2024, 3, 1), QDate(2024, 3, 1));
    window.Run();
    const QList<QStringList> rows = Rows(window);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].mid(11, 3), (QStringList{"200.00", "200.00", "1"}));
}

TEST_F(StatisticsTest, ErrorsAndTodayOnly)
{
    Register(1, kD1, "2024-03-05 09:00:00");
    Register(2, kD1, "2024-03-01 09:00:00");
    CDlg_Statistic_Patlog window;
    // With the dates the wrong way round the run stops at the message, and the grid has not even a
    // totals row.
    Range(window, QDate(2024, 3, 6), QDate(2024, 3, 5));
    window.Run();
    EXPECT_EQ(boxes, QStringList{"开始日期应该小于等于结束日期！"});
    EXPECT_TRUE(Rows(window).isEmpty());

    // The window was built before the right was given and still obeys it, so the right is looked
    // up at each run.
    rights.insert(CStatisticFrame::kRightTodayOnly);
    Range(window, QDate(2024, 3, 1), QDate(2024, 3, 31));
    window.Run();
    const QList<QStringList> rows = Rows(window);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][7], "2024-03-05 09:00:00");
    // The limit to today goes into the search alone; the dates the user picked stay in the edits.
    EXPECT_EQ(window.fromDate()->date(), QDate(2024, 3, 1));
}

// Branch ids sorting B before A, then the rows without branch, named after this branch.
TEST_F(StatisticsTest, HeadOfficeGroupsByBranch)
{
    // Both have to be set before the window is built, as the branch box is checked without a run.
    // Of the four domains the stopped one and the supplier must not show up in it.
    head = 1;
    domains = {{"a", "", "甲店", kBranchDomain, 0, ""}, {"z", "", "乙店", kBranchDomain, 0, ""},
               {"x", "", "停用店", kBranchDomain, 1, ""}, {"s", "", "供应商", 2 << 16, 0, ""}};
    Register(1, kD1, "2024-03-01 09:00:00", true, kD1, "a");
    Register(2, kD2, "2024-03-01 09:00:00", false, {}, "z");
    Register(3, kD2, "2024-03-01 10:00:00", false, {}, "z");
    Register(3, kD1, "2024-03-02 10:00:00", false, {}, "");
    // The receipt has to match the branch of the registration too. Without that, patient 1 would
    // show 10 + 99 = 109 in place of 10.00.
    Charge(1, kD1, "20240301", 10, 10, 10, "section='a'");
    Charge(1, kD1, "20240301", 99, 99, 99, "section='z'");   // another branch's receipt
    CDlg_Statistic_Patlog window;
    QStringList entries;
    for (int i = 0; i < window.branchBox()->count(); ++i)
        entries << window.branchBox()->itemText(i);
    EXPECT_EQ(entries, (QStringList{"全部", "甲店", "乙店"}));
    Range(window, QDate(2024, 3, 1), QDate(2024, 3, 5));
    window.Run();
    QStringList shape;
    // Picks branch, doctor, number, amount and mark. In a subtotal row the number column holds the
    // count of registrations, and a branch without receipts shows 0.00 there although its own rows
    // stay blank.
    for (const QStringList &row : Rows(window))
        shape << row[0] + u'|' + row[1] + u'|' + row[2] + u'|' + row[11] + u'|' + row[16];
    EXPECT_EQ(shape, (QStringList{"乙店|王医生|0002||", "乙店|王医生|0003||", "乙店|小计|2|0.00|0", "甲店|李医生|0001|10.00|√",
                                  "甲店|小计|1|10.00|1", "本店|李医生|0003||", "本店|小计|1|0.00|0", "合计|||10.00|1"}));
    // mask names what GetItem should fill in, here the background colour. Row 3 is the first
    // subtotal and row 8 the grand total, and each kind has its own colour.
    GV_ITEM item{};
    item.row = 3;
    item.col = 5;
    item.mask = GVIF_BKCLR;
    ASSERT_TRUE(window.grid()->GetItem(&item));
    EXPECT_EQ(item.crBkClr, QColor(254, 250, 201));
    item.row = 8;
    ASSERT_TRUE(window.grid()->GetItem(&item));
    EXPECT_EQ(item.crBkClr, QColor(200, 200, 255));

    // Only the listed branches, and none listed: nothing, and no statement fails.
    rights.insert(CStatisticFrame::kRightListedBranches);
    // allowed is empty, so neither branch gets into the box and one entry is left. The run finds
    // no registration and shows the totals row alone.
    CDlg_Statistic_Patlog scoped;
    EXPECT_EQ(scoped.branchBox()->count(), 1);
    Range(scoped, QDate(2024, 3, 1), QDate(2024, 3, 5));
    scoped.Run();
    EXPECT_EQ(Rows(scoped).size(), 1);
    EXPECT_TRUE(boxes.isEmpty());
}

// 3000 times 123456.78 is 370370340.00. A single-precision sum holds about seven digits and would
// lose the cents, and rounding errors would show in the last places.
TEST_F(StatisticsTest, SumsKeepEveryCent)
{
    QStringList logsSql;
    QStringList receipts;
    // Patient ids from 100 on differ from row to row, so each receipt belongs to a registration of
    // its own. The rows are collected into two statements, which is much quicker than 6000 single
    // ones.
    for (int n = 0; n < 3000; ++n) {
        const QString patient = PatientId(100 + n);
        logsSql << QStringLiteral("('s%1','%2','d1','2024-03-01 09:00:00',0)").arg(n).arg(patient);
        receipts << QStringLiteral("('d1','%1','20240301',123456.78,123456.78,123456.78)").arg(patient);
    }
    ASSERT_TRUE(db.Exec("INSERT INTO patlog(id,patient,doctor,start_patient,type) VALUES" + logsSql.join(u',')));
    ASSERT_TRUE(db.Exec("INSERT INTO receipt(server,client,date,fee_need,fee_fact,fee_total) VALUES" +
                        receipts.join(u',')));
    CDlg_Statistic_Patlog window;
    Range(window, QDate(2024, 3, 1), QDate(2024, 3, 1));
    window.Run();
    // The grid has a heading, 3000 registrations and the totals row, 3002 in all, so the last
    // index is 3001.
    const int total = window.grid()->GetRowCount() - 1;
    ASSERT_EQ(total, 3001);
    EXPECT_EQ(window.grid()->GetItemText(total, 11), "370370340.00");
    EXPECT_EQ(window.grid()->GetItemText(total, 12), "370370340.00");
}

// "流失" until a paid receipt of a doctor on the day of the visit; the later
// of two visits of one day takes the payment.
TEST_F(StatisticsTest, FirstVisitsLostOrKept)
{
    Register(1, kD1, "2024-03-05 09:00:00", true, kD1);
    Register(2, kD2, "2024-03-05 09:00:00", true, kD1);
    Register(3, kD2, "2024-03-05 09:00:00", true);
    Register(3, kD2, "2024-03-05 11:00:00", true);
    Register(2, kD2, "2024-03-05 12:00:00", false);   // a return visit is not listed
    // Patient 1 has a receipt that counts. Each of the five for patient 2 misses in one point: the
    // next day, no doctor, cancelled, type 1, not paid. That visit therefore stays "流失", and a
    // condition dropped from the search would turn it.
    Charge(1, kD1, "20240305", 1, 1, 1);
    Charge(2, kD2, "20240306", 1, 1, 1);
    Charge(2, "", "20240305", 1, 1, 1);
    Charge(2, kD2, "20240305", 1, 1, 1, "iscancel=1");
    Charge(2, kD2, "20240305", 1, 1, 1, "type=1");
    Charge(2, kD2, "20240305", 1, 1, 1, "ispayed=0");
    Charge(3, kD2, "20240305", 1, 1, 1);
    CDlg_Statistic_First window;
    // The window opens on today's date before any range is set.
    EXPECT_EQ(window.fromDate()->date(), QDate(2024, 3, 5));
    Range(window, QDate(2024, 3, 5), QDate(2024, 3, 6));
    window.Run();
    QStringList shape;
    // Picks running number, doctor, mobile, the mark for the doctor asked for and the lost mark.
    // Patient 3's visit at 11:00 has neither mark, while the one at 09:00 counts as lost, which
    // makes two lost in the totals.
    for (const QStringList &row : Rows(window))
        shape << row[0] + u'|' + row[1] + u'|' + row[5] + u'|' + row[10] + u'|' + row[11];
    EXPECT_EQ(shape, (QStringList{"1|李医生|******|√|", "2|王医生|******||流失", "3|王医生|******||流失",
                                  "4|王医生|******||", "合计|||1|2"}));

    Range(window, QDate(2024, 1, 1), QDate(2024, 1, 2));
    window.Run();
    // Unlike the referral window, this one keeps its totals row when no visit is found, and shows
    // zeros in it.
    ASSERT_EQ(Rows(window).size(), 1);
    EXPECT_EQ(Rows(window)[0].mid(10, 2), (QStringList{"0", "0"}));

    // Rights and user are set before the window is built, because its doctor box is filled from
    // them. It holds the user's own name, already picked, and the second right shows mobile and
    // phone unmasked.
    rights = {CStatisticFrame::kRightOwnRegistrations, CStatisticFrame::kRightPhoneNumbers};
    userId = kD1;
    CDlg_Statistic_First own;
    ASSERT_EQ(own.doctorBox()->count(), 1);
    EXPECT_EQ(own.doctorBox()->currentText(), "李医生");
    Range(own, QDate(2024, 3, 5), QDate(2024, 3, 5));
    own.Run();
    ASSERT_EQ(Rows(own).size(), 2);
    EXPECT_EQ(Rows(own)[0].mid(4, 3), (QStringList{"患者1", "13800000001", "62100001"}));
}

TEST_F(StatisticsTest, FirstExamsWithTheDaysVisit)
{
    // The start date comes in two forms, a full time text and eight digits. Patient 1 was made on
    // the day of the exams and patient 2 the day before, and the last column reads "是" and "否".
    ASSERT_TRUE(db.Exec("UPDATE patient SET start_patient='2024-03-05 08:00:00' WHERE id='" + PatientId(1) +
                        "'"));
    ASSERT_TRUE(db.Exec("UPDATE patient SET start_patient='20240304' WHERE id='" + PatientId(2) + "'"));
    const QString examSql = QStringLiteral("INSERT INTO first_exam(id,patient,doctor,nurse,date) VALUES"
                                           "('e1','%1','d1','d2','2024-03-05 09:00:00'),"
                                           "('e2','%1','d1','','2024-03-05 10:00:00'),"
                                           "('e3','%2','d2','','2024-03-05 11:00:00')")
                                .arg(PatientId(1), PatientId(2));
    ASSERT_TRUE(db.Exec(examSql)) << db.LastError().toStdString();
    Register(1, kD1, "2024-03-05 08:30:00", true);
    // This visit lies a day before the exam of patient 2, so the visit column of that exam stays
    // empty, while patient 1 shows "初".
    Register(2, kD2, "2024-03-04 08:30:00", true);
    CDlg_Statistic_FExam window;
    // No range is set, so the dates the window starts with have to cover today.
    window.Run();
    QStringList shape;
    for (const QStringList &row : Rows(window))
        shape << row[2] + u'|' + row[3] + u'|' + row[6] + u'|' + row[7] + u'|' + row[10] + u'|' + row[11];
    EXPECT_EQ(shape, (QStringList{"李医生|王医生|患者1|******|初|是", "李医生||患者1|******|初|是",
                                  "王医生||患者2|******||否"}));
    Select(window, 3);
    EXPECT_EQ(selected, QStringList{PatientId(2)});
}

// Marks of the state, "转" with the referral log, each branch or this one's only.
TEST_F(StatisticsTest, RegistrationLogRows)
{
    // The third row belongs to another branch and the fourth to the day before, so a clinic lists
    // three of the five. States 4 and 6 give "√", and state 2 gives "￥".
    const char *const rows[][4] = {
        // doctor, start, state, section
        {"d1", "2024-03-05 09:00:00", "4", ""},
        {"d2", "2024-03-05 10:00:00", "2", ""},
        {"d1", "2024-03-05 11:00:00", "8", "b1"},
        {"d1", "2024-03-04 11:00:00", "0", ""},
        {"d1", "2024-03-05 12:00:00", "6", ""},
    };
    int id = 0;
    for (const auto &row : rows) {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO patlog(id,patient,doctor,start_patient,state,section,"
                                           "time_wait,type) VALUES('g%1','%2','%3','%4',%5,'%6',12.4,0)")
                                .arg(++id)
                                .arg(PatientId(1), row[0], row[1], row[2], row[3])));
    }
    // Joins the state mark, the kind of visit and the doctor with the start and the waiting time,
    // the last two counted from the end of the row. A wait of 12.4 is shown as "12分".
    const auto marks = [](const CStatisticFrame &window) {
        QStringList shown;
        for (const QStringList &row : Rows(window))
            shown << row.mid(3, 3).join(u'|') + u'|' + row.value(row.size() - 4) + u'|' + row.value(row.size() - 3);
        return shown;
    };
    CDlgPatlog clinic;
    EXPECT_EQ(clinic.grid()->GetColumnCount(), 12);
    Range(clinic, QDate(2024, 3, 6), QDate(2024, 3, 5));
    clinic.Run();
    EXPECT_EQ(boxes, QStringList{"开始日期应该小于等于结束日期！"});
    Range(clinic, QDate(2024, 3, 5), QDate(2024, 3, 5));
    clinic.Run();
    EXPECT_EQ(marks(clinic), (QStringList{"√|复|李医生|2024-03-05 09:00:00|12分", "￥|复|王医生|2024-03-05 10:00:00|12分",
                                          "√|复|李医生|2024-03-05 12:00:00|12分"}));

    // Both are set before the second window is built, as its columns depend on them: 13 instead of
    // 12. Today's row of branch b1 now appears too, and its state 8 leaves the state mark empty
    // and shows "转".
    head = 1;
    PatientParameters.transLog = 1;
    CDlgPatlog office;
    ASSERT_EQ(office.grid()->GetColumnCount(), 13);
    Range(office, QDate(2024, 3, 5), QDate(2024, 3, 5));
    office.Run();
    ASSERT_EQ(Rows(office).size(), 4);
    EXPECT_EQ(Rows(office)[2].mid(3, 3), (QStringList{"", "复", "转"}));
}

// A patient gone from the table whom the module still answers for, and one
// of the table: the registration log and the first visits show what a
// question per row gave.
TEST_F(StatisticsTest, PatientsShowAsTheModuleAnswers)
{
    // Patient 9 gets map entries but no table row. A window that took names from a join with the
    // patient table would lose the name or the whole registration.
    names[PatientId(9)] = QStringLiteral("已删");
    numbers[PatientId(9)] = QStringLiteral("0009");
    Register(1, kD1, "2024-03-05 09:00:00", true);
    Register(9, kD1, "2024-03-05 10:00:00", true);
    CDlgPatlog log;
    Range(log, QDate(2024, 3, 5), QDate(2024, 3, 5));
    log.Run();
    CDlg_Statistic_First first;
    Range(first, QDate(2024, 3, 5), QDate(2024, 3, 5));
    first.Run();
    for (const int n : {1, 9}) {
        const QString id = PatientId(n);
        SCOPED_TRACE(n);
        // Checked before indexing, since a missing row would otherwise end the run instead of
        // failing the test. Rows come by time, so patient 1 is at index 0 and patient 9 at 1.
        ASSERT_GE(Rows(log).size(), n == 1 ? 1 : 2);
        EXPECT_EQ(Rows(log)[n == 1 ? 0 : 1].mid(1, 2), (QStringList{names[id], numbers[id]}));
        EXPECT_EQ(Rows(first)[n == 1 ? 0 : 1].mid(2, 3), (QStringList{numbers[id], id, names[id]}));
    }
}

// The user picks his own name first; 1880 keeps to today.
TEST_F(StatisticsTest, RegistrationLogOwnAndToday)
{
    Register(1, kD1, "2024-03-05 09:00:00");
    Register(2, kD2, "2024-03-05 09:00:00");
    Register(3, kD1, "2024-03-04 09:00:00");
    rights = {CStatisticFrame::kRightOwnRegistrations, CStatisticFrame::kRightTodayOnly};
    userId = kD1;
    CDlgPatlog window;
    ASSERT_EQ(window.doctorBox()->count(), 1);
    EXPECT_EQ(window.doctorBox()->itemText(0), "李医生");
    // The user's name is on offer but not picked. The first run therefore lists nothing, and the
    // rows come once index 0 is chosen.
    EXPECT_EQ(window.doctorBox()->currentIndex(), -1);
    Range(window, QDate(2024, 3, 1), QDate(2024, 3, 31));
    window.Run();
    EXPECT_TRUE(Rows(window).isEmpty());
    window.doctorBox()->setCurrentIndex(0);
    window.Run();
    // Patient 2 was with the other doctor and patient 3 came yesterday, which the right for today
    // shuts out although the range covers March.
    ASSERT_EQ(Rows(window).size(), 1);
    EXPECT_EQ(Rows(window)[0][1], "患者1");
}

// A referral to nobody or to the same doctor is neither listed nor counted;
// the filter is the handing-over doctor.
TEST_F(StatisticsTest, ReferralsBetweenDoctors)
{
    // The first and the fourth row are listed. The others fail in one point each: no receiving
    // doctor, the same doctor on both sides, and type 0.
    const char *const rows[][4] = {
        // out_doctor, out_time, doctor, type
        {"d1", "2024-03-05 10:00:00", "d2", "1"},
        {"d1", "2024-03-05 11:00:00", "", "1"},
        {"d2", "2024-03-05 12:00:00", "d2", "1"},
        {"d2", "2024-03-05 13:00:00", "d1", "1"},
        {"d1", "2024-03-05 14:00:00", "d2", "0"},
    };
    int id = 0;
    for (const auto &row : rows) {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO patlog(id,patient,out_doctor,out_time,doctor,start_doctor,"
                                           "type) VALUES('t%1','%2','%3','%4','%5','%4',%6)")
                                .arg(++id)
                                .arg(PatientId(1), row[0], row[1], row[2], row[3])));
    }
    CDlgLogTrans window;
    Range(window, QDate(2024, 3, 5), QDate(2024, 3, 5));
    window.Run();
    QStringList shape;
    for (const QStringList &row : Rows(window))
        shape << row.mid(1, 4).join(u'|');
    EXPECT_EQ(shape, (QStringList{"患者1|李医生|2024-03-05 10:00:00|王医生", "患者1|王医生|2024-03-05 13:00:00|李医生",
                                  "2|||"}));
    // Doctor d2 handed one patient over and received another. One referral and the totals row
    // remain, and the column checked is the handing-over one.
    window.doctorBox()->setCurrentIndex(window.doctorBox()->findText(QStringLiteral("王医生")));
    window.Run();
    ASSERT_EQ(Rows(window).size(), 2);
    EXPECT_EQ(Rows(window)[0][2], "王医生");

    Range(window, QDate(2024, 3, 6), QDate(2024, 3, 6));
    window.Run();
    // Without a referral there is no totals row either.
    EXPECT_TRUE(Rows(window).isEmpty());
}

// Registrations of every type count; a doctor without any shows "0", "0", "".
TEST_F(StatisticsTest, DoctorListCountsToday)
{
    // For d1 three rows are of today, one of them without an end, which gives "1" and "3"; the
    // later of the two ends, 12:00, is the time shown. Yesterday's row does not count, and d9 is
    // not on the staff list and gets no line.
    const char *const rows[][5] = {
        // doctor, start, end, type
        {"d1", "2024-03-05 09:00:00", "", "0"},
        {"d1", "2024-03-05 09:30:00", "2024-03-05 11:00:00", "0"},
        {"d1", "2024-03-05 10:00:00", "2024-03-05 12:00:00", "1"},
        {"d1", "2024-03-04 10:00:00", "2024-03-04 18:00:00", "0"},
        {"d9", "2024-03-05 10:00:00", "", "0"},
    };
    int id = 0;
    for (const auto &row : rows) {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO patlog(id,doctor,start_patient,end_doctor,type) "
                                           "VALUES('k%1','%2','%3','%4',%5)")
                                .arg(++id)
                                .arg(row[0], row[1], row[2], row[3])));
    }
    // The grid is filled by the constructor, so the rows have to be inserted before this.
    CDlg_DocList dialog;
    QList<QStringList> shown;
    for (int row = 1; row < dialog.grid()->GetRowCount(); ++row)
        shown << dialog.grid()->RowTexts(row);
    EXPECT_EQ(shown, (QList<QStringList>{{"李医生", "1", "3", "2024-03-05 12:00:00"}, {"王医生", "0", "0", ""}}));

    // No row has been picked yet, so choosing neither closes the dialog as accepted nor sets a
    // name.
    dialog.Choose();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.doctorName.isEmpty());

    // Sorting by the count puts the doctor with "0" first. The choice has to follow the row as it
    // is shown now, not the order in which the doctors were loaded.
    dialog.grid()->SortTextItems(2, true);
    ASSERT_EQ(dialog.grid()->GetItemText(1, 0), "王医生");
    dialog.grid()->SetFocusCell(1, 1);
    dialog.Choose();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.doctorName, "王医生");
}

} // namespace

// Patients made on the days: the workstation's branch or the chosen one, one
// row per member card, phones masked without right 201 on screen and in the
// workbook alike.
class CreatedPatientsTest : public StatisticsTest {
protected:
    void SetUp() override
    {
        StatisticsTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(db.Exec("CREATE TABLE tessimorbase(id int auto_increment PRIMARY KEY, patientid char(32) NOT "
                            "NULL default '', code char(32) NOT NULL default '')"));
        // Start date, branch and card of patients 1 to 3. Just patient 1 was made today at this
        // branch, and each of the others differs from that in one point.
        const char *const made[][3] = {{"20240305", "", "C1"}, {"20240305", "b1", "C2"}, {"20240301", "", "C3"}};
        for (int n = 1; n <= 3; ++n) {
            ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE patient SET start_patient='%1',section='%2',card='%3' WHERE "
                                               "id='%4'")
                                    .arg(made[n - 1][0], made[n - 1][1], made[n - 1][2], PatientId(n))));
        }
        // Two cards give patient 1 two rows in the list. The others have none and still have to be
        // listed.
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO tessimorbase(patientid,code) VALUES('%1','M1'),('%1','M2')")
                                .arg(PatientId(1))));
    }
    static QStringList Shown(const CDlgPatient &window)
    {
        QStringList shown;
        for (const QStringList &row : Rows(window))
            shown << row.join(u'|');
        return shown;
    }
    QTemporaryDir dir;
};

TEST_F(CreatedPatientsTest, ClinicListsItsOwnWithEveryCard)
{
    CDlgPatient window;
    // isVisibleTo tells whether the box itself was hidden, even though the window is never shown.
    EXPECT_FALSE(window.branchBox()->isVisibleTo(&window));
    Range(window, QDate(2024, 3, 5), QDate(2024, 3, 5));
    window.Run();
    const QString p1 = PatientId(1);
    // The id's column shows for one customer only (hidden here).
    EXPECT_EQ(window.grid()->GetColumnWidth(2), 0);
    // The running number counts rows, not patients. The third value is the id, left blank here,
    // and the stored date 20240305 is shown with dashes.
    EXPECT_EQ(Shown(window), (QStringList{"1|C1||患者1|0001|M1|******|******|2024-03-05",
                                          "2|C1||患者1|0001|M2|******|******|2024-03-05"}));
    // The click still has to find the patient although the id text is blank.
    Select(window, 2);
    EXPECT_EQ(selected, QStringList{p1});

    // Name and number have to match as a whole, so "患者" and "000" find nothing, and with both
    // filled in both must fit. An empty entry does not filter. This list has no totals row, so no
    // match means no rows.
    const struct {
        const char *name, *number;
        int rows;
    } filters[] = {{"患者", "", 0}, {"患者1", "", 2}, {"", "0001", 2}, {"", "000", 0}, {"患者1", "0002", 0}};
    for (const auto &filter : filters) {
        window.nameEdit()->setText(QString::fromUtf8(filter.name));
        window.numberEdit()->setText(QString::fromUtf8(filter.number));
        window.Run();
        EXPECT_EQ(Rows(window).size(), filter.rows) << filter.name << "/" << filter.number;
    }
    // A whole name as typed, apostrophe and all.
    ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE patient SET name='欧`阳娜' WHERE id='%1'").arg(p1)));
    // The table holds the name with a backtick where the user types an apostrophe, so the typed
    // name has to be converted before it is compared.
    window.nameEdit()->setText(QStringLiteral("欧'阳娜"));
    // The last filter left 0002 in this field, which would rule patient 1 out.
    window.numberEdit()->clear();
    window.Run();
    EXPECT_EQ(Rows(window).size(), 2);

    rights = {CStatisticFrame::kRightPhoneNumbers};
    CDlgPatient shown;
    Range(shown, QDate(2024, 3, 1), QDate(2024, 3, 5));
    shown.Run();
    // One row of patient 3 and two of patient 1. The earlier start date comes first, so row 0 is
    // patient 3.
    ASSERT_EQ(Rows(shown).size(), 3);
    EXPECT_EQ(Rows(shown)[0].mid(6, 2), (QStringList{"13800000003", "62100003"}));

    parameters[QStringLiteral("SPECIAL_USER")] = QStringLiteral("Brisko");
    CDlgPatient special;
    EXPECT_EQ(special.grid()->GetColumnWidth(2), 100);
}

TEST_F(CreatedPatientsTest, WorkbookHoldsWhatTheGridShows)
{
    head = 1;
    domains = {{"b1", "", "甲店", kBranchDomain, 0, ""}};
    CDlgPatient window;
    // Entry 0 stands for all branches, so index 1 is the first branch, which has patient 2.
    window.branchBox()->setCurrentIndex(1);
    Range(window, QDate(2024, 3, 1), QDate(2024, 3, 5));
    window.Run();
    ASSERT_EQ(Rows(window).size(), 1);
    EXPECT_EQ(Rows(window)[0][3], QStringLiteral("患者2"));
    // The patient's id is kept as the name of this cell, apart from the text it shows.
    EXPECT_EQ(window.grid()->GetCellName(1, 1), PatientId(2));

    // The checks below read the file, so the test cannot go on without it.
    ASSERT_TRUE(window.ExportTo(dir.filePath("patients.xlsx")));
    EXPECT_EQ(boxes, QStringList{"导出完成！"});
    const QString file = dir.filePath("patients.xlsx");
    const QString strings = WorkbookTexts(file);
    const QString sheet = UnzipMember(file, "xl/worksheets/sheet1.xml");
    for (const char *text : {"序号", "就诊卡号", "患者id", "患者姓名", "病历号", "会员卡号", "手机", "电话", "建档日期",
                             "患者2", "******"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(text))) << text;
    // A spreadsheet sums the numbers and sorts the dates; codes stay text.
    const QMap<QString, WorkbookCell> cells = WorkbookCells(file);
    EXPECT_EQ(cells.value("A2"), (WorkbookCell{WorkbookCell::Number, "1"}));
    EXPECT_EQ(cells.value("I2"), (WorkbookCell{WorkbookCell::Date, "2024-03-05"}));
    for (const char *ref : {"C2", "D2", "E2", "G2"})
        EXPECT_EQ(cells.value(ref).kind, WorkbookCell::Text) << ref;
    EXPECT_TRUE(strings.contains(PatientId(2)));
    // The other patients must not get into the file, nor the full mobile number of the listed one,
    // which is masked for a user without the right.
    for (const QString &hidden : {PatientId(1), PatientId(3), QStringLiteral("13800000002")})
        EXPECT_FALSE(strings.contains(hidden)) << hidden.toStdString();
    int col = 0;
    // Widths of the nine columns from left to right. The file stores each with a fixed addition,
    // so 8 is looked for as 8.7109375.
    for (const int width : {8, 12, 32, 10, 12, 12, 15, 15, 10}) {
        ++col;
        EXPECT_TRUE(sheet.contains(QStringLiteral("<col min=\"%1\" max=\"%1\" width=\"%2.7109375\"").arg(col).arg(width)))
            << col;
    }
    EXPECT_TRUE(sheet.contains("<v>1</v>"));

    // Drops the message of the first export. Saving into a folder that does not exist has to
    // return false and show the failure text alone.
    boxes.clear();
    EXPECT_FALSE(window.ExportTo(dir.filePath("no/such/folder/x.xlsx")));
    EXPECT_EQ(boxes, QStringList{"Excel文件保存失败！"});
}

// Calls of the days by date and time text; right 1880 keeps to today.
TEST_F(StatisticsTest, CallsInTheOrderTheyCame)
{
    // Inserted out of order on purpose: sorting has to go by date first and then by time, so the
    // call of the evening before comes first. The one of 6 March lies outside the range.
    const char *const calls[][3] = {
        {"2024-03-05", "10:00:00", "13900000001"},
        {"2024-03-05", "09:00:00", "13900000002"},
        {"2024-03-04", "18:00:00", "13900000003"},
        {"2024-03-06", "08:00:00", "13900000004"},
    };
    int id = 0;
    for (const auto &call : calls) {
        // The doubled quote is SQL for a single one, so the stored name has a real apostrophe and
        // has to come back that way.
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO callin(id,date,calltime,phone,name,number,state,channel) "
                                           "VALUES('c%1','%2','%3','%4','欧''阳娜','0002','未接','1')")
                                .arg(++id)
                                .arg(call[0], call[1], call[2])));
    }
    CDlgCaller window;
    Range(window, QDate(2024, 3, 4), QDate(2024, 3, 5));
    window.Run();
    QStringList shown;
    for (const QStringList &row : Rows(window))
        shown << row.mid(0, 3).join(u'|');
    EXPECT_EQ(shown, (QStringList{"1|13900000003|2024-03-04 18:00:00", "2|13900000002|2024-03-05 09:00:00",
                                  "3|13900000001|2024-03-05 10:00:00"}));
    ASSERT_FALSE(Rows(window).isEmpty());
    EXPECT_EQ(Rows(window)[0].mid(3), (QStringList{"欧'阳娜", "0002", "未接", "1"}));

    // The window and its range stay as they are, from 4 to 5 March, and the next run drops the
    // call of the 4th.
    rights = {CStatisticFrame::kRightTodayOnly};
    window.Run();
    EXPECT_EQ(Rows(window).size(), 2);
}
