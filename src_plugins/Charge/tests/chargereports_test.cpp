// The annual income statistic, the plan reminder tab and the charge-item
// message task against the fixture server, with fakes for the patient
// module and the text-message queue.
#include "chargefixture.h"
#include "chargereports.h"

#include "gridctrl.h"
#include "listpatientcases.h"

#include <QStringList>

namespace {

// Each test pins the clock where dates matter, fills tables with SQL, then calls the reports
// object or sends a task over the bus and compares the grid, rows or queued texts it gets back.
// The fixture answers patient questions from maps that the tests fill by patient id. Messages
// meant for the queue end up as plain strings in a list, so nothing is sent and whole messages can
// be compared.
MODULE_HANDLE const kSelf = reinterpret_cast<MODULE_HANDLE>(0x51);

class ChargeReportsTest : public ChargeTablesTest {
protected:
    void SetUp() override
    {
        ChargeTablesTest::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so without this
        // check the handlers would be installed on a half-built fixture.
        if (HasFatalFailure())
            return;
        // Registers a handler that looks up the UTF-8 id passed in the first argument and writes
        // the value through the second. The map is captured by reference, so entries a test adds
        // after SetUp are still found; an unknown id gives an empty string.
        const auto answer = [this](int message, QMap<QString, QString> &values) {
            bus.AddHandler(message, [&values](intptr_t a, intptr_t b) {
                *reinterpret_cast<QString *>(b) = values.value(QString::fromUtf8(reinterpret_cast<const char *>(a)));
            });
        };
        answer(PM_PATIENT_GET_MOBILE, mobiles);
        answer(PM_PATIENT_GET_NAME, names);
        answer(PM_PATIENT_GET_NUMBER, numbers);
        answer(PM_PATIENT_GET_SALUTATION, salutations);
        fakes.Install(bus, CTestFakes::StaffNames);
        bus.AddHandler(PM_PATIENT_REFUSES_SMS, [this](intptr_t a, intptr_t b) {
            *reinterpret_cast<bool *>(b) = refusing.contains(QString::fromUtf8(reinterpret_cast<const char *>(a)));
        });
        bus.AddHandler(PM_SMS_QUEUE, [this](intptr_t a, intptr_t b) {
            const auto *to = reinterpret_cast<const SMS_RECIPIENT *>(a);
            const auto *text = reinterpret_cast<const SMS_TEXT *>(b);
            // The three-argument form of arg fills all places in one pass, so a percent sign
            // inside a name or text is not expanded again.
            queued << QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(to->name), QString::fromUtf8(to->mobile),
                                                   QString::fromUtf8(text->text));
        });
    }

    CChargeReports reports {&CTestBus::BusSend, kSelf};
    QMap<QString, QString> mobiles, names, numbers, salutations;
    // Another name for the map inside the inherited fakes, so staff can be filled in like the
    // patient maps.
    QMap<QString, QString> &workers = fakes.staffNames;
    QSet<QString> refusing;
    QStringList queued;
};

TEST_F(ChargeReportsTest, IncomeSumsEachMonthOfEachYear)
{
    // Paid receipts count; a pending refund request of January (unpaid,
    // negated) and a priced receipt not paid yet move no money.
    ASSERT_TRUE(db.Exec("INSERT INTO receipt (id, oper_time, fee_fact, ispayed, type) VALUES "
                        "('A', '2024-01-05 09:00:00', 100.9, 1, 0), ('B', '2024-01-20 10:00:00', 50, 1, 0), "
                        "('C', '2024-12-31 18:30:00', 30, 1, 0), ('D', '2025-03-01 08:00:00', 7, 1, 0), "
                        "('E', '', 99, 1, 0), ('F', '2025-13-01 08:00:00', 5, 1, 0), "
                        "('G', '2024-01-25 11:00:00', -50, 0, 3), ('H', '2025-03-02 09:00:00', 40, 0, 0)"));
    // One value column per listed year, in this order; the last field matches the number of years.
    const STAT_QUERY query {1, kSelf, {2024, 2025, 2026}, 3};
    STAT_MONTH_ROWS rows;
    reports.SumYearIncome(&query, &rows);
    ASSERT_EQ(rows.size(), 12);
    EXPECT_EQ(rows[0].label, "1月");
    EXPECT_EQ(rows[11].label, "12月");
    const auto values = [&rows](int month) {
        const STAT_MONTH_ROW &row = rows[month - 1];
        return std::vector<int> {row.value[0], row.value[1], row.value[2]};
    };
    // January 2024 is 100.9 + 50 = 150.9 and is expected as 150: the fraction is dropped, not
    // rounded. Counting the unpaid -50 would give 100.
    EXPECT_EQ(values(1), (std::vector<int> {150, 0, 0}));
    // Only D's 7 counts in March 2025; the unpaid 40 would make it 47. E without a time and F with
    // month 13 fall into no month.
    EXPECT_EQ(values(3), (std::vector<int> {0, 7, 0}));
    EXPECT_EQ(values(12), (std::vector<int> {30, 0, 0}));

    // Another module's kind, or another kind of this module, is not answered.
    STAT_MONTH_ROWS untouched;
    const STAT_QUERY foreign {1, nullptr, {2024}, 1};
    const STAT_QUERY otherKind {2, kSelf, {2024}, 1};
    reports.SumYearIncome(&foreign, &untouched);
    reports.SumYearIncome(&otherKind, &untouched);
    EXPECT_TRUE(untouched.isEmpty());
}

TEST_F(ChargeReportsTest, PlanRemindersListTheComingWeek)
{
    // The window is seven days with today as the first: 10 to 16 December. The items below sit on
    // both edges and one day outside each.
    now = QDateTime(QDate(2026, 12, 10), QTime(9, 0));
    ASSERT_TRUE(db.Exec("INSERT INTO treat_plan (id, patient, doctor, name) VALUES ('T1', 'P1', 'D1', '种植计划')"));
    // I1 has an alias, which is shown in place of its standard name; I2 has none, so the standard
    // name appears.
    ASSERT_TRUE(db.Exec("INSERT INTO tp_detail (id, tplan, standard, alias, date) VALUES "
                        "('I1', 'T1', '种植体', '植体', '2026-12-10'), ('I2', 'T1', '牙冠', '', '2026-12-16'), "
                        "('I3', 'T1', '复查', '', '2026-12-17'), ('I4', 'T1', '拔牙', '', '2026-12-09')"));
    numbers["P1"] = "S0001";
    names["P1"] = "王小明";
    workers["D1"] = "李医生";
    CGridCtrl grid;
    reports.FillPlanReminders(&grid, "别的提醒", false);
    EXPECT_EQ(grid.GetRowCount(), 0);

    reports.FillPlanReminders(&grid, CChargeReports::kPlanTab, true);
    // A title row, a heading row and the two items inside the window.
    ASSERT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ(grid.GetItemText(0, 0), "最近计划治疗(计划治疗时间在最近7天内的)");
    QStringList headings;
    for (int col = 0; col < grid.GetColumnCount(); ++col)
        headings << grid.GetItemText(1, col);
    EXPECT_EQ(headings, (QStringList {"计划治疗日期", "病历号", "姓名", "医生", "治疗项目", "计划名称"}));
    const auto row = [&grid](int r) {
        QStringList cells;
        for (int col = 0; col < grid.GetColumnCount(); ++col)
            cells << grid.GetItemText(r, col);
        return cells;
    };
    EXPECT_EQ(row(2), (QStringList {"2026-12-10", "S0001", "王小明", "李医生", "植体", "种植计划"}));
    EXPECT_EQ(row(3), (QStringList {"2026-12-16", "S0001", "王小明", "李医生", "牙冠", "种植计划"}));
    // The first column shows the date, while its cell name carries the patient's id.
    EXPECT_EQ(grid.GetCellName(2, 0), "P1");
}

// The table's patient, one who refuses messages, one deleted from the table,
// the temporary "0" and none: the plan rows and the messages as a question per
// patient gave them.
TEST_F(ChargeReportsTest, PlanRowsAndMessagesAsTheModuleAnswers)
{
    now = QDateTime(QDate(2026, 12, 10), QTime(9, 0));
    ASSERT_TRUE(AddListPatients(db)) << db.LastError().toStdString();
    AnswerListPatients();
    int n = 0;
    for (const ListPatientCase &c : ListPatientCases()) {
        ++n;
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO treat_plan (id, patient, doctor, name) VALUES ('T%1', '%2', '', '')")
                                .arg(n)
                                .arg(c.id)));
        // The patient's number becomes the last digit of the day, so 1 to 6 give 11 to 16
        // December, all inside the window. A seventh patient would fall outside it.
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO tp_detail (id, tplan, standard, alias, date) VALUES "
                                           "('I%1', 'T%1', '', '', '2026-12-1%1')")
                                .arg(n)));
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO receipt (id, Client, date) VALUES ('R%1', '%2', '20261207')")
                                .arg(n)
                                .arg(c.id)));
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO detail (id, receipt, name) VALUES ('D%1', 'R%1', 'A')").arg(n)));
    }
    CGridCtrl grid;
    reports.FillPlanReminders(&grid, CChargeReports::kPlanTab, false);
    // Every plan gets a row, also when its patient is not in the table.
    ASSERT_EQ(grid.GetRowCount(), 2 + ListPatientCases().size());
    QStringList ids, expected;
    for (int row = 2; row < grid.GetRowCount(); ++row) {
        ids << grid.GetCellName(row, 0);
        const ListPatientCase &shown = ListPatientCaseOf(ids.last());
        EXPECT_EQ(grid.RowTexts(row).mid(1, 2), (QStringList{shown.number, shown.name})) << shown.id.toStdString();
    }
    ids.sort();
    EXPECT_EQ(ids, ListPatientIds());

    // A message needs a mobile number, and a refusal counts only for a patient still in the table.
    for (const ListPatientCase &c : ListPatientCases())
        if (!c.mobile.isEmpty() && !(c.inTable && c.refusesSms))
            expected << QStringLiteral("%1 %2 您好%1").arg(c.name, c.mobile);
    SMS_TASK task {"id", "回访", "您好<PatName>", "3&A;", "09:00", "", 300, true};
    bus.Send(PM_SMS_RUN_TASK, reinterpret_cast<intptr_t>(&task), 0);
    queued.sort();
    expected.sort();
    EXPECT_EQ(queued, expected);
    // Guards the computed expectation: two empty lists would also compare equal.
    EXPECT_EQ(expected.size(), 2);
    EXPECT_EQ(ListPatientTableAsks(), 0);
}

TEST_F(ChargeReportsTest, MessageTaskGreetsPatientsOfReceiptsWithTheItems)
{
    now = QDateTime(QDate(2026, 12, 10), QTime(9, 0));
    // The task's 3 means receipts dated exactly three days back, 7 December. R6 is only two days
    // old, so its item A must add no message for P1.
    ASSERT_TRUE(db.Exec("INSERT INTO receipt (id, Client, date) VALUES ('R1', 'P1', '20261207'), "
                        "('R2', 'P1', '20261207'), ('R3', 'P2', '20261207'), ('R4', 'P3', '20261207'), "
                        "('R5', 'P4', '20261207'), ('R6', 'P1', '20261208')"));
    ASSERT_TRUE(db.Exec("INSERT INTO detail (id, receipt, name) VALUES ('D1', 'R1', 'A'), ('D2', 'R2', 'B'), "
                        "('D3', 'R3', 'A'), ('D4', 'R4', 'B'), ('D5', 'R5', 'C'), ('D6', 'R6', 'A'), "
                        "('D7', 'R1', 'O''K')"));
    mobiles = {{"P1", "13800000001"}, {"P3", "13800000003"}, {"P4", "13800000004"}};
    names = {{"P1", "王小明"}, {"P3", "李四"}, {"P4", "赵六"}};
    salutations = {{"P1", "王先生"}, {"P3", "李女士"}};
    refusing = {QStringLiteral("P3")};
    struct Case {
        const char *parameter;
        QStringList expected;
    };
    // The parameter is the days, an ampersand, then item names each closed by a semicolon. In
    // "3&A;B" the unclosed B is ignored, so only R1 matches for P1 and one message results instead
    // of two. Missing items or missing days give none. The name O'K checks that a quote in an item
    // still finds its row.
    const Case cases[] = {
        // P1 twice (two receipts), P2 has no mobile, P3 refuses, P4's item is another.
        {"3&A;B;", {"王小明 13800000001 王先生，王小明您好", "王小明 13800000001 王先生，王小明您好"}},
        {"3&", {}},
        {"&A;", {}},
        {"3&A;B", {"王小明 13800000001 王先生，王小明您好"}},
        {"3&O'K;", {"王小明 13800000001 王先生，王小明您好"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.parameter);
        // The list collects across sends, so each case must start from an empty one.
        queued.clear();
        SMS_TASK task {"id", "回访", "<Call>，<PatName>您好", QString::fromUtf8(c.parameter), "09:00", "", 300, true};
        bus.Send(PM_SMS_RUN_TASK, reinterpret_cast<intptr_t>(&task), 0);
        EXPECT_EQ(queued, c.expected);
    }
}

} // namespace
