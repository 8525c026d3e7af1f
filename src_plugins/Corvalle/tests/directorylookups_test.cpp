// The five lookups other modules ask: names, classes, paths, scope tests and
// the cache list itself, over a tree with a deep chain and a parent cycle.
#include "directoryfixture.h"

#include <QThread>

#include <atomic>

namespace {

const int kBranch = (4 << 16) | 2;

class DirectoryLookupTest : public DirectoryTest {
protected:
    void SetUp() override
    {
        DirectoryTest::SetUp();
        Start();
        UpgradeBoth();
        params["LocalDomainName"] = QStringLiteral("总店");
        QStringList values = {
            "('r1','','华东',1,0,'')",
            QStringLiteral("('b1','r1','O''Brien\\\\店',%1,0,'SH')").arg(kBranch),
            "('c1','c2','环一',1,0,'')",
            "('c2','c1','环二',1,0,'')",
        };
        // A chain 40 levels deep: L1 at the top, L40 at the bottom.
        for (int level = 1; level <= 40; ++level)
            values << QStringLiteral("('L%1','%2','N%1',1,0,'')").arg(level).arg(level > 1 ? QStringLiteral("L%1").arg(level - 1) : QString());
        ASSERT_TRUE(db.Exec("insert into domain(id,parent,name,class,attribute,code) values" + values.join(',')));
    }

    static QString Names(int from, int to)
    {
        QString path;
        for (int level = from; level <= to; ++level)
            path += QStringLiteral("N%1/").arg(level);
        return path;
    }
};

} // namespace

TEST_F(DirectoryLookupTest, NamesClassesAndPaths)
{
    struct Case {
        const char *id;
        QString name;
        int32_t packed;
        QString path;
    };
    const QList<Case> cases = {
        {"", "总店", 0, ""},   // this branch, even if a node had an empty id
        {"b1", "O'Brien\\店", kBranch, "华东/O'Brien\\店/"},
        {"1", "本地", 1, "本地/"},
        {"unknown", "", 0, ""},
        {"L1", "N1", 1, Names(1, 1)},
        {"L31", "N31", 1, Names(1, 31)},
        {"L40", "N40", 1, Names(10, 40)},   // the node and its 30 nearest ancestors
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Name(c.id), c.name) << c.id;
        EXPECT_EQ(Class(c.id), c.packed) << c.id;
        EXPECT_EQ(Path(c.id), c.path) << c.id;
    }
    // A cycle of parents ends after 31 names.
    EXPECT_EQ(Path("c1").count('/'), 31);
    // Null arguments are left alone.
    QString untouched = QStringLiteral("x");
    bus.Send(PM_ORG_GET_NAME, 0, reinterpret_cast<intptr_t>(&untouched));
    bus.Send(PM_ORG_GET_PATH, 0, reinterpret_cast<intptr_t>(&untouched));
    EXPECT_EQ(untouched, QStringLiteral("x"));
}

TEST_F(DirectoryLookupTest, WithinAnswersEqualIdsAncestorsAndStopsOnCycles)
{
    struct Case {
        const char *id;
        const char *ancestor;
        int within;
    };
    const Case cases[] = {
        {"b1", "b1", 1},           {"any text", "any text", 1}, {"b1", "r1", 1},  {"L40", "L1", 0},
        {"L40", "L10", 1},         {"b1", "1", 0},              {"r1", "b1", 0},  {"unknown", "r1", 0},
        {"c1", "elsewhere", 0},    {"c1", "c2", 1},             {"b1", "", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Within(c.id, c.ancestor), c.within) << c.id << " in " << c.ancestor;
}

TEST_F(DirectoryLookupTest, ListIsLoadedOnceAndKeepsItsNodes)
{
    // Workers ask at the same moment the cache is still empty.
    std::atomic<int> found{0};
    QList<QThread *> threads;
    for (int i = 0; i < 4; ++i) {
        threads << QThread::create([&] {
            for (int n = 0; n < 50; ++n)
                found += Name("b1") == QStringLiteral("O'Brien\\店") ? 1 : 0;
        });
        threads.last()->start();
    }
    for (QThread *thread : threads) {
        thread->wait();
        delete thread;
    }
    EXPECT_EQ(found, 200);

    DOMAIN_LIST *list = nullptr;
    BusSend<PM_ORG_GET_DOMAINS>(&CTestBus::BusSend, 0, &list);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->size(), 45u);
    const DOMAIN_ITEM *first = list->front();
    // Rows added behind the module's back are not seen: the cache is never reloaded.
    ASSERT_TRUE(db.Exec("insert into domain(id,name,class) values('late','后加',1)"));
    DOMAIN_LIST *again = nullptr;
    BusSend<PM_ORG_GET_DOMAINS>(&CTestBus::BusSend, 0, &again);
    EXPECT_EQ(again, list);
    EXPECT_EQ(again->front(), first);
    EXPECT_EQ(again->size(), 45u);
    EXPECT_EQ(Name("late"), QString());
}
