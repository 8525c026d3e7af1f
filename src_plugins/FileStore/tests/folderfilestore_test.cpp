// The folder store: files written whole and never replaced, and keys that
// reach nothing outside the folder.
#include "folderfilestore.h"
#include "storedbytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Each test gets its own temporary directory. The store is a subfolder of it, which leaves room to
// place files beside the store, and it does not exist until something makes it.
class FolderFileStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Folder() const { return dir.filePath(QStringLiteral("store")); }
};

TEST_F(FolderFileStoreTest, StoresFetchesAndDeletes)
{
    const CFolderFileStore store(Folder());
    // The length is given because the bytes are binary: 2 escaped ones plus the 10 characters of "
    // a picture".
    const QByteArray bytes("\xff\xd8 a picture", 12);
    // A fixed day makes the folder part of the key predictable; March and 7 also show the padding
    // to "03" and "07".
    const QString key = store.Store(bytes.constData(), bytes.size(), QStringLiteral("jpg"), QDate(2024, 3, 7));
    // Four backslashes in the source are two in the pattern, which match one in the key.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^2024\\\\03\\\\07\\\\[0-9a-f]{32}\\.jpg$")).match(key).hasMatch())
        << key.toStdString();

    const QString path = store.Fetch(key);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(QFileInfo(path).isAbsolute());
    EXPECT_EQ(StoredBytes(path), bytes);
    EXPECT_FALSE(QFileInfo(path).permissions() & QFileDevice::WriteOwner);
    // The same key written with slashes has to reach the same file.
    EXPECT_EQ(store.Fetch(QString(key).replace(QLatin1Char('\\'), QLatin1Char('/'))), path);
    // Nothing but the file is left in its folder (no temporary copy).
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    EXPECT_TRUE(store.Delete(key));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(store.Fetch(key).isEmpty());
    // Nothing resolves any more, so a second delete reports false.
    EXPECT_FALSE(store.Delete(key));
}

// The number t * 1000 + i is unique while i stays below 1000, so a mixed-up or cut file shows in
// its bytes. Thread 3 at i = 7 stores "3007" 5007 times, 20028 bytes.
TEST_F(FolderFileStoreTest, ParallelStoresGiveDistinctWholeFiles)
{
    const CFolderFileStore store(Folder());
    constexpr int kThreads = 8;
    constexpr int kPerThread = 50;
    // Sized before the threads start: each one appends only to its own inner vector, so no lock is
    // needed.
    std::vector<std::vector<std::pair<QString, QByteArray>>> stored(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&store, &stored, t] {
            for (int i = 0; i < kPerThread; ++i) {
                const QByteArray bytes = QByteArray::number(t * 1000 + i).repeated(5000 + i);
                stored[t].emplace_back(store.Store(bytes.constData(), bytes.size(), QStringLiteral("png")), bytes);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    // A key handed out twice would collapse in the set and leave fewer than 8 * 50 = 400.
    QSet<QString> keys;
    for (const auto &perThread : stored) {
        for (const auto &[key, bytes] : perThread) {
            ASSERT_FALSE(key.isEmpty());
            keys.insert(key);
            EXPECT_EQ(StoredBytes(store.Fetch(key)), bytes) << key.toStdString();
        }
    }
    EXPECT_EQ(keys.size(), kThreads * kPerThread);
}

// Keys come from database rows and other workstations: none may fetch or
// delete a file outside the folder, nor one named by its path.
TEST_F(FolderFileStoreTest, KeysOutsideTheFolderAreRefused)
{
    const CFolderFileStore store(Folder());
    const QByteArray bytes("stored");
    // Storing first also creates the folder, which the links below need.
    const QString key = store.Store(bytes.constData(), bytes.size(), QStringLiteral("jpg"));
    const QString fetched = store.Fetch(key);
    ASSERT_FALSE(fetched.isEmpty());

    // A file beside the folder, and a link inside the folder that points at it.
    const QString outside = dir.filePath(QStringLiteral("secret.jpg"));
    QFile secret(outside);
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    // "up" leads to the store's parent, so "up\secret.jpg" is well formed and only the check of
    // the real path can refuse it.
    ASSERT_TRUE(QFile::link(dir.path(), Folder() + QStringLiteral("/up")));
    ASSERT_TRUE(QFile::link(outside, Folder() + QStringLiteral("/direct.jpg")));

    // The last three keys pass IsWellFormedKey and fail in Resolve, by where they lead or by
    // naming a folder; the others fail on their text. "climbing back" would go down two levels and
    // up three, ending at secret.jpg beside the store.
    const struct {
        const char *name;
        QString key;
    } cases[] = {
        {"parent", QStringLiteral("..\\secret.jpg")},
        {"absolute", QStringLiteral("/etc/passwd")},
        {"climbing back", QStringLiteral("2024\\01\\..\\..\\..\\secret.jpg")},
        {"empty", QString()},
        {"empty part", QStringLiteral("2024\\\\x.jpg")},
        {"dot part", QStringLiteral("./x.jpg")},
        {"other characters", QStringLiteral("2024\\a b.jpg")},
        {"fetched path", fetched},
        {"folder link", QStringLiteral("up\\secret.jpg")},
        {"file link", QStringLiteral("direct.jpg")},
        {"the folder's day folder", key.section(QLatin1Char('\\'), 0, 2)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(store.Fetch(c.key).isEmpty());
        EXPECT_FALSE(store.Delete(c.key));
    }
    // Both files must outlive the refused deletes, the stored one included, as its absolute path
    // was among the keys.
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo::exists(fetched));
    // An extension is held to letters and digits, so it cannot carry a path into the new name.
    EXPECT_TRUE(store.Store(bytes.constData(), bytes.size(), QStringLiteral("../x")).isEmpty());
}

TEST_F(FolderFileStoreTest, UnwritableFolderGivesNoKey)
{
    // Permissions do not stop root; /proc/1 is read-only for everyone.
    QString folder = Folder();
    if (geteuid() == 0) {
        folder = QStringLiteral("/proc/1");
    } else {
        // The folder exists but lacks write permission, so Store already fails at making the day
        // folder.
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    const CFolderFileStore store(folder);
    const QByteArray bytes("x");
    EXPECT_TRUE(store.Store(bytes.constData(), bytes.size(), QStringLiteral("jpg")).isEmpty());
    // Gives the owner write permission back before the temporary directory is cleared. Under root
    // this folder was never made, and the call changes nothing.
    QFile::setPermissions(Folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
