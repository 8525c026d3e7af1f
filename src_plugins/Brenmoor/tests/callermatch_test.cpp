// An incoming call's caller: the received number normalised, found whole on
// the phone and mobile keys first, then inside stored numbers with
// separators, on the test server.
#include "patienttestbase.h"
#include "worklistqueries.h"

#include "recordsetlease.h"

#include <QStringList>

namespace {

class CallerMatchTest : public PatientTestBase {
protected:
    void SetUp() override
    {
        PatientTestBase::SetUp();
        StartDatabaseModule();
        CreateTables();
        AddPatient(PatientRow(PatientId(1), QStringLiteral("张三"), {}, "0001", {}, "13812345678"));
        AddPatient(PatientRow(PatientId(2), QStringLiteral("李四"), {}, "0002", "010-6552 1234"));
        AddPatient(PatientRow(PatientId(3), QStringLiteral("王五"), {}, "0003", {}, "+86 139 0000 1111"));
        // Holds the first patient's mobile inside a longer number.
        AddPatient(PatientRow(PatientId(4), QStringLiteral("赵六"), {}, "0004", "0513812345678"));
    }

    QStringList Callers(const QString &received)
    {
        CRecordsetLease lease(&CTestBus::BusSend);
        IDbRecordset *rs = lease.Get();
        QStringList numbers;
        if (!rs || WorkListQueries::Callers(rs, received) <= 0)
            return numbers;
        for (; !rs->IsEOF(); rs->MoveNext())
            numbers << QString::fromUtf8(rs->GetField("str1"));
        numbers.sort();
        return numbers;
    }
};

TEST(CallerDigits, SeparatorsAndCountryPrefixesGo)
{
    const struct {
        const char *received;
        const char *digits;
    } cases[] = {
        {"13812345678", "13812345678"},     {"+86 138-1234-5678", "13812345678"},
        {"0086 13812345678", "13812345678"}, {"8613812345678", "13812345678"},
        {"+86 10 6552 1234", "01065521234"}, {"(010) 6552-1234", "01065521234"},
        {"88886666", "88886666"},           {"%", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WorkListQueries::CallerDigits(QString::fromUtf8(c.received)), QString::fromUtf8(c.digits))
            << c.received;
}

TEST_F(CallerMatchTest, WholeNumberOnTheKeysBeforeAnySearchInside)
{
    const struct {
        const char *received;
        QStringList found;
    } cases[] = {
        {"13812345678", {"0001"}},   // whole on the key: the longer number holding it is no caller
        {"+8613812345678", {"0001"}},
        {"0086-138-1234-5678", {"0001"}},
        {"+86 10 65521234", {"0002"}},   // stored with separators
        {"65521234", {"0002"}},
        {"13900001111", {"0003"}},   // stored with its country prefix
        {"0513812345678", {"0004"}},
        {"1381234", {"0001", "0004"}},   // no whole match: inside stored numbers
        {"99999999", {}},
        {"%", {}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Callers(QString::fromUtf8(c.received)), c.found) << c.received;
}

} // namespace
