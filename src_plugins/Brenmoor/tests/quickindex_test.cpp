// The id index saved beside pat.dat is read back at a restart instead of a
// pass over every record, so it must come back only whole and only for the
// block it was saved with: any changed or missing byte sends the start back
// to the pass.
#include "quickindex.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray Id(int n)
{
    return QByteArray::number(n, 16).rightJustified(32, '0');
}

TEST(QuickIndexTest, SavedIdsComeBackOnlyWholeAndUnderTheirStamp)
{
    QuickIndex saved;
    for (int n = 0; n < 3000; ++n)
        saved.Set(Id(n), uint32_t(n) * 179);
    saved.Set(Id(5), 999999);   // a record moved to the end of the block
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pat.ids"));
    ASSERT_TRUE(saved.Save(path, "stamp 1"));

    QuickIndex restarted;
    ASSERT_TRUE(restarted.Load(path, "stamp 1"));
    EXPECT_EQ(restarted.Size(), 3000u);
    for (int n = 0; n < 3000; ++n)
        ASSERT_EQ(restarted.Find(Id(n)), n == 5 ? 999999 : int64_t(n) * 179) << n;
    EXPECT_EQ(restarted.Find(QByteArray("0123")), -1);
    restarted.Set(Id(4000), 7);   // a patient added after the restart
    EXPECT_EQ(restarted.Find(Id(4000)), 7);
    EXPECT_EQ(restarted.Find(Id(2999)), 2999 * 179);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    const struct {
        const char *fault;
        qint64 at;        // the byte changed; -1: the file cut short instead
        QByteArray stamp;
    } faults[] = {
        {"another block", 0, "stamp 2"},
        {"an id's letter", whole.indexOf(Id(7)) + 31, "stamp 1"},
        {"a byte of the slots", whole.size() / 4, "stamp 1"},
        {"the last byte", whole.size() - 1, "stamp 1"},
        {"cut short", -1, "stamp 1"},
    };
    for (const auto &f : faults) {
        SCOPED_TRACE(f.fault);
        QByteArray bytes = whole;
        if (f.at < 0)
            bytes.chop(40);
        else if (f.stamp == "stamp 1")
            bytes[f.at] = char(bytes[f.at] ^ 0x21);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        QuickIndex damaged;
        EXPECT_FALSE(damaged.Load(path, f.stamp));
        EXPECT_TRUE(damaged.IsEmpty());
        EXPECT_EQ(damaged.Find(Id(1)), -1);
    }
}

} // namespace
