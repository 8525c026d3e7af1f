// The staff questions every module asks: names and details by id, the staff
// lists by category mask, branch, domain and right, the scope of statistics,
// who may change a record, the reload on another workstation's notice, and
// the registrations and menu button.
#include "stafffixture.h"
#include "tablerecord.h"
#include "workername.h"

namespace {

QString Text(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST_F(StaffTest, LookupsAnswerFromTheCacheByExactId)
{
    StartWithStaff();
    const struct {
        const char *id;
        const char *name;
        int32_t sort;
        const char *branch;
        const char *section;
        const char *phone;
        const char *mobile;
    } cases[] = {
        {"d1", "张三", 0x401, "修复科", "", "p-d1", "m-d1"},
        {"d2", "王五", 129, "", "B1;", "", ""},   // has left: still named
        {"c1", "赵六", 0x410, "", "X;B2;", "", ""},
        {"D1", "", 0, "", "", "", ""},
        {"", "", 0, "", "", "", ""},
    };
    for (const auto &c : cases) {
        const auto id = reinterpret_cast<intptr_t>(c.id);
        QString name = "x", branch = "x", section = "x", phones[2] = {"x", "x"};
        int32_t sort = 77;
        bus.Send(PM_STAFF_GET_NAME, id, reinterpret_cast<intptr_t>(&name));
        bus.Send(PM_STAFF_GET_SORT, id, reinterpret_cast<intptr_t>(&sort));
        bus.Send(PM_STAFF_GET_BRANCH, id, reinterpret_cast<intptr_t>(&branch));
        bus.Send(PM_STAFF_GET_SECTION, id, reinterpret_cast<intptr_t>(&section));
        bus.Send(PM_STAFF_GET_PHONES, id, reinterpret_cast<intptr_t>(phones));
        EXPECT_EQ(name, Text(c.name)) << c.id;
        EXPECT_EQ(sort, c.sort) << c.id;
        EXPECT_EQ(branch, Text(c.branch)) << c.id;
        EXPECT_EQ(section, Text(c.section)) << c.id;
        EXPECT_EQ(phones[0], Text(c.phone)) << c.id;
        EXPECT_EQ(phones[1], Text(c.mobile)) << c.id;
        EXPECT_EQ(GetWorkerName(&CTestBus::BusSend, c.id), Text(c.name)) << c.id;
    }

    // A null id or out pointer leaves everything as it was.
    QString untouched = "x";
    bus.Send(PM_STAFF_GET_NAME, 0, reinterpret_cast<intptr_t>(&untouched));
    bus.Send(PM_STAFF_GET_NAME, reinterpret_cast<intptr_t>("d1"), 0);
    EXPECT_EQ(untouched, "x");
    EXPECT_EQ(GetWorkerName(&CTestBus::BusSend, static_cast<const char *>(nullptr)), QString());

    // The user's own details, emptied before login.
    for (const QString &user : {QStringLiteral("me"), QString()}) {
        userId = user;
        QString name = "x", section = "x";
        bus.Send(PM_STAFF_GET_USER_NAME, 0, reinterpret_cast<intptr_t>(&name));
        bus.Send(PM_STAFF_GET_USER_SECTION, 0, reinterpret_cast<intptr_t>(&section));
        EXPECT_EQ(name, user.isEmpty() ? "" : "钱七");
        EXPECT_EQ(section, user.isEmpty() ? "" : "B1;");
    }
}

TEST_F(StaffTest, ActiveListsFollowTheMaskWithTheUserFirst)
{
    StartWithStaff();
    const struct {
        const char *user;
        int mask;
        const char *expected;
    } cases[] = {
        {"me", 0, "me,d1,n1,c1"},
        {"me", WORKER_SORT_DOCTOR, "me,d1"},
        {"me", WORKER_SORT_FULL_TIME, "d1,c1"},
        {"me", WORKER_SORT_NURSE | WORKER_SORT_CASHIER, "n1,c1"},
        {"me", WORKER_SORT_QUICK_CHARGE | WORKER_SORT_DOCTOR, "me,d1,快速收费"},
        {"me", WORKER_SORT_QUICK_CHARGE, "快速收费"},
        {"d2", WORKER_SORT_DOCTOR, "d1,me"},   // a user who has left is not listed
        {"", WORKER_SORT_COUNSELLOR, ""},
    };
    for (const auto &c : cases) {
        userId = Text(c.user);
        WORKER_LIST list;
        bus.Send(PM_STAFF_LIST_ACTIVE, c.mask, reinterpret_cast<intptr_t>(&list));
        EXPECT_EQ(Ids(list), Text(c.expected)) << c.user << " " << c.mask;
    }
    WORKER_LIST list{{"keep", "留"}};
    bus.Send(PM_STAFF_LIST_ACTIVE, WORKER_SORT_CASHIER, reinterpret_cast<intptr_t>(&list));
    EXPECT_EQ(Ids(list), "keep,c1");
    EXPECT_EQ(list.back().name, "赵六");
    bus.Send(PM_STAFF_LIST_ACTIVE, 0, 0);
}

TEST_F(StaffTest, ActiveListsKeepToTheBranchOrTheUsersDomain)
{
    StartWithStaff();
    const struct {
        int32_t headOffice;
        QSet<int> rights;
        const char *chainMode;
        const char *expected;
    } cases[] = {
        {0, {}, "1", "me,d1,n1"},       // chain branch B1: no branch given or B1
        {0, {}, "0", "me,d1,n1,c1"},
        {0, {1862}, "1", "me,d1,n1"},   // the domain right counts at the head office only
        {1, {}, "1", "me,d1,n1,c1"},    // the head office has no branch of its own
        {1, {1862}, "1", "me,n1"},      // the same branch list as the user's
    };
    settings[QStringLiteral("LocalDomainID")] = QStringLiteral("B1");
    for (const auto &c : cases) {
        headOffice = c.headOffice;
        heldRights = c.rights;
        settings[QStringLiteral("IsChainMode")] = Text(c.chainMode);
        WORKER_LIST list;
        bus.Send(PM_STAFF_LIST_ACTIVE, 0, reinterpret_cast<intptr_t>(&list));
        EXPECT_EQ(Ids(list), Text(c.expected)) << c.headOffice << " " << c.chainMode;
    }
}

TEST_F(StaffTest, EntryListsHoldOnlyTheUserUnderRight1871)
{
    StartWithStaff();
    const struct {
        QSet<int> rights;
        int mask;
        const char *expected;
    } cases[] = {
        {{1871}, WORKER_SORT_DOCTOR, "me"},
        {{1871}, WORKER_SORT_NURSE, ""},
        {{1871}, 0, ""},
        {{}, WORKER_SORT_DOCTOR, "me,d1"},
    };
    for (const auto &c : cases) {
        heldRights = c.rights;
        WORKER_LIST list;
        bus.Send(PM_STAFF_LIST_FOR_ENTRY, c.mask, reinterpret_cast<intptr_t>(&list));
        EXPECT_EQ(Ids(list), Text(c.expected)) << c.mask;
    }
}

TEST_F(StaffTest, DomainListsAddEachActiveWorkerOfABranchWithinOnce)
{
    StartWithStaff();
    const struct {
        const char *domain;
        int mask;
        const char *expected;
    } cases[] = {
        {"R", 0, "n1,c1,me"},   // c1 by his second branch; d1 has none
        {"R", WORKER_SORT_CASHIER, "c1"},
        {"B1", 0, "n1,me"},
        {"Z", 0, ""},
    };
    for (const auto &c : cases) {
        STAFF_DOMAIN_QUERY query{c.domain, c.mask};
        WORKER_LIST list;
        bus.Send(PM_STAFF_LIST_BY_DOMAIN, reinterpret_cast<intptr_t>(&query), reinterpret_cast<intptr_t>(&list));
        bus.Send(PM_STAFF_LIST_BY_DOMAIN, reinterpret_cast<intptr_t>(&query), reinterpret_cast<intptr_t>(&list));
        EXPECT_EQ(Ids(list), Text(c.expected)) << c.domain;
    }
}

TEST_F(StaffTest, RightListsHoldTheActiveCachedHoldersOfTheRight)
{
    StartWithStaff();
    ASSERT_TRUE(db->Exec("CREATE TABLE _SAFE_AUTHORITY(id_role char(32), id_module int)"));
    ASSERT_TRUE(db->Exec("CREATE TABLE _safe_subjectto(id_user char(32), id_role char(32))"));
    ASSERT_TRUE(db->Exec("INSERT INTO _SAFE_AUTHORITY VALUES('r1',700),('r2',700),('r2',701)"));
    ASSERT_TRUE(db->Exec("INSERT INTO _safe_subjectto VALUES('d1','r1'),('d2','r1'),('c1','r2'),('ghost','r2'),"
                         "('c1','r1'),('me','r3')"));
    const struct {
        int right;
        QStringList expected;
    } cases[] = {{700, {"c1", "d1"}}, {701, {"c1"}}, {999, {}}};
    for (const auto &c : cases) {
        WORKER_LIST list;
        bus.Send(PM_STAFF_LIST_WITH_RIGHT, c.right, reinterpret_cast<intptr_t>(&list));
        QStringList ids = Ids(list).split(',', Qt::SkipEmptyParts);
        ids.sort();
        EXPECT_EQ(ids, c.expected) << c.right;
    }
}

TEST_F(StaffTest, StatisticsScopeFollowsTheRightsAndTheOffice)
{
    StartWithStaff();
    const struct {
        int32_t headOffice;
        QSet<int> rights;
        const char *user;
        const char *column;
        const char *expected;
    } cases[] = {
        {0, {}, "me", "doctor", "1=1"},
        {0, {1863}, "me", "doctor", "doctor='me'"},
        {0, {1863}, "x'y", "doctor", "doctor='x\\'y'"},
        {0, {1863}, "me", "a.Server", "a.Server='me'"},
        {1, {1863}, "me", "doctor", "1=1"},
        {1, {1862}, "me", "doctor", "section='B1;'"},
        // joined tables both have a section: the column's table decides
        {1, {1862}, "me", "a.Server", "a.section='B1;'"},
    };
    for (const auto &c : cases) {
        headOffice = c.headOffice;
        heldRights = c.rights;
        userId = Text(c.user);
        QString condition;
        bus.Send(PM_STAFF_GET_SCOPE_CONDITION, reinterpret_cast<intptr_t>(c.column),
                 reinterpret_cast<intptr_t>(&condition));
        EXPECT_EQ(condition, Text(c.expected)) << c.user << " " << c.column;
    }

    userId = "me";
    const struct {
        QSet<int> rights;
        const char *branch;
        int32_t expected;
    } branches[] = {{{}, "B2", 1}, {{1882}, "B1", 1}, {{1882}, "B2", 0}};
    for (const auto &c : branches) {
        heldRights = c.rights;
        int32_t allowed = 7;
        bus.Send(PM_STAFF_SECTION_ALLOWED, reinterpret_cast<intptr_t>(c.branch), reinterpret_cast<intptr_t>(&allowed));
        EXPECT_EQ(allowed, c.expected) << c.branch;
    }
}

TEST_F(StaffTest, ChangesAreLimitedToOwnRecordsAndToday)
{
    StartWithStaff();
    const int kModify = PM_STAFF_CAN_MODIFY, kDelete = PM_STAFF_CAN_DELETE;
    const struct {
        int message;
        QSet<int> rights;
        const char *owner;
        const char *date;
        int32_t expected;
    } cases[] = {
        {kModify, {}, "other", "20200101", 1},
        {kModify, {1867}, "other", "20240305", 0},
        {kModify, {1867}, "me", "20200101", 1},
        {kModify, {1869}, "other", "20200101", 1},
        {kModify, {1890}, "other", "20240305", 1},
        {kModify, {1890}, "other", "20240305A", 1},
        {kModify, {1890}, "other", "20240304", 0},
        {kModify, {1890}, "other", "2024-03-05 09:30:00", 1},
        {kModify, {1890}, "other", "2024-03-04 23:59:59", 0},
        {kModify, {1890}, "other", "2024030", 0},
        {kModify, {1867, 1890}, "other", "20240305", 0},
        {kDelete, {1869}, "other", "20240305", 0},
        {kDelete, {1867}, "other", "20240305", 1},
        {kDelete, {1869, 1890}, "me", "20240304", 0},
        {kDelete, {1869, 1890}, "me", "20240305", 1},
    };
    for (const auto &c : cases) {
        heldRights = c.rights;
        RECORD_STAMP stamp{c.owner, c.date};
        int32_t allowed = 7;
        bus.Send(c.message, reinterpret_cast<intptr_t>(&stamp), reinterpret_cast<intptr_t>(&allowed));
        EXPECT_EQ(allowed, c.expected) << c.message << " " << c.owner << " " << c.date;
    }
}

// Another workstation changed the staff: names and states are read again,
// new workers come last, and nobody disappears.
TEST_F(StaffTest, NoticeFromAnotherWorkstationReloadsTheCache)
{
    StartWithStaff();
    ASSERT_TRUE(db->Exec("DELETE FROM worker WHERE id='d1'"));
    ASSERT_TRUE(db->Exec("UPDATE worker SET name='李思' WHERE id='n1'"));
    ASSERT_TRUE(db->Exec("UPDATE worker SET bActive=0 WHERE id='c1'"));
    ASSERT_TRUE(db->Exec("INSERT INTO worker(id,name,sort,sequence) VALUES('x1','孙八',1,0)"));

    const auto activeIds = [this] {
        WORKER_LIST list;
        bus.Send(PM_STAFF_LIST_ACTIVE, 0, reinterpret_cast<intptr_t>(&list));
        return Ids(list);
    };
    NotifyStaffChanged(1);   // the local echo: the sender has reloaded already
    NET_RECORD other{NET_PATIENT_CHANGED, nullptr, 0};
    bus.Send(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&other), 0);
    EXPECT_EQ(GetWorkerName(&CTestBus::BusSend, "n1"), "李四");
    EXPECT_EQ(activeIds(), "me,d1,n1,c1");

    NotifyStaffChanged(0);
    EXPECT_EQ(GetWorkerName(&CTestBus::BusSend, "n1"), "李思");
    EXPECT_EQ(GetWorkerName(&CTestBus::BusSend, "d1"), "张三");
    EXPECT_EQ(GetWorkerName(&CTestBus::BusSend, "x1"), "孙八");
    EXPECT_EQ(activeIds(), "me,d1,n1,x1");
}

TEST_F(StaffTest, StartUpRegistersAndLoginOffersTheButtonByRights)
{
    Start();
    EXPECT_EQ(rights, (QStringList{
        "605 员工管理 6 管理功能", "1862 查看员工工作范围限本人所在域 18 权限范围", "1882 统计范围限本人所在门店 18 权限范围",
        "1871 新增员工工作范围限本人 18 权限范围", "1867 修改员工工作范围限本人 18 权限范围",
        "1869 删除员工工作范围限本人 18 权限范围", "1890 修改、删除时间范围限当天 18 权限范围",
        "1863 统计范围限本人 18 权限范围", "1880 统计时间范围限当天 18 权限范围"}));
    EXPECT_EQ(termClasses, QStringList{"45 科室"});
    ASSERT_EQ(tables.size(), 2u);   // the term dictionary's and ours
    const TABLE_DESC &worker = *tables[1];   // the term dictionary starts first
    EXPECT_EQ(worker.record->GetTableName(), QStringLiteral("worker"));
    EXPECT_EQ(worker.version, 15);
    EXPECT_STREQ(worker.caption, "员工信息");
    EXPECT_EQ(worker.flags, 338);

    const struct {
        QSet<int> rights;
        bool button;
    } cases[] = {{{}, true}, {{1}, false}, {{1, 605}, true}};
    for (const auto &c : cases) {
        heldRights = c.rights;
        buttons.clear();
        bus.Send(PM_USER_LOGIN);
        EXPECT_EQ(buttons, c.button ? QStringList{"员工管理 员工管理 3 1 1"} : QStringList{});
    }

    heldRights = {};
    bus.Send(PM_HOST_COMMAND, 1, 0);
    EXPECT_TRUE(capture.Boxes().isEmpty());
    bus.Send(PM_HOST_COMMAND, 1, reinterpret_cast<intptr_t>(module));
    ASSERT_EQ(capture.Boxes().size(), 1);
    EXPECT_EQ(capture.Boxes()[0].text, "对不起，您无此权限!");
    EXPECT_EQ(capture.Boxes()[0].caption, "权限检查");
}

// On a new database the first staff member appears only at the first login.
TEST_F(StaffTest, LoginOfAWorkerAddedSinceTheStartReadsTheStaffAgain)
{
    StartWithStaff();
    ASSERT_TRUE(db->Exec("INSERT INTO worker(id,name,sequence) VALUES('admin','管理员',9)"));
    userId = "admin";
    EXPECT_EQ(GetWorkerName(&CTestBus::BusSend, "admin"), "");
    bus.Send(PM_USER_LOGIN);
    EXPECT_EQ(GetWorkerName(&CTestBus::BusSend, "admin"), "管理员");
}
