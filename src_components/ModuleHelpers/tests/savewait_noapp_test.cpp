// A save run by a program without an application (a tool, a test without
// widgets): no event is delivered there, so a wait in a loop of its own
// would never end. The save runs in place and its failure is told.
#include "savewait.h"
#include "systemtexts.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

void GoneDbSend(int id, intptr_t, intptr_t b)
{
    if (id == PM_DB_GET_RECORDSET && b)
        *reinterpret_cast<IDbRecordset **>(b) = nullptr;
}

TEST(SaveWaitWithoutApplication, RunsTheSaveInPlace)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    const struct {
        const char *name;
        bool saves;
        PFN_BUS_SEND busSend;
        const char *told;
    } cases[] = {
        {"stored", true, nullptr, ""},
        {"refused, server answers", false, nullptr, SystemText::kOperationFailed},
        {"server gone", false, &GoneDbSend, SystemText::kDatabaseBusy},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CSaveWait wait(nullptr, c.busSend);
        int runs = 0;
        EXPECT_EQ(wait.Run([&] {
            ++runs;
            return c.saves;
        }),
                  c.saves);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(wait.FailureText(), QString::fromUtf8(c.told));
    }
}

} // namespace
