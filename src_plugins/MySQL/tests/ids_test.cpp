// Row ids and the server address answer.
#include "dbidentity.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

// Draws many ids to check their form and uniqueness, then checks which addresses are answered as
// loopback and which come back unchanged.
TEST(DbIdentity, RowIdsAre32LowerHexDigitsAndDistinct)
{
    static const QRegularExpression form("^[0-9a-f]{32}$");
    QSet<QString> seen;
    seen.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
        const QString id = NewRowId();
        ASSERT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    // The set keeps one copy of equal ids, so a single repeat would leave 99999.
    EXPECT_EQ(seen.size(), 100000);
}

TEST(DbIdentity, OwnAddressIsAnsweredAsLoopback)
{
    EXPECT_EQ(ServerAddressAnswer("127.0.0.1"), "127.0.0.1");
    const QString own = FirstLocalIPv4();
    // A machine may report no IPv4 address; this check is then skipped, not failed.
    if (!own.isEmpty()) {
        EXPECT_EQ(ServerAddressAnswer(own), "127.0.0.1");
    }
    EXPECT_EQ(ServerAddressAnswer("192.0.2.77"), "192.0.2.77");
    EXPECT_EQ(ServerAddressAnswer("dbhost"), "dbhost");
}
