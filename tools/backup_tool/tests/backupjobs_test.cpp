// The backup jobs on the test server: a dump into a compound file and back,
// with the live database untouched by every failure; the image archive with
// the real 7z.
#include "backupfile.h"
#include "compoundfile.h"
#include "backuptexts.h"
#include "databasebackup.h"
#include "databaserestore.h"
#include "dumpmanifest.h"
#include "dumpscreen.h"
#include "imagearchive.h"
#include "sqlclient.h"
#include "sqlquote.h"
#include "zstream.h"

#include "daysales.h"
#include "keptrows.h"
#include "keptsummary.h"
#include "killeddesk.h"
#include "recordsetlease.h"
#include "restoreaside.h"
#include "testbus.h"
#include "testdatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <mysql.h>

#include <atomic>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The clock handed to the restore jobs. Being fixed, it makes the dated names predictable:
// 2024-03-05 10:20:30 becomes the suffix 20240305102030 of the safety copy, of the kept database
// and of the image folder set aside.
const QDateTime kJobsRestoreTime(QDate(2024, 3, 5), QTime(10, 20, 30));

// A missing file and an empty one both read as no bytes. The tests compare the result with texts
// that are not empty, so a lost file fails them.
QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file is closed by its destructor before the caller goes on, so the bytes can be opened by
// another reader straight away.
bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A backup file written by hand: the dump as given and its manifest.
bool WriteBackupFile(const QString &path, const QString &member, const QByteArray &dump, const QByteArray &manifest)
{
    // The manifest is stored as the caller gives it and is not derived from the dump. That lets a
    // test write a file whose manifest promises 1500 rows while its dump holds 699.
    CZStream compressor(CZStream::Mode::Compress);
    QByteArray body, tail;
    CBackupFile file;
    // The order of this chain matters: the data stream is opened before bytes are written and
    // closed before the manifest is added, and Commit comes last. The compressor's tail has to
    // follow its body, or the stream would not expand again. The first step that fails stops the
    // rest and gives false.
    return file.Create(path) && file.BeginData(member) && compressor.Feed(dump.constData(), dump.size(), body)
           && compressor.Finish(tail) && file.WriteData(body.constData(), body.size())
           && file.WriteData(tail.constData(), tail.size()) && file.EndData() && file.AddManifest(manifest)
           && file.Commit();
}

// Gives each test a database of three tables with known contents: 1500 rows in patient, 2 in
// charge and none in empty_one. These counts return in the manifests written by hand. The jobs
// under test open connections of their own, while m_db is the tests' separate view of the server,
// by which they prepare states and check results.
class BackupJobs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_db.IsReady()) << m_db.LastError().toStdString();
        ASSERT_TRUE(m_dir.isValid());
        // A copy of this program, started by a test to be killed in the middle of a job, works on
        // the tables the first process made. It must not create them again, and TearDown likewise
        // leaves the dropping to the first process.
        if (CKilledDesk::IsCopy())
            return;
        ASSERT_TRUE(m_db.Exec("CREATE TABLE patient (id INT PRIMARY KEY, name VARCHAR(40), note TEXT) ENGINE=InnoDB"));
        ASSERT_TRUE(m_db.Exec("CREATE TABLE charge (id INT PRIMARY KEY, amount DECIMAL(12,2)) ENGINE=InnoDB"));
        ASSERT_TRUE(m_db.Exec("CREATE TABLE empty_one (id INT PRIMARY KEY) ENGINE=InnoDB"));
        // Each row carries what a dump has to quote with care: letters outside ASCII, an
        // apostrophe, a line break and a semicolon. Row 7, for example, is named "王晓梅's 7".
        ASSERT_TRUE(m_db.Exec("INSERT INTO patient SELECT seq, CONCAT('王晓梅''s ', seq), 'a\\nb;c' "
                              "FROM seq_1_to_1500"));
        ASSERT_TRUE(m_db.Exec("INSERT INTO charge VALUES (1, 12345.67), (2, 0.10)"));
    }

    void TearDown() override
    {
        // The scratch, safety, kept, copy and other databases of these tests are all named with
        // this database's name and an underscore in front, so one call removes whatever a test
        // left.
        if (!CKilledDesk::IsCopy())
            m_db.DropDatabasesStartingWith(m_db.Name() + u'_');
    }

    // Reaches the test server by its socket as the administrating account. Tests that need a
    // refused login change the copy they are given.
    BackupConnection Connection(const QString &database) const
    {
        BackupConnection connection;
        connection.socket = CTestDatabase::FixtureSocket();
        connection.user = CTestDatabase::AdminUser();
        connection.database = database;
        return connection;
    }

    BackupJobResult Backup(const QString &target)
    {
        return CDatabaseBackup(Connection(m_db.Name()), {}).Run(target);
    }

    // An empty database name stands for the fixture's own. The third argument, the question about
    // other connections, is left empty here, so these restores go ahead although m_db is connected
    // all the time; OtherConnectionsAreAskedAboutAndNoKeepsTheDatabase passes one.
    BackupJobResult Restore(const QString &source, const QString &database = {})
    {
        return CDatabaseRestore(Connection(database.isEmpty() ? m_db.Name() : database), {}, {},
                                [] { return kJobsRestoreTime; })
            .Run(source);
    }

    QString Path(const QString &name) const { return m_dir.filePath(name); }
    bool DatabaseExists(const QString &name)
    {
        return !m_db.Value(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME='%1'")
                               .arg(name))
                    .isEmpty();
    }
    // Three names a restore may leave or use: the safety copy receives the tables that were live
    // before the switch, the scratch database receives the load, and the kept one receives
    // restored tables after a roll-back or rows found in an earlier scratch database.
    QString SafetyName() const { return m_db.Name() + QStringLiteral("_backup_20240305102030"); }
    QString Scratch() const { return m_db.Name() + QStringLiteral("_restore"); }
    QString Kept() const { return m_db.Name() + QStringLiteral("_kept_20240305102030"); }
    // This database's loading accounts: other tests restore beside it on the same server.
    QString LoadAccounts()
    {
        // The Db column of mysql.db holds a pattern in which a bare underscore matches any
        // character, so a right on exactly one database is stored with the underscores escaped.
        // For a scratch database sorvandt_jobs_restore the text looked for is
        // sorvandt\_jobs\_restore.
        QString pattern = Scratch();
        pattern.replace(u'_', QStringLiteral("\\_"));
        return m_db.Value(QStringLiteral("SELECT COUNT(DISTINCT User) FROM mysql.db WHERE User LIKE 'sorvandt\\_load\\_%' "
                                         "AND Db = %1")
                              .arg(SqlQuote(pattern)));
    }
    // The tests take this list before and after a job and compare the two; a table added, lost or
    // changed makes them differ.
    QStringList Fingerprint(const QString &database) { return m_db.TableChecksums(database); }
    // Sales of 40 days and their summary kept by a desk's database module on the bus.
    void KeepDaySales(CTestBus &bus)
    {
        // The rows have to exist before the summary is installed, because they are what it starts
        // from. Rows are spread by seq % 40 over 2026-01-01 to 2026-02-09, 50 to a day, with
        // amounts from 0.5 to 8.5. A failed ASSERT leaves only this function, which is why callers
        // wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(m_db.Exec(DaySales::kCreateSale));
        ASSERT_TRUE(m_db.Exec("INSERT INTO sale SELECT seq, DATE_FORMAT('2026-01-01' + INTERVAL seq % 40 DAY, "
                              "'%Y-%m-%d'), seq % 9 + 0.5 FROM seq_1_to_2000"));
        ASSERT_TRUE(m_db.UseForDatabaseModule());
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
        bus.RunHostInit();
        // The lease lasts to the end of this function, so the desk's recordset is given back
        // before the caller starts a backup or a restore.
        CRecordsetLease desk(&CTestBus::BusSend);
        ASSERT_TRUE(desk && DaySales::Summary().Install(desk.Get()));
    }

    CTestDatabase m_db{CKilledDesk::Database(QStringLiteral("sorvandt_jobs")), CKilledDesk::IsCopy()};
    QTemporaryDir m_dir;
};

TEST_F(BackupJobs, BackupIsACompoundFileWithTheDumpAndItsRowCounts)
{
    const QString target = Path("day.dzp");
    const BackupJobResult result = Backup(target);
    ASSERT_TRUE(result.ok) << result.detail.toStdString();
    EXPECT_EQ(result.message, QString::fromUtf8(BackupTexts::kBackupDone));
    // The work file beside the target has to be gone once the backup succeeded, and the finished
    // file must be closed to the group and to others, since it holds the patients' data.
    EXPECT_FALSE(QFile::exists(target + ".tmp"));
    EXPECT_EQ(QFile::permissions(target) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    CBackupFile file;
    ASSERT_EQ(file.Open(target), CBackupFile::OpenResult::Ok);
    EXPECT_EQ(file.DumpName(), "sorvandt_jobs.sql");
    CDumpManifest::Tables tables;
    ASSERT_TRUE(CDumpManifest::Parse(file.Manifest(), tables));
    // The empty table is listed with 0 rather than left out, so a restore can tell an empty table
    // from a missing one.
    EXPECT_EQ(tables, (CDumpManifest::Tables{{"charge", 2}, {"empty_one", 0}, {"patient", 1500}}));
}

TEST_F(BackupJobs, LengthStreamHoldsTheDataStreamsByteCount)
{
    // CBackupFile stores the bytes as they are given; compressing is the caller's work. Plain
    // letters are therefore enough here, though they are no zlib stream.
    const QByteArray data(1234, 'x');
    CBackupFile writer;
    ASSERT_TRUE(writer.Create(Path("l.dzp")) && writer.BeginData("l.sql") && writer.WriteData(data.constData(), 1234)
                && writer.EndData() && writer.AddManifest("t\t1\n") && writer.Commit());

    // The "Length" stream as stored: "1234", NUL and 27 more bytes.
    CompoundFile::Ptr<GsfInput> input(gsf_input_stdio_new(QFile::encodeName(Path("l.dzp")).constData(), nullptr));
    // The file is opened with libgsf itself and not with CBackupFile, so the stored layout is
    // checked apart from the reader that goes with the writer.
    ASSERT_TRUE(input);
    CompoundFile::Ptr<GsfInfile> root(gsf_infile_msole_new(input.get(), nullptr));
    ASSERT_TRUE(root);
    CompoundFile::Ptr<GsfInput> member(gsf_infile_child_by_name(root.get(), "l.sql"));
    ASSERT_TRUE(member && GSF_IS_INFILE(member.get()));
    CompoundFile::Ptr<GsfInput> length(gsf_infile_child_by_name(GSF_INFILE(member.get()), "Length"));
    ASSERT_TRUE(length);
    // The limit of 256 leaves room for a stream longer than expected, which the size check would
    // then show.
    const QByteArray text = CompoundFile::ReadSmall(length.get(), 256);
    ASSERT_EQ(text.size(), 32);
    EXPECT_EQ(text.left(5), QByteArray("1234\0", 5));

    CBackupFile reader;
    ASSERT_EQ(reader.Open(Path("l.dzp")), CBackupFile::OpenResult::Ok);
    EXPECT_EQ(reader.DataLength(), 1234);
    // The buffer is larger than the data, so the first read comes back short with 1234 bytes and
    // the next gives 0, the sign of the end.
    QByteArray back(2000, '\0');
    EXPECT_EQ(reader.ReadData(back.data(), back.size()), 1234);
    EXPECT_EQ(back.left(1234), data);
    EXPECT_EQ(reader.ReadData(back.data(), back.size()), 0);
}

TEST_F(BackupJobs, FailedDumpKeepsTheLastGoodBackup)
{
    const QString target = Path("good.dzp");
    // The old target need not be a real backup: the test only asks whether its bytes are still
    // there after the failure.
    ASSERT_TRUE(WriteBytes(target, "the good backup of yesterday"));
    BackupConnection wrong = Connection(m_db.Name());
    wrong.socket.clear();
    wrong.host = QStringLiteral("127.0.0.1");
    wrong.port = CTestDatabase::FixturePort();
    wrong.user = QStringLiteral("sorvandt_nobody");
    wrong.password = QStringLiteral("wrong \"#' password");
    const BackupJobResult result = CDatabaseBackup(wrong, {}).Run(target);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, QString::fromUtf8(BackupTexts::kBackupFailed));
    EXPECT_EQ(FileBytes(target), "the good backup of yesterday");
    EXPECT_FALSE(QFile::exists(target + ".tmp"));
}

TEST_F(BackupJobs, RestoreBringsBackTheBackedUpTablesAndKeepsTheOldOnes)
{
    const QString source = Path("before.dzp");
    ASSERT_TRUE(Backup(source).ok);
    // Two states are recorded: the one in the backup, and below it the one just before the
    // restore. Afterwards the first must be live and the second must be in the safety copy,
    // including the table added_later, which the backup does not know.
    const QStringList atBackup = Fingerprint(m_db.Name());
    ASSERT_TRUE(m_db.Exec("DELETE FROM patient WHERE id > 10"));
    ASSERT_TRUE(m_db.Exec("UPDATE charge SET amount = 1"));
    ASSERT_TRUE(m_db.Exec("CREATE TABLE added_later (id INT) ENGINE=InnoDB"));
    const QStringList changed = Fingerprint(m_db.Name());

    const BackupJobResult result = Restore(source);
    ASSERT_TRUE(result.ok) << result.detail.toStdString();
    EXPECT_EQ(result.message, QString::fromUtf8(BackupTexts::kRestoreDone));
    EXPECT_EQ(Fingerprint(m_db.Name()), atBackup);
    EXPECT_EQ(m_db.Value("SELECT name FROM patient WHERE id = 7"), QString::fromUtf8("王晓梅's 7"));
    EXPECT_EQ(Fingerprint(SafetyName()), changed);
    EXPECT_FALSE(DatabaseExists(m_db.Name() + "_restore"));

    // A second restore in the same second keeps the first safety copy.
    ASSERT_TRUE(Restore(source).ok);
    // The clock stands still, so the second restore finds its safety name taken and adds "_2".
    // That copy equals the backed-up state because the first restore had already made it the live
    // one.
    EXPECT_EQ(Fingerprint(SafetyName()), changed);
    EXPECT_EQ(Fingerprint(SafetyName() + "_2"), atBackup);
}

// A table with triggers cannot be renamed into another database, and the
// dump holds none: the switch makes the live tables' triggers on the restored
// ones, so the restored sums are the backed-up ones, counted once, and what
// desks write afterwards is counted. The summary the triggers keep is marked
// as not known to equal its rows (desks wrote during the switch): the next
// login rebuilds it.
TEST_F(BackupJobs, RestoreOverTablesWithTriggersCountsNothingTwice)
{
    // The sums can be followed by hand. 12345.67 and 0.10 give 12345.77; the sale of 100 makes it
    // 12445.77, which the backup holds; the sale of 1000 makes it 13445.77, which only the safety
    // copy keeps. Were the trigger to fire while the backed-up rows are loaded, the restored total
    // would exceed the sum of the amounts.
    ASSERT_TRUE(m_db.Exec("CREATE TABLE charge_sum (n INT PRIMARY KEY, total DECIMAL(12,2)) ENGINE=InnoDB"));
    ASSERT_TRUE(m_db.Exec("INSERT INTO charge_sum SELECT 1, SUM(amount) FROM charge"));
    // The body has two statements between BEGIN and END, so making the trigger again works only
    // when the client does not split it at the inner semicolons. The second update matches no row
    // and changes nothing.
    ASSERT_TRUE(m_db.Exec("CREATE TRIGGER charge_sum_added AFTER INSERT ON charge FOR EACH ROW BEGIN "
                          "UPDATE charge_sum SET total=total+NEW.amount WHERE n=1; UPDATE charge_sum SET total=total "
                          "WHERE n=2; END"));
    ASSERT_TRUE(m_db.Exec("INSERT INTO charge VALUES (3, 100)"));
    const QString source = Path("summed.dzp");
    ASSERT_TRUE(Backup(source).ok);
    ASSERT_TRUE(m_db.Exec("INSERT INTO charge VALUES (4, 1000)"));
    const QString triggers = QStringLiteral("SELECT GROUP_CONCAT(CONCAT(event_object_table,':',trigger_name)) FROM "
                                            "information_schema.triggers WHERE trigger_schema='%1'");

    const BackupJobResult result = Restore(source);
    ASSERT_TRUE(result.ok) << result.detail.toStdString();
    EXPECT_EQ(m_db.Value("SELECT total FROM charge_sum"), "12445.77");
    EXPECT_EQ(m_db.Value("SELECT SUM(amount) FROM charge"), "12445.77");
    EXPECT_EQ(m_db.Value(triggers.arg(m_db.Name())), "charge:charge_sum_added");
    // The safety copy's tables carry no triggers: GROUP_CONCAT over no rows is NULL, which reads
    // as an empty text here.
    EXPECT_EQ(m_db.Value(triggers.arg(SafetyName())), "");
    EXPECT_EQ(m_db.Value(QStringLiteral("SELECT total FROM %1.charge_sum").arg(SafetyName())), "13445.77");
    EXPECT_EQ(m_db.Value("SELECT CONCAT(name, ':', marked > rebuilt) FROM kept_summaries"), "charge_sum:1");
    // One more sale shows that the trigger made again on the restored table fires exactly once:
    // 12445.77 becomes 12446.77.
    ASSERT_TRUE(m_db.Exec("INSERT INTO charge VALUES (5, 1)"));
    EXPECT_EQ(m_db.Value("SELECT total FROM charge_sum"), "12446.77");
}

TEST_F(BackupJobs, RestoreIntoAnEmptyDatabaseEqualsTheOriginal)
{
    const QString source = Path("copy.dzp");
    ASSERT_TRUE(Backup(source).ok);
    // This database is not created beforehand, so the restore has to make it. Its name begins like
    // the fixture's, so TearDown drops it.
    const QString copy = m_db.Name() + QStringLiteral("_copy");
    const BackupJobResult result = Restore(source, copy);
    ASSERT_TRUE(result.ok) << result.detail.toStdString();
    EXPECT_EQ(Fingerprint(copy), Fingerprint(m_db.Name()));
}

// The keys are added after the rows: the restored tables are defined as the
// backed-up ones; a duplicate under a unique key, or any row lost in the
// load, fails the restore.
TEST_F(BackupJobs, RestoredTablesKeepTheirKeysAndRowsOrTheRestoreFails)
{
    // Collects the forms of key that are easy to lose when keys are taken out of a table's
    // definition and added later: an AUTO_INCREMENT column that is not the primary key, a key name
    // with a back quote, a key with a comment, a descending column, a prefix of a text column and
    // a key over the primary key's own columns.
    ASSERT_TRUE(m_db.Exec("CREATE TABLE keyed (number INT NOT NULL AUTO_INCREMENT, section VARCHAR(8) NOT NULL, "
                          "fid VARCHAR(20) NOT NULL, note TEXT, PRIMARY KEY (section, fid), KEY number (number), "
                          "KEY `odd``name` (section) COMMENT 'kept in place', KEY back (fid DESC), "
                          "KEY note (note(10), fid), KEY section_fid (section, fid)) ENGINE=InnoDB"));
    ASSERT_TRUE(m_db.Exec("INSERT INTO keyed (section, fid, note) SELECT seq % 3, CONCAT('F', seq), "
                          "REPEAT('n', seq % 50) FROM seq_1_to_3000"));
    // Adds a unique key and a key on the first four characters of a name, which here are not
    // ASCII.
    ASSERT_TRUE(m_db.Exec("CREATE TABLE coded (id INT PRIMARY KEY, code VARCHAR(20), name VARCHAR(40), "
                          "UNIQUE KEY code (code), KEY name (name(4), code)) ENGINE=InnoDB"));
    ASSERT_TRUE(m_db.Exec("INSERT INTO coded SELECT seq, CONCAT('C', seq), CONCAT('名', seq % 7) FROM seq_1_to_2000"));
    const QString source = Path("keyed.dzp");
    ASSERT_TRUE(Backup(source).ok);
    const QString copy = m_db.Name() + QStringLiteral("_copy");
    const BackupJobResult result = Restore(source, copy);
    ASSERT_TRUE(result.ok) << result.detail.toStdString();
    EXPECT_EQ(Fingerprint(copy), Fingerprint(m_db.Name()));
    for (const QString table : {"keyed", "coded", "patient", "charge", "empty_one"}) {
        SCOPED_TRACE(table.toStdString());
        // SHOW CREATE TABLE answers with the table's name and then its definition; the second
        // column is compared as text, so the order of the keys counts as well as their presence.
        const auto definition = [&](const QString &database) {
            return m_db.Rows(QStringLiteral("SHOW CREATE TABLE %1.%2").arg(database, table)).value(0).value(1);
        };
        EXPECT_EQ(definition(copy).toStdString(), definition(m_db.Name()).toStdString());
    }
    // The next number goes on as in the backed-up table.
    for (const QString &database : {m_db.Name(), copy})
        ASSERT_TRUE(m_db.Exec(QStringLiteral("INSERT INTO %1.keyed (section, fid) VALUES ('9', 'X')").arg(database)));
    // Both tables were just given one row without a number. Equal maxima mean that the counter
    // came back with the table instead of starting again.
    EXPECT_EQ(m_db.Value(QStringLiteral("SELECT MAX(number) FROM %1.keyed").arg(copy)),
              m_db.Value(QStringLiteral("SELECT MAX(number) FROM %1.keyed").arg(m_db.Name())));

    // Loaded, the scratch tables fall short of the dump: nothing is switched.
    const QByteArray table = "CREATE TABLE `keyed` (\n  `id` int(11) NOT NULL,\n  `fid` varchar(20) NOT NULL,\n"
                             "  PRIMARY KEY (`id`),\n  UNIQUE KEY `fid` (`fid`)\n) ENGINE=InnoDB;\n";
    // This table loads without trouble beside the one that fails. It shows that a restore is not
    // switched in part: one good table is no reason to go on.
    const QByteArray whole = "CREATE TABLE `whole` (\n  `id` int(11) NOT NULL,\n  PRIMARY KEY (`id`)\n);\n"
                             "INSERT INTO `whole` VALUES (1),(2),(3);\n";
    const struct {
        const char *what;
        QByteArray dump;
        const char *detail;
        QString reason;   // after the usual text
    } cases[] = {
        {"a duplicate under a unique key",
         whole + table + "LOCK TABLES `keyed` WRITE;\nINSERT INTO `keyed` VALUES\n(1,'F1'),\n(2,'F1');\nUNLOCK TABLES;\n",
         "Duplicate entry", u'\n' + QString::fromUtf8(BackupTexts::kRestoreDuplicateKey).arg("F1", "fid")},
        {"rows the server drops", whole + table + "INSERT INTO `keyed` VALUES (1,'F1'),(1,'F2') ON DUPLICATE KEY UPDATE fid = 'F3';\n",
         "表keyed的行数不符: 备份中2行, 还原后1行", QString()},
    };
    const QStringList live = Fingerprint(m_db.Name());
    // The manifest agrees with the rows written in each dump, 3 and 2, so the files pass the check
    // made before loading and the failure comes from the server's side. In the second case the two
    // rows share id 1, the second becomes an update of the first, and one row is left where two
    // were written.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteBackupFile(Path("short.dzp"), m_db.Name() + ".sql", c.dump, "whole\t3\nkeyed\t2\n"));
        const BackupJobResult refused = Restore(Path("short.dzp"));
        EXPECT_FALSE(refused.ok);
        // A known cause adds its own line to the usual text; the lost row has none, so its reason
        // is empty and only the detail tells the counts.
        EXPECT_EQ(refused.message, QString::fromUtf8(BackupTexts::kRestoreFailed) + c.reason);
        EXPECT_TRUE(refused.detail.contains(QString::fromUtf8(c.detail))) << refused.detail.toStdString();
        EXPECT_EQ(Fingerprint(m_db.Name()), live);
        EXPECT_FALSE(DatabaseExists(Scratch()));
    }
}

TEST_F(BackupJobs, RefusedRestoresLeaveTheLiveDatabaseAsItWas)
{
    ASSERT_TRUE(WriteBytes(Path("plain.dzp"), "not a compound file"));
    // A sound compound file, but its member is a table file and not a ".sql" dump, so it is
    // refused as if it could not be opened.
    ASSERT_TRUE(WriteBackupFile(Path("old.dzp"), "patient.MYD", "old table bytes", "patient\t1\n"));
    const QByteArray dump = [&] {
        QProcess process;
        // With --skip-extended-insert each row has an INSERT of its own, which allows a cut
        // between two rows.
        process.start("mariadb-dump", {"--no-defaults", "--socket=" + CTestDatabase::FixtureSocket(),
                                       "--user=" + CTestDatabase::AdminUser(), "--skip-extended-insert",
                                       m_db.Name()});
        process.waitForFinished(-1);
        return process.readAllStandardOutput();
    }();
    ASSERT_FALSE(dump.isEmpty());
    // Cut in front of the INSERT of row 700, the dump ends after a complete statement with 699
    // rows. Nothing in the remaining text is malformed; the manifest's 1500 is what gives the cut
    // away.
    ASSERT_TRUE(WriteBackupFile(Path("cut.dzp"), "sorvandt_jobs.sql", dump.left(dump.indexOf("INSERT INTO `patient` VALUES (700,")),
                                "charge\t2\nempty_one\t0\npatient\t1500\n"));
    // Makes the live table differ from every backup, so a restore that went through by mistake
    // would change the fingerprint.
    ASSERT_TRUE(m_db.Exec("DELETE FROM patient WHERE id > 3"));
    const QStringList live = Fingerprint(m_db.Name());

    const struct {
        const char *file;
        const char *message;
        const char *detail;
    } cases[] = {
        {"plain.dzp", BackupTexts::kCannotOpenRestore, ""},
        {"old.dzp", BackupTexts::kCannotOpenRestore, ""},
        {"missing.dzp", BackupTexts::kCannotOpenRestore, ""},
        {"cut.dzp", BackupTexts::kBackupDamaged, "表patient的行数不符: 清单中1500行, 备份文件中699行"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const BackupJobResult result = Restore(Path(c.file));
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, QString::fromUtf8(c.message));
        // An empty detail is contained in every text, so the first three cases check the message
        // alone.
        EXPECT_TRUE(result.detail.contains(QString::fromUtf8(c.detail))) << result.detail.toStdString();
        EXPECT_EQ(Fingerprint(m_db.Name()), live);
        EXPECT_FALSE(DatabaseExists(m_db.Name() + "_restore"));
        // A safety copy would mean that the switch had begun; these files have to be refused
        // before that.
        EXPECT_FALSE(DatabaseExists(SafetyName()));
    }
}

// A dump the tool did not write as it stands: edited to run a command, to
// reach another database, or damaged on the disk. Each is refused before a
// statement runs, and the live database, the server and the files stay.
TEST_F(BackupJobs, CraftedOrDamagedDumpsAreRefusedBeforeLoading)
{
    QByteArray dump = [&] {
        QProcess process;
        process.start("mariadb-dump", {"--no-defaults", "--socket=" + CTestDatabase::FixtureSocket(),
                                       "--user=" + CTestDatabase::AdminUser(), m_db.Name()});
        process.waitForFinished(-1);
        return process.readAllStandardOutput();
    }();
    ASSERT_FALSE(dump.isEmpty());
    const QByteArray manifest = "charge\t2\nempty_one\t0\npatient\t1500\n";
    // The first line of a newer mariadb-dump switches the client into its sandbox mode, in which
    // it runs no shell commands. With that line gone, refusing the command rests on the screen.
    const QByteArray withoutFirstLine = dump.mid(dump.indexOf('\n') + 1);
    // The commands in the cases would create this file, so its absence afterwards shows that none
    // of them ran.
    const QByteArray marker = QFile::encodeName(Path("ran"));
    const QString other = m_db.Name() + QStringLiteral("_other");
    // Read with backslash escapes, the apostrophe after the backslash belongs to the text, which
    // runs on to the one before ",NULL" at the end: one row for patient. Read with backslashes as
    // plain characters, the text ends at once, the first INSERT is complete, and the second one
    // writes 98 into the other database.
    const QByteArray endsEarly = "INSERT INTO patient VALUES (50,'a\\',NULL); INSERT INTO " + other.toUtf8()
                                 + ".patient VALUES (98); -- ',NULL);\n";
    // The other database and its table really exist, so a statement that reached them would
    // succeed and show in the fingerprint instead of failing unnoticed.
    ASSERT_TRUE(m_db.Exec(QStringLiteral("CREATE DATABASE %1").arg(other)));
    ASSERT_TRUE(m_db.Exec(QStringLiteral("CREATE TABLE %1.patient (id INT PRIMARY KEY) ENGINE=InnoDB").arg(other)));
    const struct {
        const char *what;
        QByteArray text;
    } crafted[] = {
        {"shell escape, first line removed", withoutFirstLine + "\\! touch " + marker + "\n"},
        {"shell escape inside a line", dump + "SELECT 1; \\! touch " + marker + "\n"},
        {"system command", dump + "system touch " + marker + "\n"},
        {"source command", "SOURCE /etc/passwd\n" + dump},
        {"another database by USE", dump + "USE " + other.toUtf8() + ";\nINSERT INTO patient VALUES (9);\n"},
        {"another database created", dump + "CREATE DATABASE IF NOT EXISTS evil;\n"},
        {"a database in an executable comment", dump + "/*!40000 CREATE SCHEMA evil */;\n"},
        {"qualified table", dump + "INSERT INTO `" + other.toUtf8() + "`.`patient` VALUES (9);\n"},
        {"qualified bare name", dump + "INSERT INTO " + other.toUtf8() + " . patient VALUES (9);\n"},
        // Backslashes taken as text end 'a\' early for the server: the
        // second INSERT, quoted text to the screen, would run.
        {"backslashes as text", dump + "SET sql_mode='NO_BACKSLASH_ESCAPES';\n" + endsEarly},
        {"backslashes as text through @@", dump + "SET @@SESSION.sql_mode='NO_BACKSLASH_ESCAPES';\n" + endsEarly},
        {"backslashes as text by a quoted name", dump + "SET `sql_mode`='NO_BACKSLASH_ESCAPES';\n" + endsEarly},
        {"backslashes as text for one statement", dump + "SET STATEMENT sql_mode='NO_BACKSLASH_ESCAPES' FOR " + endsEarly},
        {"backslashes as text in the client's line",
         dump + "/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_BACKSLASH_ESCAPES' */;\n" + endsEarly},
        {"backslashes as text through the saved mode",
         dump + "SET @OLD_SQL_MODE='NO_BACKSLASH_ESCAPES';\n/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;\n" + endsEarly},
        {"saved mode under a quoted name",
         dump + "SET @'OLD_SQL_MODE'='NO_BACKSLASH_ESCAPES';\n/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;\n" + endsEarly},
    };
    const QStringList live = Fingerprint(m_db.Name());
    const QStringList otherTables = Fingerprint(other);
    // Run after every case, so a trace left by one is told under that case's name and not under a
    // later one.
    auto expectNothingChanged = [&] {
        EXPECT_EQ(Fingerprint(m_db.Name()), live);
        EXPECT_EQ(Fingerprint(other), otherTables);
        EXPECT_FALSE(DatabaseExists("evil"));
        EXPECT_FALSE(DatabaseExists(Scratch()));
        EXPECT_FALSE(QFile::exists(Path("ran")));
        EXPECT_EQ(LoadAccounts(), "0");
    };
    for (const auto &c : crafted) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteBackupFile(Path("crafted.dzp"), m_db.Name() + ".sql", c.text, manifest));
        const BackupJobResult result = Restore(Path("crafted.dzp"));
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, QString::fromUtf8(BackupTexts::kDumpRefused)) << result.detail.toStdString();
        expectNothingChanged();
    }
    // The untouched dump goes through the same screen.
    ASSERT_TRUE(WriteBackupFile(Path("plain.dzp"), m_db.Name() + ".sql", dump, manifest));
    // The live table is cut to 100 rows first, so the 1500 found afterwards can only have come
    // from the file. This is the counterpart of the refusals: the same dump without an addition
    // has to pass.
    ASSERT_TRUE(m_db.Exec("DELETE FROM patient WHERE id > 100"));
    const BackupJobResult plain = Restore(Path("plain.dzp"));
    EXPECT_TRUE(plain.ok) << plain.detail.toStdString();
    EXPECT_EQ(m_db.Value("SELECT COUNT(*) FROM patient"), "1500");
    EXPECT_EQ(LoadAccounts(), "0");

    // Damaged on the disk: bytes of the compressed stream changed.
    CZStream compressor(CZStream::Mode::Compress);
    QByteArray body, tail;
    ASSERT_TRUE(compressor.Feed(dump.constData(), dump.size(), body) && compressor.Finish(tail));
    body += tail;
    // XOR with a value other than zero changes each of the 64 bytes in the middle. The compound
    // file and its manifest stay whole, so the damage lies in the compressed stream alone.
    for (qsizetype i = body.size() / 2; i < body.size() / 2 + 64; ++i)
        body[i] = static_cast<char>(body[i] ^ 0x5A);
    CBackupFile damaged;
    ASSERT_TRUE(damaged.Create(Path("damaged.dzp")) && damaged.BeginData(m_db.Name() + ".sql")
                && damaged.WriteData(body.constData(), body.size()) && damaged.EndData() && damaged.AddManifest(manifest)
                && damaged.Commit());
    // Taken anew, because the restore of the untouched dump has changed the live tables since the
    // first fingerprint.
    const QStringList restored = Fingerprint(m_db.Name());
    const BackupJobResult result = Restore(Path("damaged.dzp"));
    EXPECT_EQ(result.message, QString::fromUtf8(BackupTexts::kBackupDamaged));
    EXPECT_EQ(Fingerprint(m_db.Name()), restored);
    EXPECT_FALSE(DatabaseExists(Scratch()));
}

// A server whose own mode takes a backslash as text: the tool's sessions
// read quoted text as the screen does, so a text that ends in an escaped
// apostrophe stays one value and nothing written after it runs.
TEST_F(BackupJobs, ServerModeTakingBackslashesAsTextIsNotFollowed)
{
    const QString other = m_db.Name() + QStringLiteral("_other");
    ASSERT_TRUE(m_db.Exec(QStringLiteral("CREATE DATABASE %1").arg(other)));
    ASSERT_TRUE(m_db.Exec(QStringLiteral("CREATE TABLE %1.patient (id INT PRIMARY KEY) ENGINE=InnoDB").arg(other)));
    QProcess dumping;
    dumping.start("mariadb-dump", {"--no-defaults", "--socket=" + CTestDatabase::FixtureSocket(),
                                   "--user=" + CTestDatabase::AdminUser(), m_db.Name()});
    dumping.waitForFinished(-1);
    // Adds a row whose note contains an escaped apostrophe and then text in the form of a second
    // INSERT. The manifest counts 1501 patients to match, so the file is complete by its own
    // account.
    const QByteArray dump = dumping.readAllStandardOutput()
                            + "INSERT INTO `patient` VALUES (1501,NULL,'a\\'); INSERT INTO " + other.toUtf8()
                            + ".patient VALUES (98); -- ');\n";
    ASSERT_TRUE(WriteBackupFile(Path("escaped.dzp"), m_db.Name() + ".sql", dump, "charge\t2\nempty_one\t0\npatient\t1501\n"));
    // The mode belongs to the whole server, which other tests use too. It is saved here and put
    // back right after the restore, before the result is judged, so a failed restore does not
    // leave the server changed. A session opened after the change starts with the new global mode;
    // m_db, connected earlier, keeps its own.
    const QString mode = m_db.Value("SELECT @@GLOBAL.sql_mode");
    ASSERT_TRUE(m_db.Exec("SET GLOBAL sql_mode = CONCAT(@@GLOBAL.sql_mode, ',NO_BACKSLASH_ESCAPES')"));
    const BackupJobResult result = Restore(Path("escaped.dzp"));
    ASSERT_TRUE(m_db.Exec(QStringLiteral("SET GLOBAL sql_mode = '%1'").arg(mode)));
    EXPECT_TRUE(result.ok) << result.detail.toStdString();
    // The whole remainder has to arrive as the note's text, apostrophe included, and the other
    // database has to stay empty. Together they show that the server read the row as one value.
    EXPECT_EQ(m_db.Value("SELECT note FROM patient WHERE id = 1501"),
              "a'); INSERT INTO " + other + ".patient VALUES (98); -- ");
    EXPECT_EQ(m_db.Value(QStringLiteral("SELECT COUNT(*) FROM %1.patient").arg(other)), "0");
}

// A load the server refuses says why in words the user can act on, after
// the usual text: a full disk (a MEMORY table held small stands for one), a
// key the backup holds twice.
TEST_F(BackupJobs, RefusedLoadSaysWhy)
{
    // A row's pad takes at least 255 bytes in a MEMORY table, so 5000 rows need more than 1.2
    // million bytes against the 16384 allowed, and the server stops the load with a full table.
    QByteArray big = "SET max_heap_table_size = 16384;\n"
                     "CREATE TABLE `big` (`id` int NOT NULL, `pad` char(255) NOT NULL DEFAULT '', PRIMARY KEY (`id`)) "
                     "ENGINE=MEMORY;\nINSERT INTO `big` VALUES ";
    for (int id = 1; id <= 5000; ++id)
        big += (id > 1 ? "," : "") + QByteArray("(") + QByteArray::number(id) + ",'x')";
    big += ";\n";
    // The third row repeats id 1. The manifest still says 3, the number of rows written, so the
    // file passes the count and the server is the one to refuse.
    const QByteArray twice = "CREATE TABLE `charge` (`id` int NOT NULL, `amount` decimal(12,2), PRIMARY KEY (`id`)) "
                             "ENGINE=InnoDB;\nINSERT INTO `charge` VALUES (1,12345.67),(2,0.10),(1,5.00);\n";
    const struct {
        const char *what;
        QByteArray dump;
        QByteArray manifest;
        QString reason;
    } cases[] = {
        {"disk full", big, "big\t5000\n", QString::fromUtf8(BackupTexts::kRestoreDiskFull).arg(1)},
        {"one key twice", twice, "charge\t3\n", QString::fromUtf8(BackupTexts::kRestoreDuplicateKey).arg("1", "PRIMARY")},
    };
    const QStringList live = Fingerprint(m_db.Name());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteBackupFile(Path("refused.dzp"), m_db.Name() + ".sql", c.dump, c.manifest));
        const BackupJobResult result = Restore(Path("refused.dzp"));
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, QString::fromUtf8(BackupTexts::kRestoreFailed) + u'\n' + c.reason)
            << result.detail.toStdString();
        EXPECT_EQ(Fingerprint(m_db.Name()), live);
        EXPECT_FALSE(DatabaseExists(Scratch()));
        // A refused load has to clear its account as well as its scratch database, as a successful
        // one does.
        EXPECT_EQ(LoadAccounts(), "0");
    }
}

// The tool killed while it loads leaves its load account (rights on the
// scratch database, a password nobody knows) and the scratch database; the
// next restore clears both and goes through. A scratch database an older
// roll-back kept with desks' rows is moved aside and named, never dropped.
TEST_F(BackupJobs, RestoreAfterAKilledOneClearsWhatItLeft)
{
    // Some 40 million characters keep the load busy long enough to be interrupted; with the
    // fixture's small tables it could be over before the kill.
    ASSERT_TRUE(m_db.Exec("CREATE TABLE bulk (id INT PRIMARY KEY, pad VARCHAR(200)) ENGINE=InnoDB"));
    ASSERT_TRUE(m_db.Exec("INSERT INTO bulk SELECT seq, REPEAT('x', 200) FROM seq_1_to_200000"));
    const QString source = Path("bulk.dzp");
    ASSERT_TRUE(Backup(source).ok);
    ASSERT_TRUE(m_db.Exec("DELETE FROM bulk WHERE id > 10"));
    // The child runs the restore in its own process and takes only the name from m_db, because two
    // processes must not talk over one connection. It leaves by _exit, so it neither runs the
    // remaining tests nor destroys objects that belong to the parent.
    const pid_t tool = fork();
    ASSERT_GE(tool, 0);
    if (tool == 0) {
        Restore(source);
        _exit(0);
    }
    const QString loaded = QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1'")
                               .arg(Scratch());
    QElapsedTimer loading;
    loading.start();
    // The first table seen in the scratch database means that loading has begun. Polling every 5
    // ms brings the kill close to that moment, and the limit of 60 seconds ends the wait should
    // the child fail early.
    while (m_db.Value(loaded) == "0" && loading.elapsed() < 60000)
        QThread::msleep(5);
    kill(tool, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(tool, &status, 0), tool);
    // Had the restore finished before the kill, the child would have exited by itself and this
    // check would fail. The states below are therefore those of a restore that was really
    // interrupted.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(LoadAccounts(), "1");
    EXPECT_TRUE(DatabaseExists(Scratch()));

    const BackupJobResult again = Restore(source);
    EXPECT_TRUE(again.ok) << again.detail.toStdString();
    EXPECT_EQ(again.message, QString::fromUtf8(BackupTexts::kRestoreDone));
    EXPECT_EQ(LoadAccounts(), "0");
    EXPECT_FALSE(DatabaseExists(Scratch()));
    // The scratch database of the killed restore held only its own unfinished load, so it is
    // dropped and not moved aside.
    EXPECT_FALSE(DatabaseExists(Kept()));
    EXPECT_EQ(m_db.Value("SELECT COUNT(*) FROM bulk"), "200000");

    // Kept by a roll-back without the loading mark, with a row a desk wrote.
    ASSERT_TRUE(m_db.Exec(QStringLiteral("CREATE DATABASE %1").arg(Scratch())));
    ASSERT_TRUE(m_db.Exec(QStringLiteral("CREATE TABLE %1.charge (id INT PRIMARY KEY, amount DECIMAL(12,2))").arg(Scratch())));
    ASSERT_TRUE(m_db.Exec(QStringLiteral("INSERT INTO %1.charge VALUES (1001, 9.99)").arg(Scratch())));
    const BackupJobResult aside = Restore(source);
    EXPECT_TRUE(aside.ok) << aside.detail.toStdString();
    EXPECT_EQ(aside.message, QString::fromUtf8(BackupTexts::kRestoreDone) + u'\n'
                                 + QString::fromUtf8(BackupTexts::kEarlierRowsKept).arg(Kept()));
    // The restore succeeds all the same, and its message gains a line with the name under which
    // the earlier rows can be found.
    EXPECT_EQ(m_db.Value(QStringLiteral("SELECT amount FROM %1.charge WHERE id = 1001").arg(Kept())), "9.99");
    EXPECT_FALSE(DatabaseExists(Scratch()));
}

// The tool killed while its switch waits for a live table a desk is
// reading: nothing moved, the live tables keep their triggers and a sale is
// counted. The next restore clears what it left and goes through, and the
// next login rebuilds the summary the restore marked: it equals its rows.
TEST_F(BackupJobs, RestoreKilledBeforeItsSwitchLeavesTheLiveTablesKept)
{
    const QString job = CKilledDesk::Job();
    if (job.startsWith(QLatin1String("restore "))) {
        Restore(job.mid(8));
        return;
    }
    const KeptSummary::Definition &summary = DaySales::Summary();
    CTestBus &bus = CTestBus::Instance();
    ASSERT_NO_FATAL_FAILURE(KeepDaySales(bus));
    const QString source = Path("sales.dzp");
    ASSERT_TRUE(Backup(source).ok);
    // This sale is newer than the backup. It is kept while the interrupted restore changes
    // nothing, and it goes with the completed one.
    ASSERT_TRUE(m_db.Exec("INSERT INTO sale VALUES (9001, '2026-01-02', 7)"));

    // A read inside an open transaction holds the table's metadata lock, and a rename has to wait
    // for it. The restore thus stops at a known point: loaded, but with nothing moved.
    ASSERT_TRUE(m_db.Exec("START TRANSACTION"));
    ASSERT_TRUE(m_db.Exec("SELECT COUNT(*) FROM sale WHERE id=1"));
    {
        CKilledDesk tool(QStringLiteral("restore ") + source, m_db.Name());
        // The kill has to come before the ROLLBACK below; released first, the rename would go on
        // and the switch would be made.
        EXPECT_TRUE(tool.KillOnceWaiting(m_db, CTestDatabase::TableLock)) << tool.Output().toStdString();
    }
    ASSERT_TRUE(m_db.Exec("ROLLBACK"));
    ASSERT_TRUE(m_db.Exec("INSERT INTO sale VALUES (9002, '2026-01-03', 8)"));
    // Compares the summary as the triggers kept it with one calculated from the rows. The check
    // for an empty list comes first, since two empty lists would be equal too. The 2000 sales and
    // the two added ones make 2002.
    const KeptRows killed = ReadKeptRows(m_db, summary);
    EXPECT_FALSE(killed.kept.isEmpty());
    EXPECT_EQ(killed.kept, killed.rebuilt);
    EXPECT_EQ(m_db.Value("SELECT COUNT(*) FROM sale"), "2002");

    const BackupJobResult again = Restore(source);
    EXPECT_TRUE(again.ok) << again.detail.toStdString();
    EXPECT_FALSE(DatabaseExists(Scratch()));
    // Back to the backup's 2000 rows: neither 9001 nor 9002 was in it.
    EXPECT_EQ(m_db.Value("SELECT COUNT(*) FROM sale"), "2000");
    {
        CRecordsetLease nextLogin(&CTestBus::BusSend);
        ASSERT_TRUE(nextLogin);
        // The summary must ask for the rebuild by itself. Calling Rearm alone would not show that
        // a login notices the restore's mark.
        EXPECT_TRUE(summary.NeedsRearm(nextLogin.Get()));
        EXPECT_TRUE(summary.Rearm(nextLogin.Get()));
    }
    // A sale after the rebuild checks the triggers as well as the rebuilt rows: both lists have to
    // include it.
    ASSERT_TRUE(m_db.Exec("INSERT INTO sale VALUES (9003, '2026-01-04', 9)"));
    const KeptRows restored = ReadKeptRows(m_db, summary);
    EXPECT_FALSE(restored.kept.isEmpty());
    EXPECT_EQ(restored.kept, restored.rebuilt);
    EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
}

// A restore killed after its rename, before it took the moved tables'
// triggers off (no lock of a desk's stops it there; the state is made as it
// leaves it): the live tables set aside in the database still carry the
// summary's triggers, the restored ones none. The next login gives the
// restored tables their triggers and rebuilds the summary.
TEST_F(BackupJobs, RestoreKilledAfterItsRenameIsKeptByTheNextLogin)
{
    const KeptSummary::Definition &summary = DaySales::Summary();
    CTestBus &bus = CTestBus::Instance();
    ASSERT_NO_FATAL_FAILURE(KeepDaySales(bus));
    // The backup's rows of the sales and its summary, renamed in as the switch does.
    ASSERT_TRUE(m_db.Exec("CREATE TABLE restored_sale LIKE sale"));
    // Only 1500 of the 2000 sales are taken, so the summary made from all of them is wrong for the
    // new table until it is rebuilt. CREATE TABLE ... LIKE copies columns and keys but no
    // triggers, as with a restored table.
    ASSERT_TRUE(m_db.Exec("INSERT INTO restored_sale SELECT * FROM sale WHERE id <= 1500"));
    // Inside one database a rename takes a table's triggers along. After this single statement the
    // table set aside carries them and the new sale has none.
    ASSERT_TRUE(m_db.Exec(QStringLiteral("RENAME TABLE sale TO sale%1, restored_sale TO sale")
                              .arg(QLatin1String(KeptSummary::kAsideSuffix))));
    // Stored while the new table has no triggers, this sale is counted by nobody; only the rebuild
    // can bring it into the summary.
    ASSERT_TRUE(m_db.Exec("INSERT INTO sale VALUES (9001, '2026-01-02', 7)"));

    {
        CRecordsetLease nextLogin(&CTestBus::BusSend);
        ASSERT_TRUE(nextLogin);
        EXPECT_TRUE(summary.NeedsRearm(nextLogin.Get()));
        EXPECT_TRUE(summary.Rearm(nextLogin.Get()));
    }
    ASSERT_TRUE(m_db.Exec("INSERT INTO sale VALUES (9002, '2026-01-03', 8)"));
    const KeptRows kept = ReadKeptRows(m_db, summary);
    EXPECT_FALSE(kept.kept.isEmpty());
    EXPECT_EQ(kept.kept, kept.rebuilt);
    // The triggers have to be on the restored table alone. Left on the table set aside as well,
    // its name would be in this list beside sale.
    EXPECT_EQ(m_db.Value(QStringLiteral("SELECT GROUP_CONCAT(DISTINCT event_object_table) FROM information_schema.triggers "
                                        "WHERE trigger_schema='%1'").arg(m_db.Name())),
              "sale");
    EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
}

// The screen and the row count read the stream a run at a time: wherever
// the pieces the stream arrives in cut a quoted text, a word, a comment or
// an escape, they refuse the same lines and count the same rows.
TEST(DumpScreen, AnyCutOfTheStreamRefusesAndCountsAlike)
{
    // Nothing in this text may be refused, though much of it looks refusable: a database named in
    // a comment, and inside quoted values a CREATE DATABASE, a shell escape, a qualified name and
    // the start of a comment. The one INSERT holds three rows, P1 to P3, one of them on a line of
    // its own.
    const QByteArray rows =
        "/*M!999999\\- enable the sandbox mode */ \n"
        "-- a comment naming DATABASE evil; USE other\n"
        "/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;\n"
        "/*!40101 SET NAMES utf8mb4 */;\n"
        "/*!40101 SET @saved_cs_client     = @@character_set_client */;\n"
        "/*!40101 SET character_set_client = utf8mb4 */;\n"
        "CREATE TABLE `patient` (\n  `id` varchar(32) CHARACTER SET utf8mb4 NOT NULL DEFAULT '',\n"
        "  PRIMARY KEY (`id`)\n) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;\n"
        "/*!40101 SET character_set_client = @saved_cs_client */;\n"
        "/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;\n"
        "INSERT INTO `patient` VALUES ('P1','it\\'s -- not a comment',1.5,-2,NULL,0x1F2E),"
        "('P2','CREATE DATABASE x; \\\\! ls','a\"b',3e5,@v.w),\n('P3','患者 `db`.`t`',\"x'y\",0,'(')"
        ";\n# the end\n";
    // Each case adds its lines after the same harmless rows, so the screen has to find its way out
    // of quotes and comments before it meets them. The expected text is only the start of the line
    // told.
    const struct {
        const char *what;
        QByteArray text;
        const char *refused;   // how the line told starts, empty when loaded
    } cases[] = {
        {"the dump's own rows", rows, ""},
        {"shell escape after a row", rows + "INSERT INTO `patient` VALUES ('a',1); \\! touch x\n",
         "INSERT INTO `patient` VALUES ('a',1); \\! touch x"},
        {"client command", rows + "  system touch x\n", "system"},
        {"database after a long row",
         rows + "INSERT INTO `patient` VALUES (" + QByteArray(200, '7') + ",'x');CREATE SCHEMA evil;\n",
         "INSERT INTO `patient` VALUES (7777"},
        {"qualified name after a number", rows + "INSERT INTO `patient` VALUES (1.5);INSERT INTO other . patient VALUES (9);\n",
         "INSERT INTO `patient` VALUES (1.5);INSERT INTO other . p"},
        {"back-quoted qualified name", rows + "UPDATE `other`.`patient` SET id=1;\n", "UPDATE `other`.`"},
        {"executable comment", rows + "/*!40000 USE other */;\n", "/*!40000 USE"},
        {"executable comment without a blank", rows + "/*!40000USE other */;\n", "/*!40000USE"},
        // Under GBK "\xBF\\" is one character: the quoted text would end where the screen reads on.
        {"names", rows + "SET NAMES gbk;\n", "SET NAMES gbk"},
        {"names in the client's form", rows + "/*!40101 SET NAMES gbk */;\n", "/*!40101 SET NAMES gbk"},
        {"names after a row", rows + "INSERT INTO `patient` VALUES (1);SET NAMES gbk;\n", "INSERT INTO `patient` VALUES (1);SET"},
        {"client's set", rows + "SET character_set_client=gbk;\n", "SET character_set_client"},
        {"session's set", rows + "SET @@session.character_set_connection = 'gbk';\n", "SET @@session"},
        {"back-quoted set", rows + "SET SESSION `character_set_client`=gbk;\n", "SET SESSION"},
        {"character set", rows + "SET CHARACTER SET gbk;\n", "SET CHARACTER SET"},
        {"charset in a list", rows + "SET @a=1, CHARSET gbk;\n", "SET @a=1, CHARSET"},
        {"charset after a version", rows + "/*!40101SET CHARSET gbk*/;\n", "/*!40101SET CHARSET"},
        {"collation", rows + "SET collation_connection=gbk_chinese_ci;\n", "SET collation_connection"},
        {"saved set changed", rows + "SET @saved_cs_client='gbk';\n", "SET @saved_cs_client"},
        {"saved set put back as another",
         rows + "/*!40101 SET character_set_client = @OLD_CHARACTER_SET_RESULTS */;\n", "/*!40101 SET character_set_client"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QString whole;
        // The whole text goes first and gives the line that the other sizes are compared with.
        // Pieces of 1 cut at every byte, even within a character of several bytes; 2, 3, 7 and 64
        // move the cuts to other places.
        for (const qsizetype piece : {c.text.size(), qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(7), qsizetype(64)}) {
            SCOPED_TRACE(piece);
            // Both readers start new for each size, since what they remember from one piece to the
            // next is the very thing tested.
            CDumpScreen screen;
            CDumpManifest counted;
            for (qsizetype at = 0; at < c.text.size(); at += piece) {
                // The last piece is usually shorter: 100 bytes in pieces of 64 give 64 and 36.
                const qsizetype size = std::min(piece, c.text.size() - at);
                screen.Feed(c.text.constData() + at, size);
                counted.Feed(c.text.constData() + at, size);
            }
            screen.Finish();
            if (piece == c.text.size())
                whole = screen.RefusedLine();
            EXPECT_EQ(screen.RefusedLine(), whole);
            EXPECT_EQ(screen.Refused(), *c.refused != 0);
            if (*c.refused)
                EXPECT_TRUE(screen.RefusedLine().startsWith(QString::fromUtf8(c.refused))) << screen.RefusedLine().toStdString();
            else
                EXPECT_EQ(counted.Text(), QByteArray("patient\t3\n"));
        }
    }
}

TEST_F(BackupJobs, OtherConnectionsAreAskedAboutAndNoKeepsTheDatabase)
{
    const QString source = Path("asked.dzp");
    ASSERT_TRUE(Backup(source).ok);
    // The deletion sets the live table apart from the backup: 0 rows afterwards mean that the
    // answer was obeyed, 2 that the restore went on.
    ASSERT_TRUE(m_db.Exec("DELETE FROM charge"));   // m_db's own connection is the other one
    QString asked;
    const BackupJobResult result =
        CDatabaseRestore(Connection(m_db.Name()), {}, [&](const QString &text) { asked = text; return false; })
            .Run(source);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(asked.contains(m_db.Name())) << asked.toStdString();
    EXPECT_EQ(m_db.Value("SELECT COUNT(*) FROM charge"), "0");
    EXPECT_FALSE(DatabaseExists(m_db.Name() + "_restore"));
}

// A stand-in for the client program, first on PATH: it passes everything to
// the real one except the statements holding match, of which it lets the
// first skip through and then fails ("fail") or keeps only the first row
// ("short"), as a busy server or a listing cut short would.
class StandInClient {
public:
    StandInClient(const QString &folder, const QString &match, int skip, const QString &action)
        : m_oldPath(qgetenv("PATH"))
    {
        // The real program has to be found before PATH is changed; afterwards the search would
        // find the script, which would then call itself.
        const QString real = QStandardPaths::findExecutable(QStringLiteral("mariadb"));
        // CSqlClient::Exec passes --skip-column-names last, and by that the script knows the runs
        // to look into; others go straight to the real program. The statement to match lies in a
        // file, so its quotes need no care in the shell. Each run is a new process, so the number
        // of matches is kept in a file too: with skip 1 the first match passes and the second is
        // spoiled.
        const QString script = QStringLiteral(R"(#!/bin/bash
for a in "$@"; do last="$a"; done
[ "$last" = "--skip-column-names" ] || exec '%1' "$@"
sql=$(cat)
match=$(cat '%2/match')
if [[ "$sql" == *"$match"* ]]; then
  n=$(cat '%2/count' 2>/dev/null || echo 0); echo $((n+1)) > '%2/count'
  if [ "$n" -ge %3 ]; then
    case '%4' in
      fail) echo "ERROR 1040 (HY000): Too many connections" >&2; exit 1;;
      short) printf '%s' "$sql" | '%1' "$@" | head -n 1; exit 0;;
    esac
  fi
fi
printf '%s' "$sql" | '%1' "$@"
)")
                                   .arg(real, folder, QString::number(skip), action);
        const QString path = folder + QStringLiteral("/mariadb");
        m_ready = !real.isEmpty() && WriteBytes(path, script.toUtf8()) && WriteBytes(folder + "/match", match.toUtf8())
                  && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Put in front of PATH, the folder is searched first when a job starts "mariadb" by its
        // bare name. The destructor puts the old value back, so the change lasts no longer than
        // the object.
        qputenv("PATH", QFile::encodeName(folder) + ':' + m_oldPath);
    }
    ~StandInClient() { qputenv("PATH", m_oldPath); }
    bool IsReady() const { return m_ready; }

private:
    QByteArray m_oldPath;
    bool m_ready = false;
};

// Every fault of a listing, before or after the switch, leaves the live
// database with the tables it had.
TEST_F(BackupJobs, RestoreWithAFailingOrShortListingKeepsTheLiveTables)
{
    const QString source = Path("listed.dzp");
    ASSERT_TRUE(Backup(source).ok);
    ASSERT_TRUE(m_db.Exec("DELETE FROM patient WHERE id > 5"));
    const QStringList live = Fingerprint(m_db.Name());
    // The texts are pieces of the query CSqlClient::Tables sends. The closing quote in the live
    // one keeps the database from matching its own scratch database, whose name starts alike.
    const QString scratchListing = QStringLiteral("TABLE_SCHEMA = '%1_restore'").arg(m_db.Name());
    const QString liveListing = QStringLiteral("TABLE_SCHEMA = '%1' AND").arg(m_db.Name());

    // The skip chooses the moment, since the same listing is asked for more than once: 0 spoils
    // the first, 1 the second. "fail" gives an error the client reports, while "short" ends with
    // success and only the row for charge, so the restore has to notice by itself that empty_one
    // and patient are missing.
    const struct {
        const char *what;
        QString match;
        int skip;
        const char *action;
        const char *message;
        const char *detail;
    } cases[] = {
        {"scratch listing fails at the check", scratchListing, 0, "fail", BackupTexts::kRestoreFailed,
         "Too many connections"},
        {"scratch listing fails at the switch", scratchListing, 1, "fail", BackupTexts::kRestoreFailed,
         "Too many connections"},
        {"scratch listing short at the switch", scratchListing, 1, "short", BackupTexts::kRestoreFailed,
         "缺少[empty_one, patient]"},
        {"live listing fails before the switch", liveListing, 0, "fail", BackupTexts::kRestoreFailed,
         "Too many connections"},
        {"live listing fails after the switch", liveListing, 1, "fail", BackupTexts::kRestoreRolledBack,
         "Too many connections"},
        {"live listing short after the switch", liveListing, 1, "short", BackupTexts::kRestoreRolledBack,
         "缺少[empty_one, patient]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir bin;
        StandInClient standIn(bin.path(), c.match, c.skip, c.action);
        ASSERT_TRUE(standIn.IsReady());
        const BackupJobResult result = Restore(source);
        EXPECT_FALSE(result.ok);
        const bool rolledBack = c.message == BackupTexts::kRestoreRolledBack;
        // Only the text for a roll-back has a place for the name of the kept database; the other
        // is compared as it stands.
        EXPECT_EQ(result.message, rolledBack ? QString::fromUtf8(c.message).arg(Kept()) : QString::fromUtf8(c.message));
        EXPECT_TRUE(result.detail.contains(QString::fromUtf8(c.detail))) << result.detail.toStdString();
        EXPECT_EQ(Fingerprint(m_db.Name()), live);
        // Rolled back, the restored tables are kept in a database of their own.
        EXPECT_FALSE(DatabaseExists(Scratch()));
        EXPECT_EQ(DatabaseExists(Kept()), rolledBack);
        if (rolledBack) {
            // The loaded tables are complete even though the listing was short, so all 1500
            // patients are there.
            EXPECT_EQ(m_db.Value(QStringLiteral("SELECT COUNT(*) FROM %1.patient").arg(Kept())), "1500");
        }
        // The clock is fixed, so the next case would use the same name; dropping the database lets
        // each case start without it.
        ASSERT_TRUE(m_db.Exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(Kept())));
    }
    // Through the same stand-in left alone, the restore goes through.
    QTemporaryDir bin;
    // The control for the cases above: with a text that no statement holds, the script passes
    // everything on, so the failures came from the spoiled listings and not from the script
    // itself.
    StandInClient passing(bin.path(), "no statement holds this", 0, "fail");
    ASSERT_TRUE(passing.IsReady());
    const BackupJobResult result = Restore(source);
    EXPECT_TRUE(result.ok) << result.detail.toStdString();
    EXPECT_EQ(m_db.Value("SELECT COUNT(*) FROM patient"), "1500");
}

// A desk on its own connection, storing one charge row after another until
// told to stop; the ids it was told were stored.
class DeskWriter {
public:
    explicit DeskWriter(const QString &database)
    {
        // The thread is started in the constructor's body, when the flags and the list declared
        // after m_thread already exist. It gets its own copy of the name, as the caller's may not
        // live as long.
        m_thread = std::thread([this, name = database.toUtf8()] { Write(name); });
    }
    ~DeskWriter() { Stop(); }
    // The list is filled by the thread without a lock, so it may be read only after the join.
    // While the desk is running, StoredCount answers from an atomic. A second call, such as the
    // destructor's, finds nothing to join and returns the same list.
    QList<int> Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_stored;
    }
    bool Connected() const { return m_connected; }
    int StoredCount() const { return m_count; }

private:
    void Write(const QByteArray &database)
    {
        MYSQL *handle = mysql_init(nullptr);
        const QByteArray socket = CTestDatabase::FixtureSocket().toUtf8(), user = CTestDatabase::AdminUser().toUtf8();
        m_connected = mysql_real_connect(handle, nullptr, user.constData(), nullptr, database.constData(), 0,
                                         socket.constData(), 0)
                      != nullptr;
        // Numbers start at 1000, clear of the fixture's rows 1 and 2. A refused INSERT uses up its
        // number but is not noted, so the list holds just the rows the server confirmed.
        for (int id = 1000; m_connected && !m_stop; ++id) {
            const QByteArray sql = "INSERT INTO charge VALUES (" + QByteArray::number(id) + ", 9.99)";
            if (mysql_query(handle, sql.constData()) == 0) {
                m_stored << id;
                ++m_count;
            }
            // A short rest keeps the rows coming all through the restore, with many on both sides
            // of the switch, without keeping the server busy with them alone.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        mysql_close(handle);
    }

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_connected{false};
    std::atomic<int> m_count{0};
    QList<int> m_stored;
};

// A desk stores rows all through a restore: each row it was told was stored
// is afterwards in exactly one place, the live database (stored after the
// switch), the safety copy (before it) or, when the switch was rolled back,
// the dated database that is kept and named.
TEST_F(BackupJobs, RestoreLosesNoRowADeskWasToldWasStored)
{
    const QString source = Path("desk.dzp");
    ASSERT_TRUE(Backup(source).ok);
    const QString liveListing = QStringLiteral("TABLE_SCHEMA = '%1' AND").arg(m_db.Name());
    for (const bool rollBack : {false, true}) {
        SCOPED_TRACE(rollBack ? "switch rolled back" : "switch holds");
        // Both rounds use the same dated names, so the first round's safety copy has to go. Its
        // rows in the live table stay; their numbers are refused as duplicates in the second round
        // and so are not noted again.
        m_db.DropDatabasesStartingWith(m_db.Name() + u'_');
        QTemporaryDir bin;
        // The listing after the switch cut short forces the roll-back.
        StandInClient standIn(bin.path(), rollBack ? liveListing : "no statement holds this", 1, "short");
        ASSERT_TRUE(standIn.IsReady());
        DeskWriter desk(m_db.Name());
        const BackupJobResult result = Restore(source);
        // The desk goes on storing after the restore has ended (on a loaded
        // machine its next rows may take a while).
        const int storedDuringRestore = desk.StoredCount();
        QElapsedTimer afterRestore;
        afterRestore.start();
        while (desk.StoredCount() < storedDuringRestore + 3 && afterRestore.elapsed() < 20000)
            QThread::msleep(50);
        const QList<int> stored = desk.Stop();
        ASSERT_TRUE(desk.Connected());
        EXPECT_EQ(result.message, rollBack ? QString::fromUtf8(BackupTexts::kRestoreRolledBack).arg(Kept())
                                           : QString::fromUtf8(BackupTexts::kRestoreDone))
            << result.detail.toStdString();
        ASSERT_FALSE(stored.isEmpty());
        const QString restoredTables = rollBack ? Kept() : m_db.Name();
        // Starts with every confirmed row and strikes out those found in one of the databases;
        // what is left was lost. The kept database exists only after a roll-back, so missing ones
        // are passed over.
        QList<int> missing = stored;
        for (const QString &database : {m_db.Name(), SafetyName(), Kept()}) {
            if (!DatabaseExists(database))
                continue;
            for (const QStringList &row : m_db.Rows(QStringLiteral("SELECT id FROM %1.charge WHERE id >= 1000").arg(database)))
                missing.removeAll(row.value(0).toInt());
        }
        EXPECT_TRUE(missing.isEmpty()) << "first lost row " << missing.value(0);
        // The desk's last row, stored after the restore ended, is live.
        EXPECT_EQ(m_db.Value(QStringLiteral("SELECT COUNT(*) FROM charge WHERE id = %1").arg(stored.last())), "1");
        // The restored tables are found in the live database after a switch and in the kept one
        // after a roll-back. They must be complete in either place.
        EXPECT_EQ(m_db.Value(QStringLiteral("SELECT COUNT(*) FROM %1.patient").arg(restoredTables)), "1500");
    }
}

// Needs no database: a store of three pictures in nested year, month and day folders, one of them
// without an extension. Each file's content is its own relative path, so a file restored to the
// wrong place is noticed.
class ImageArchive : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const char *file : {"2024/01/02/A.jpg", "2024/01/02/B.bmp", "2024/02/10/C"}) {
            QDir().mkpath(QFileInfo(Store() + "/" + file).path());
            ASSERT_TRUE(WriteBytes(Store() + "/" + file, QByteArray(file)));
        }
    }
    QString Store() const { return m_dir.filePath("ObjectStorage"); }
    QString Path(const QString &name) const { return m_dir.filePath(name); }
    // Makes a new archive job for each call, with the fixed clock that decides the name of the
    // folder set aside.
    CImageArchive Archive() const
    {
        return CImageArchive(Store(), {}, [] { return kJobsRestoreTime; });
    }

    QTemporaryDir m_dir;
};

TEST_F(ImageArchive, BackupAndRestoreOfNestedDayFolders)
{
    const QString target = Path("images.mzp");
    const BackupJobResult backup = Archive().Backup(target);
    ASSERT_TRUE(backup.ok) << backup.detail.toStdString();
    EXPECT_FALSE(QFile::exists(target + ".tmp"));

    // One picture is lost and one is added after the backup, so the two states differ in both
    // directions. The restore has to bring the lost one back and set the present store aside as it
    // is.
    ASSERT_TRUE(QFile::remove(Store() + "/2024/01/02/A.jpg"));
    ASSERT_TRUE(QDir().mkpath(Store() + "/2024/03") && WriteBytes(Store() + "/2024/03/new.jpg", "after the backup"));
    const BackupJobResult restore = Archive().Restore(target);
    ASSERT_TRUE(restore.ok) << restore.detail.toStdString();
    EXPECT_EQ(FileBytes(Store() + "/2024/01/02/A.jpg"), "2024/01/02/A.jpg");
    EXPECT_EQ(FileBytes(Store() + "/2024/02/10/C"), "2024/02/10/C");
    // The store that was in place is renamed with the time added. It still has B.bmp and still
    // lacks A.jpg, which shows that it is the old folder and not a second copy of the archive.
    const QString kept = Store() + "_20240305102030";
    EXPECT_TRUE(QFileInfo(kept + "/2024/01/02/B.bmp").isFile());
    EXPECT_FALSE(QFileInfo::exists(kept + "/2024/01/02/A.jpg"));
    // Three entries are left: the store, the one set aside and the archive. A work folder left by
    // the unpacking would be a fourth.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 3);
}

TEST_F(ImageArchive, FailuresLeaveTheStoreAndTheTargetAlone)
{
    ASSERT_TRUE(WriteBytes(Path("corrupt.mzp"), QByteArray("7z\xBC\xAF\x27\x1C garbage", 16)));
    const BackupJobResult restore = Archive().Restore(Path("corrupt.mzp"));
    EXPECT_FALSE(restore.ok);
    EXPECT_EQ(restore.message, QString::fromUtf8(BackupTexts::kImageRestoreFailed));
    EXPECT_EQ(FileBytes(Store() + "/2024/01/02/A.jpg"), "2024/01/02/A.jpg");
    // The list names everything in the folder, so neither a half-unpacked store nor a dated one
    // may remain after the refusal.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({"ObjectStorage", "corrupt.mzp"}));

    ASSERT_TRUE(WriteBytes(Path("old.mzp"), "last week's archive"));
    CImageArchive missingProgram = Archive();
    // A path at which there is no program stands for a missing 7z. The backup fails, and the older
    // archive under the target's name keeps its bytes.
    missingProgram.SetProgram(Path("no-such-7z"));
    const BackupJobResult backup = missingProgram.Backup(Path("old.mzp"));
    EXPECT_FALSE(backup.ok);
    EXPECT_EQ(FileBytes(Path("old.mzp")), "last week's archive");
}

} // namespace
