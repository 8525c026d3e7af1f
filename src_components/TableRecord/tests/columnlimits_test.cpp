// The column lengths kept per table outlive the text that named the table: a
// module's literal goes away when the module is unloaded, and the tables
// asked for later must still be found.
#include "columnlimits.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>
#include <iterator>

namespace {

// Answers the length query with one column of one length, then nothing.
class OneColumnLengths : public IDbRecordset {
public:
    int32_t Query(const char *) override
    {
        m_left = 1;
        return 1;
    }
    bool Execute(const char *) override { return true; }
    const char *GetField(const char *column) override
    {
        m_text = QByteArray(column) == "c" ? QByteArray("name") : QByteArray("20");
        return m_text.constData();
    }
    bool IsEOF() override { return m_left == 0; }
    void MoveNext() override { m_left = 0; }
    void MovePrev() override {}
    void MoveFirst() override {}
    void Release() override {}
    uint32_t GetAffectedRows() override { return 0; }

private:
    int m_left = 0;
    QByteArray m_text;
};

TEST(ColumnLimits, ATableNamedByTextThatGoesAwayIsStillFound)
{
    CColumnLimits::Reset();
    OneColumnLengths recordset;
    QChar named[] = {u'm', u'e', u'm', u'o'};
    EXPECT_EQ(CColumnLimits::MaxLength(&recordset, QString::fromRawData(named, std::size(named)), "name"), 20);
    std::fill(std::begin(named), std::end(named), QChar(u'x'));   // the text that named it is gone
    EXPECT_EQ(CColumnLimits::MaxLength(nullptr, QStringLiteral("MEMO"), QStringLiteral("NAME")), 20);
    CColumnLimits::Reset();
}

} // namespace
