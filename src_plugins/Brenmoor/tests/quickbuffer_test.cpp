// The quick-lookup cache over the fixture database: the block the search
// edit scans, lookups, record writes that stay in place or move, pat.dat
// kept between runs or rebuilt, and the refresh from the operation log.
#include "patienttestbase.h"

#include "bufferfunctions.h"
#include "crashdump.h"
#include "patientglobals.h"
#include "patientrecord.h"

#include "configxml.h"
#include "recordsearch.h"

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The same id as the fixture's userId. It is 32 characters long, so each doctor field costs 33
// bytes with its bar, which the record lengths worked out in these tests rely on.
const QString kDoctor = QStringLiteral("d0c0000000000000000000000000d0c1");

// Only the database module runs here; the tests call the cache functions directly and inspect the
// global QuickBuffer. A test picks its store by the call that opens it: ReserveQuickBuffer for
// memory, OpenFileStore for pat.dat. Rows put in with AddPatient are in the table and reach the
// cache by a load or a refresh, while records from Detached go to the cache alone. Several tests
// use that difference to tell a reused file from a rebuilt one.
class QuickBufferTest : public PatientTestBase {
protected:
    void SetUp() override
    {
        // The override replaces the base SetUp, so it has to be called here, before the module and
        // the tables are set up.
        PatientTestBase::SetUp();
        StartDatabaseModule();
        CreateTables();
    }

    QString DatPath() const { return QuickFileFolder() + "/pat.dat"; }

    // Field n as the block holds it.
    QString Field(const QString &id, int n)
    {
        // The lookup returns a pointer into the block, and a write may move or blank that record,
        // so the lock is held until the field has been copied out. Fields count from 1: stop flag,
        // number, initials, name, phone, mobile, first doctor, last doctor, id. An unknown id
        // gives an empty string, the same as an empty field.
        QMutexLocker lock(&QuickBufferLock());
        QString out;
        GetQuickField(LookupQuickRecord(id.toUtf8().constData()), out, n);
        return out;
    }

    // Walks the block itself: the nullptr stands where the text index would go. At most 20 records
    // come back, so a test that expects more needs its own call.
    QStringList Search(const QString &typed, const char *order = "2|3|4|5|6")
    {
        RecordSearch search;
        search.SetSearchOrder(order);
        QStringList ids;
        // section counts from 0, so 8 is the id that Field calls 9. It is the last field and
        // carries the record's padding, hence the trim.
        for (const QString &record : search.Search(QuickBuffer.records, nullptr, typed, 20))
            ids << record.section('|', 8).trimmed();
        return ids;
    }

    // Builds a record in memory without saving it to the table, so a test can hand it to UpdateBuf
    // and change the cache alone. The stop argument ends up as field 1 of the block's record.
    CPatientRecord Detached(const PatientRow &row, const char *stop = "0")
    {
        CPatientRecord record;
        record.SetId(row.id);
        record.SetValue("name", row.name);
        record.SetValue("spell", row.spell);
        record.SetValue("str1", row.str1);
        record.SetValue("phone", row.phone);
        record.SetValue("mobile", row.mobile);
        record.SetFirstDoctor(row.firstDoctor);
        record.SetLastDoctor(row.lastDoctor);
        record.SetValue("bStop", stop);
        return record;
    }

    // Acts out a program start within one process: the count, the used length and the refresh time
    // of the previous store are cleared first, so what a test sees afterwards comes from the file
    // or from a fresh load.
    void OpenFileStore()
    {
        QuickBuffer.count = 0;
        QuickBuffer.used = 0;
        memset(QuickBuffer.refreshTime, 0, sizeof QuickBuffer.refreshTime);
        OpenQuickIndexFile();
    }

    // Overwrites one byte of pat.dat; a negative offset counts from the end, so -1 is the last
    // byte. Call it with the store closed, because closing writes the header. A failed ASSERT
    // leaves this helper only, not the test that called it.
    void PatchFile(qint64 offset, char byte)
    {
        QFile file(DatPath());
        // ReadWrite keeps the contents; WriteOnly alone would empty the file before the byte is
        // written.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(offset < 0 ? file.size() + offset : offset);
        file.write(&byte, 1);
    }
};

TEST_F(QuickBufferTest, EmptyTableGivesAnEmptyBlockAndAFileThatIsRebuilt)
{
    ReserveQuickBuffer();
    ASSERT_TRUE(QuickBuffer.records);
    // Records lie one after another, each ended by a NUL, and an empty string ends the block, so
    // an empty block starts with 0.
    EXPECT_EQ(QuickBuffer.records[0], 0);
    EXPECT_EQ(QuickBuffer.count, 0);
    EXPECT_TRUE(QuickBuffer.index.IsEmpty());
    CloseQuickBuffer();
    EXPECT_EQ(LookupQuickRecord(PatientId(1).toUtf8().constData()), nullptr);

    OpenFileStore();
    CloseQuickBuffer();
    // The header alone is 30 bytes. The sizes checked further down are this plus 179 for each
    // padded record.
    EXPECT_EQ(QFileInfo(DatPath()).size(), 30);
    AddPatient({PatientId(1), "王五", "ww", "000001"});
    OpenFileStore();
    EXPECT_EQ(Field(PatientId(1), 4), "王五");
    // The fixture's clock stands at 14:07:09; a load keeps the time to the minute.
    EXPECT_STREQ(QuickBuffer.refreshTime, "2024-03-05 14:07");
}

TEST_F(QuickBufferTest, RecordsArePaddedAndFoundByNumberInitialsNameAndPhone)
{
    AddPatient({PatientId(1), "张三丰", "zsf", "000101", "010-6655", "13900001111", kDoctor, kDoctor});
    AddPatient({PatientId(2), "李四", "ls", "000102", "021-7788", "13700002222"});
    // The stop flag and bar take 2 bytes, the empty number and initials 1 each, the name 31, the
    // phone 43, the empty mobile 1, the doctors 33 each and the id 32, together 177. That is one
    // short of the padded width of 178, the next row meets it exactly, and the fifth goes beyond
    // it.
    AddPatient({PatientId(3), QString(30, 'a'), "", "", QString(42, '3'), "", kDoctor, kDoctor});   // 177 bytes
    AddPatient({PatientId(4), QString(30, 'b'), "", "", QString(43, '4'), "", kDoctor, kDoctor});   // 178 bytes
    AddPatient({PatientId(5), QString(30, 'c'), "", "", QString(60, '5'), QString(60, '6'), kDoctor, kDoctor});
    ReserveQuickBuffer();
    EXPECT_EQ(QuickBuffer.count, 5);
    EXPECT_EQ(QuickBuffer.status, 0);

    const char *first = LookupQuickRecord(PatientId(1).toUtf8().constData());
    ASSERT_TRUE(first);
    // Short records are filled with spaces to 178 bytes, which leaves room for a later update to
    // grow in place.
    EXPECT_EQ(strlen(first), 178u);
    EXPECT_EQ(QByteArray(first).trimmed(), "0|000101|zsf|张三丰|010-6655|13900001111|" + kDoctor.toUtf8() + "|" +
                                              kDoctor.toUtf8() + "|" + PatientId(1).toUtf8());
    const char *third = LookupQuickRecord(PatientId(3).toUtf8().constData());
    EXPECT_EQ(strlen(third), 178u);
    EXPECT_EQ(third[176], '3');   // the last character of the id
    EXPECT_EQ(third[177], ' ');
    EXPECT_EQ(strlen(LookupQuickRecord(PatientId(4).toUtf8().constData())), 178u);
    // The fifth record is 2 + 1 + 1 + 31 + 61 + 61 + 33 + 33 + 32 = 255 bytes, and being over 178
    // it gets no padding.
    EXPECT_EQ(strlen(LookupQuickRecord(PatientId(5).toUtf8().constData())), 255u);
    // Each record counts with its closing NUL: four of 178 + 1 and one of 255 + 1, 972 bytes in
    // all.
    EXPECT_EQ(QuickBuffer.used, 4u * 179 + 256);

    QString out;
    EXPECT_TRUE(GetQuickField(first, out, 9));
    // The record's text is 142 bytes long, the three characters of the name taking 9 of them, so
    // 36 spaces follow the id. Callers who compare the last field must trim it.
    EXPECT_EQ(out, PatientId(1) + QString(36, ' '));   // the padding comes with the last field
    EXPECT_TRUE(GetQuickField(third, out, 6));
    EXPECT_EQ(out, "");
    EXPECT_EQ(Field(PatientId(2), 6), "13700002222");
    EXPECT_EQ(Field(PatientId(2), 2), "000102");

    EXPECT_EQ(Search("000101"), QStringList{PatientId(1)});
    EXPECT_EQ(Search("ls"), QStringList{PatientId(2)});
    EXPECT_EQ(Search("张三"), QStringList{PatientId(1)});
    EXPECT_EQ(Search("021-77"), QStringList{PatientId(2)});
    EXPECT_EQ(Search("1370000"), QStringList{PatientId(2)});
}

TEST_F(QuickBufferTest, LongerUpdateMovesTheRecordAndShorterOneStaysInPlace)
{
    AddPatient({PatientId(1), "王五", "ww", "000001"});
    AddPatient({PatientId(2), "赵六", "zl", "000002"});
    ReserveQuickBuffer();
    const QByteArray id = PatientId(1).toUtf8();
    // This points into the block itself. It shows where the record lies, but it does not follow
    // the record once that moves.
    char *before = LookupQuickRecord(id.constData());
    const uint32_t usedBefore = QuickBuffer.used;

    CPatientRecord shorter = Detached({PatientId(1), "王", "w", "1"});
    UpdateBuf(&shorter, false);
    // The shorter text is padded back to 178 bytes at the same address, so neither the used length
    // nor any other record changes.
    EXPECT_EQ(LookupQuickRecord(id.constData()), before);
    EXPECT_EQ(strlen(before), 178u);
    EXPECT_EQ(Field(PatientId(1), 4), "王");
    EXPECT_EQ(QuickBuffer.used, usedBefore);

    // With a name of 200 bytes the record needs 243, more than the 178 of its old place, so it has
    // to go to the end of the block.
    CPatientRecord longer = Detached({PatientId(1), QString(200, 'x'), "w", "1"}, "1");
    UpdateBuf(&longer, false);
    char *after = LookupQuickRecord(id.constData());
    EXPECT_NE(after, before);
    EXPECT_EQ(QByteArray(before).trimmed(), "");   // blank: no lookup finds it
    EXPECT_EQ(Field(PatientId(1), 1), "1");
    EXPECT_EQ(Field(PatientId(1), 4), QString(200, 'x'));
    // A move is no new patient: the old place is blanked, and the count stays at 2.
    EXPECT_EQ(QuickBuffer.count, 2);
    // FindQuickRecord and LookupQuickRecord must agree on the new place; a stale entry for the old
    // one would lead to a blank record.
    EXPECT_EQ(FindQuickRecord(id.constData()), after);
    // The old initials were blanked with the old place, so a search for them must not turn up the
    // patient through its former text.
    EXPECT_EQ(Search("ww", "3"), QStringList());

    // A new patient is appended and counted.
    CPatientRecord added = Detached({PatientId(3), "孙七", "sq", "000003"});
    UpdateBuf(&added, true);
    EXPECT_EQ(QuickBuffer.count, 3);
    EXPECT_EQ(Search("sq", "3"), QStringList{PatientId(3)});

}

TEST_F(QuickBufferTest, ColumnUpdateKeepsTheWidthOrMovesTheRecord)
{
    AddPatient({PatientId(1), "王五", "ww", "000001", "12345678"});
    ReserveQuickBuffer();
    const QByteArray id = PatientId(1).toUtf8();
    char *record = LookupQuickRecord(id.constData());

    // A shorter value is filled with spaces to the old width, here the 8 characters of 12345678,
    // so the fields behind it keep their offsets. The next call shows the same with 987 and five
    // spaces.
    UpdateBufColumn(record, "", 5);
    EXPECT_EQ(Field(PatientId(1), 5), "        ");
    UpdateBufColumn(record, "987", 5);
    EXPECT_EQ(Field(PatientId(1), 5), "987     ");
    // Field 7 was empty, so the 32 characters do widen the record, from 63 to 95 bytes of text.
    // The padding at the end takes that up, and the record keeps its address and its 178 bytes.
    UpdateBufColumn(record, kDoctor.toUtf8().constData(), 7);
    EXPECT_EQ(LookupQuickRecord(id.constData()), record);
    EXPECT_EQ(strlen(record), 178u);
    EXPECT_EQ(Field(PatientId(1), 7), kDoctor);
    EXPECT_EQ(Field(PatientId(1), 9).trimmed(), PatientId(1));

    const QByteArray wide(150, 'n');
    // 150 bytes in place of the 6 of the old name make 239, which no longer fits in 178. From here
    // on the old pointer leads to a blank record, so the id has to be looked up again.
    UpdateBufColumn(record, wide.constData(), 4);
    char *moved = LookupQuickRecord(id.constData());
    EXPECT_NE(moved, record);
    EXPECT_EQ(QByteArray(record).trimmed(), "");
    EXPECT_EQ(Field(PatientId(1), 4), QString(wide));
    EXPECT_EQ(Field(PatientId(1), 7), kDoctor);
    EXPECT_EQ(QuickBuffer.count, 1);
}

TEST_F(QuickBufferTest, SoundFileIsReusedAndRefreshedFromTheLog)
{
    AddPatient({PatientId(1), "王五", "ww", "000001"});
    OpenFileStore();
    CloseQuickBuffer();
    const qint64 size = QFileInfo(DatPath()).size();
    EXPECT_EQ(size, 30 + 179);

    // Added behind the cache's back: a reused file does not know it...
    AddPatient({PatientId(2), "赵六", "zl", "000002"});
    ASSERT_TRUE(db.Exec("UPDATE patient SET name='王五五' WHERE id='" + PatientId(1) + "'"));
    // The file passes its checks and is taken as it is, without asking the table, so neither the
    // new row nor the changed name shows yet.
    OpenFileStore();
    EXPECT_EQ(Field(PatientId(2), 4), "");
    EXPECT_EQ(QuickBuffer.count, 1);
    // ...until the log names it, from the refresh time on.
    AddLog(NET_PATIENT_ADDED, "2024-03-05 14:07:00", PatientId(2));
    // One second before the stored refresh time of 14:07, so this entry is not read and the old
    // name stays, although the table has the new one.
    AddLog(NET_PATIENT_CHANGED, "2024-03-05 14:06:59", PatientId(1));
    now = now.addSecs(3600);
    RefreshQuickBuffer();
    EXPECT_EQ(Field(PatientId(2), 4), "赵六");
    EXPECT_EQ(Field(PatientId(1), 4), "王五");
    // The clock is at 15:07:09 by now. Unlike a load, a refresh that read the log leaves the time
    // cut to the hour.
    EXPECT_STREQ(QuickBuffer.refreshTime, "2024-03-05 15");
    CloseQuickBuffer();
    EXPECT_EQ(QFileInfo(DatPath()).size(), 30 + 2 * 179);
}

TEST_F(QuickBufferTest, UnsoundFileIsRebuilt)
{
    AddPatient({PatientId(1), "王五", "ww", "000001"});
    // Each entry spoils one byte of a sound file. The last byte is the NUL that ends the last
    // record, so the x there leaves that record without an end.
    const struct {
        const char *fault;
        qint64 offset;
        char byte;
    } faults[] = {
        {"version below 4", 0, 3}, {"status full", 1, 1},  {"status load failed", 1, 2},
        {"length field", 2, 7},    {"last byte", -1, 'x'}, {"short refresh time", 18, 0},
    };
    for (const auto &f : faults) {
        SCOPED_TRACE(f.fault);
        OpenFileStore();
        CloseQuickBuffer();
        PatchFile(f.offset, f.byte);
        // The patient is renamed after the fault while the store is closed. The file still holds
        // the former name, so finding the new one proves that the block was loaded from the table.
        ASSERT_TRUE(db.Exec("UPDATE patient SET name='" + QString::fromUtf8(f.fault) + "'"));
        OpenFileStore();
        EXPECT_EQ(Field(PatientId(1), 4), QString::fromUtf8(f.fault));
        EXPECT_EQ(QuickBuffer.count, 1);
        CloseQuickBuffer();
    }
    // A sound header over a damaged record: the record is checked and the
    // block loaded afresh, so the patient is found again.
    const struct {
        const char *fault, *at;
        int delta;
        char byte;
    } damaged[] = {
        {"a bar lost", "|ww|", 0, 'x'},
        {"a NUL inside", "ww|", 1, '\0'},
        {"the id garbled", "0000000001", 3, '\x01'},
    };
    for (const auto &d : damaged) {
        SCOPED_TRACE(d.fault);
        OpenFileStore();
        CloseQuickBuffer();
        QFile file(DatPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const qint64 at = file.readAll().indexOf(d.at);
        file.close();
        // A text that is not found gives -1, and one before the records would lie in the header.
        // Either would make the patch test something else.
        ASSERT_GT(at, 30);
        PatchFile(at + d.delta, d.byte);
        ASSERT_TRUE(db.Exec("UPDATE patient SET name='" + QString::fromUtf8(d.fault) + "'"));
        OpenFileStore();
        EXPECT_EQ(Field(PatientId(1), 4), QString::fromUtf8(d.fault));
        EXPECT_EQ(Search(QStringLiteral("000001")), QStringList{PatientId(1)});
        CloseQuickBuffer();
    }
    // Deleted on close: the next start builds a new file.
    OpenFileStore();
    QuickBuffer.deleteOnClose = true;
    CloseQuickBuffer();
    EXPECT_FALSE(QFile::exists(DatPath()));
}

TEST_F(QuickBufferTest, ExactlyOnePageOfPatientsLoadsComplete)
{
    // The sequence engine's table supplies the rows. The id is the number in upper-case
    // hexadecimal filled to 32 digits, so row 10000 has an id ending in 2710, which the last check
    // builds in the same way.
    ASSERT_TRUE(db.Exec("INSERT INTO patient(id,name,str1) SELECT lpad(hex(seq),32,'0'),concat('p',seq),seq FROM "
                        "seq_1_to_10000"));
    ReserveQuickBuffer();
    // A full page alone does not tell whether more rows follow, so count, status and index
    // together check that the load neither loses rows nor takes the end for an error.
    EXPECT_EQ(QuickBuffer.count, 10000);
    EXPECT_EQ(QuickBuffer.status, 0);
    EXPECT_EQ(QuickBuffer.index.Size(), 10000u);
    EXPECT_EQ(Field(QStringLiteral("%1").arg(QString::number(10000, 16).toUpper(), 32, u'0'), 4), "p10000");
}

TEST_F(QuickBufferTest, FatalSignalSavesTheFileAndWritesABacktrace)
{
    AddPatient({PatientId(1), "王五", "ww", "000001"});
    OpenFileStore();
    ASSERT_GT(QFileInfo(DatPath()).size(), 30 + 179);   // mapped with room to grow
    // The crash happens in a child, which inherits the open store and its mapping, so the test
    // process lives on to look at the files.
    const pid_t child = fork();
    if (child == 0) {
        InstallCrashDumpHandler();
        raise(SIGSEGV);
        // Reached only if the signal did not end the child. Leaving with _exit keeps the child
        // from running the rest of the tests, and the exit code 0 then fails the check for death
        // by signal.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The handler must still let the process die of the signal it caught, so that the parent sees
    // a crash and not a normal exit.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV);
    // Saving cuts the file from its mapped size down to the header and the one record.
    EXPECT_EQ(QFileInfo(DatPath()).size(), 30 + 179);
    const QStringList dumps = QDir(QuickFileFolder()).entryList({"*.dmp"});
    ASSERT_EQ(dumps.size(), 1);
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d\\.dmp$").match(dumps.first()).hasMatch());
    QFile dump(QuickFileFolder() + "/" + dumps.first());
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    EXPECT_TRUE(dump.readAll().startsWith("signal 11\n"));
}

TEST_F(QuickBufferTest, BarInsideAValueNeverSplitsTheRecord)
{
    AddPatient({PatientId(1), "王|五", "w|w", "00|01", "010|1", "13900000001"});
    ReserveQuickBuffer();
    // A bar in a value would shift the fields behind it, so the block holds the full-width bar in
    // its place. The mobile and the id are checked for that reason: they come after the replaced
    // values.
    EXPECT_EQ(Field(PatientId(1), 4), "王｜五");
    EXPECT_EQ(Field(PatientId(1), 3), "w｜w");
    EXPECT_EQ(Field(PatientId(1), 6), "13900000001");
    EXPECT_EQ(Field(PatientId(1), 9).trimmed(), PatientId(1));
    EXPECT_EQ(Search("13900000001"), QStringList{PatientId(1)});
    EXPECT_EQ(Search("王"), QStringList{PatientId(1)});

    // Written by the record and by one column: the fields after it stay put.
    CPatientRecord changed = Detached({PatientId(1), "赵|六", "z|l", "", "", "13700000002"});
    UpdateBuf(&changed, false);
    EXPECT_EQ(Field(PatientId(1), 4), "赵｜六");
    EXPECT_EQ(Field(PatientId(1), 6), "13700000002");
    UpdateBufColumn(LookupQuickRecord(PatientId(1).toUtf8().constData()), "a|b|c", 5);
    EXPECT_EQ(Field(PatientId(1), 5), "a｜b｜c");
    EXPECT_EQ(Field(PatientId(1), 6), "13700000002");
    EXPECT_EQ(Search("1370000"), QStringList{PatientId(1)});
}

// Running numbers far apart are read in several ranges at once; the block
// holds every patient once, in the order of the number, whatever the order
// of the rows in the table, also on the ranges' bounds.
TEST_F(QuickBufferTest, RangedLoadKeepsTheOrderOfTheRunningNumber)
{
    // The hand-picked numbers lie on and next to the quarters of this span and at its two ends,
    // where an off-by-one between neighbouring ranges would lose or repeat a patient.
    const qint64 span = kQuickLoadRanges * kQuickLoadRangeRows;
    std::vector<qint64> numbers = {span, 1, span / 2, span / 4, span / 4 - 1, span / 4 + 1, 3 * span / 4,
                                   3 * span / 4 + 1, span / 2 + 1, span / 2 - 1, 2, span - 1};
    // Fills the gaps with 7, 1004, 2001 and so on, so that the ranges between the picked bounds
    // hold rows too.
    for (qint64 n = 7; n < span; n += 997)
        numbers.push_back(n);
    // The loop may hit a number that was picked by hand, and unique drops only repeats that stand
    // side by side, so the sort has to come first. The sorted list is also the expected order of
    // the block.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    // Inserted from the highest number down.
    for (auto it = numbers.rbegin(); it != numbers.rend(); ++it)
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO patient(id,number,name,spell,str1) VALUES('%1',%2,'n%2','s','%2')")
                                .arg(PatientId(int(*it)))
                                .arg(*it)));
    ReserveQuickBuffer();
    ASSERT_EQ(QuickBuffer.status, 0);
    ASSERT_EQ(QuickBuffer.count, int(numbers.size()));
    QStringList ids;
    // Steps over each record and its NUL until the empty string that ends the block. This reads
    // the records in their stored order, which a lookup by id could not show.
    for (const char *record = QuickBuffer.records; *record; record += strlen(record) + 1)
        ids << RecordSearch::Fields(QString::fromUtf8(record)).value(8).trimmed();
    QStringList expected;
    for (qint64 n : numbers)
        expected << PatientId(int(n));
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(Search(QStringLiteral("n%1").arg(span / 4), "4"), QStringList{PatientId(int(span / 4))});
}

// The block holds a '|' inside a value as the full-width bar; a cached field
// asked for comes back as the table stores it, and a real full-width bar
// stays one.
TEST_F(QuickBufferTest, CachedFieldsComeBackAsStored)
{
    const struct {
        const char *name, *spell;
    } cases[] = {{"王|五", "w|w"}, {"李｜四", "l｜s"}, {"|甲|", "|"}, {"O`Brien", "ob"}, {"", ""}};
    for (size_t i = 0; i < std::size(cases); ++i)
        AddPatient({PatientId(int(i) + 1), cases[i].name, cases[i].spell, QStringLiteral("00000%1").arg(i)});
    ReserveQuickBuffer();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QByteArray id = PatientId(int(i) + 1).toUtf8();
        QString name, spell, number;
        // The last case has an empty name and must still return true: the result tells whether the
        // patient is cached, not whether the field has text. An id that is not cached returns
        // false, as the end of the test checks.
        ASSERT_TRUE(GetCachedPatientField(id.constData(), 4, name)) << cases[i].name;
        GetCachedPatientField(id.constData(), 3, spell);
        GetCachedPatientField(id.constData(), 2, number);
        EXPECT_EQ(name, QString::fromUtf8(cases[i].name));
        EXPECT_EQ(spell, QString::fromUtf8(cases[i].spell));
        EXPECT_EQ(number, QStringLiteral("00000%1").arg(i));
    }
    // The block itself still has the full-width bar, so the change back to the stored form happens
    // on reading.
    EXPECT_EQ(Field(PatientId(1), 4), "王｜五");
    QString none;
    EXPECT_FALSE(GetCachedPatientField(PatientId(9).toUtf8().constData(), 4, none));
}

// Typed text is looked for in the form the record writers store: an
// apostrophe as a back-quote, a backslash as a slash.
TEST_F(QuickBufferTest, TypedTextIsSearchedInItsStoredForm)
{
    AddPatient({PatientId(1), "O`Brien", "o`b", "000001"});
    AddPatient({PatientId(2), "Obama", "ob", "000002"});
    AddPatient({PatientId(3), "a/b", "ab", "000003"});
    ReserveQuickBuffer();
    RecordSearch search;
    search.SetSearchOrder(QStringLiteral("2|3|4|5|6"));
    const struct {
        const char *typed;
        QStringList found;
    } cases[] = {{"o'b", {PatientId(1)}},   {"o`b", {PatientId(1)}},   {"o'brien", {PatientId(1)}},
                 {"a\\b", {PatientId(3)}}, {"a/b", {PatientId(3)}},   {"ob", {PatientId(2)}},
                 {"'", {PatientId(1)}},      {"o\"b", {}}};
    for (const auto &c : cases) {
        QStringList ids;
        for (const QString &record : search.Search(QuickRecordBlock(), QString::fromUtf8(c.typed), 20))
            ids << record.section('|', 8).trimmed();
        EXPECT_EQ(ids, c.found) << c.typed;
    }
}

// The search over the text index gives what the walk over the block gives,
// in the same order, also after records were blanked, rewritten in place,
// moved by growing and appended.
TEST_F(QuickBufferTest, IndexedSearchAgreesWithTheWalk)
{
    // Row 17, for example, gets the name 李|, the initials lx, the number 000017, the phone 0571-17
    // and the mobile 13900134623. Names, initials and phones repeat across the rows, so many
    // searches have more hits than the limit and the order of the hits matters.
    ASSERT_TRUE(db.Exec("INSERT INTO patient(id,name,spell,str1,phone,mobile) SELECT lpad(hex(seq),32,'0'), "
                        "concat(elt(1+seq%4,'王','李','张','欧阳'),elt(1+seq%3,'伟','芳','|')), "
                        "concat(elt(1+seq%4,'w','l','z','oy'),elt(1+seq%3,'w','F','x')), lpad(seq,6,'0'), "
                        "concat('0571-',seq%97), concat('139',lpad(seq*7919%100000000,8,'0')) FROM seq_1_to_3000"));
    AddPatient({PatientId(9001), "末尾", "mw", "zzz999", "", "18800000009"});
    ReserveQuickBuffer();
    ASSERT_EQ(QuickBuffer.count, 3001);

    char *blanked = LookupQuickRecord(PatientId(17).toUtf8().constData());
    ClearQuickRecord(blanked);
    CPatientRecord shorter = Detached({PatientId(20), "新名", "xm", "abc123", "", "17700000020"});
    UpdateBuf(&shorter, false);
    // 120 characters of three bytes each make 360 bytes, far over the padded width, so this record
    // leaves its place.
    CPatientRecord grown = Detached({PatientId(30), QString(120, u'长'), "cz", "grown30", "", "16600000030"});
    UpdateBuf(&grown, false);
    CPatientRecord added = Detached({PatientId(9002), "新人|甲", "xr", "new001", "", "15500000001"});
    UpdateBuf(&added, true);
    // colnew is as long as the number 000040 it replaces, so only the text changes and the record
    // stays where it is.
    UpdateBufColumn(LookupQuickRecord(PatientId(40).toUtf8().constData()), "colnew", 2);

    // The list mixes old and new values of the changed records, single characters, pieces from the
    // middle of a value, both kinds of bar, upper and lower case, and texts without a hit.
    const char *texts[] = {"000017", "000020", "abc123", "xm", "新名", "grown30", "长长长", "new001", "新人｜甲",
                           "人｜", "colnew", "zzz999", "999", "mw", "末尾", "18800000009", "0571-9", "0571-96",
                           "139", "1390", "wwz", "oyx", "欧阳", "阳|", "|", "fx", "FX", "wF", "0000", "nothing",
                           "00300", "3000", "17700000020", "0|0", "w", "oy", "王伟"};
    const struct {
        const char *order;
        const char *aim;
    } rules[] = {{"2|3|4|5|6", ""}, {"3|4|6|5|2", ""}, {"3|4|6|5|2", "0571-1"}, {"4|9", ""}};
    for (const auto &rule : rules) {
        RecordSearch search;
        search.SetSearchOrder(rule.order);
        search.SetFilterString("5|6");
        search.SetFilterAim(rule.aim);
        for (const char *text : texts) {
            // With 20 the two searches must also stop at the same record; 5000 is more than the
            // 3002 patients ever put in, so there the full lists are compared.
            for (int most : {20, 5000}) {
                SCOPED_TRACE(std::string(rule.order) + " " + rule.aim + " " + text + " " + std::to_string(most));
                const QString typed = QString::fromUtf8(text);
                EXPECT_EQ(search.Search(QuickRecordBlock(), typed, most),
                          search.Search(QuickBuffer.records, nullptr, typed, most));
            }
        }
    }
    // The index answers what it holds, and finds the changed records.
    RecordSearch search;
    search.SetSearchOrder("2|3|4|5|6");
    // Two empty results would agree as well, so these counts make sure that the index really finds
    // the rewritten records and no longer finds the blanked one.
    EXPECT_EQ(search.Search(QuickRecordBlock(), "abc123", 20).size(), 1);
    EXPECT_EQ(search.Search(QuickRecordBlock(), "000017", 20).size(), 0);
    EXPECT_EQ(search.Search(QuickRecordBlock(), "colnew", 20).size(), 1);
}

TEST_F(QuickBufferTest, StoreGrowsByRemappingAndKeepsEveryRecord)
{
    AddPatient({PatientId(1), "王五", "ww", "000001"});
    for (bool fileMode : {false, true}) {
        SCOPED_TRACE(fileMode ? "file" : "memory");
        if (fileMode)
            OpenFileStore();
        else
            ReserveQuickBuffer();
        EXPECT_LE(QuickBuffer.mapSize, kQuickInitialSize);
        const uint32_t before = QuickBuffer.mapSize;
        // Lowering the capacity by hand spares the test from filling the whole store: a padded
        // record needs 179 bytes and only 100 are left.
        QuickBuffer.capacity = QuickBuffer.used + 100;   // the next append must grow the store
        for (int i = 2; i < 40; ++i) {
            CPatientRecord added = Detached({PatientId(i), "新" + QString::number(i), "x", QString::number(i)});
            UpdateBuf(&added, true);
        }
        EXPECT_GT(QuickBuffer.mapSize, before);
        EXPECT_EQ(QuickBuffer.status, 0);
        EXPECT_EQ(QuickBuffer.count, 39);
        EXPECT_EQ(Field(PatientId(1), 4), "王五");
        EXPECT_EQ(Field(PatientId(39), 4), "新39");
        EXPECT_EQ(Search("新39"), QStringList{PatientId(39)});
        // 新3 itself and 新30 to 新39, eleven in all.
        EXPECT_EQ(Search("新3").size(), 11);
        CloseQuickBuffer();
    }
    // The file written after growing is sound and reused.
    OpenFileStore();
    // The table has a single patient, since the other 38 went to the cache alone, so 39 can only
    // come from the file.
    EXPECT_EQ(QuickBuffer.count, 39);
    EXPECT_EQ(Field(PatientId(39), 4), "新39");
}

// A process killed while pat.dat is open leaves a file the next start does
// not trust: the header is written only when the store is closed.
TEST_F(QuickBufferTest, FileLeftByAKilledProcessIsRebuilt)
{
    AddPatient({PatientId(1), "王五", "ww", "000001"});
    for (bool reused : {false, true}) {
        SCOPED_TRACE(reused ? "reused file" : "new file");
        if (reused) {
            OpenFileStore();
            CloseQuickBuffer();
        }
        OpenFileStore();
        CPatientRecord added = Detached({PatientId(2), "赵六", "zl", "000002"});
        UpdateBuf(&added, true);
        QFile file(DatPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Read while the store is open, because CloseQuickBuffer writes the header that makes the
        // file sound. The bytes are put back after that close.
        const QByteArray atKill = file.readAll();   // the shared mapping as a kill leaves it
        file.close();
        CloseQuickBuffer();
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(atKill);
        file.close();
        ASSERT_TRUE(db.Exec("UPDATE patient SET name='王五改' WHERE id='" + PatientId(1) + "'"));
        OpenFileStore();
        EXPECT_EQ(Field(PatientId(1), 4), "王五改");
        // Patient 2 is in the killed file but was never in the table, so an empty field proves
        // that the file was thrown away and the block loaded afresh.
        EXPECT_EQ(Field(PatientId(2), 4), "");
        CloseQuickBuffer();
        ASSERT_TRUE(db.Exec("UPDATE patient SET name='王五' WHERE id='" + PatientId(1) + "'"));
    }
}

// pat.dat on a filesystem that fills up: the cache goes on in memory and
// says so, with no signal. Runs itself again in a private mount namespace
// with a small tmpfs; skipped where no such namespace can be made.
TEST_F(QuickBufferTest, FullDiskKeepsTheCacheInMemory)
{
    const QString smallFs = qEnvironmentVariable("Q8_SMALL_FS");
    // The variable tells the two runs apart: unset, the test starts itself again inside the
    // namespace and judges the result; set, it is that inner run and does the real checks.
    if (smallFs.isEmpty()) {
        // Any result but 0 skips the test, also when unshare cannot be started at all.
        if (QProcess::execute("unshare", {"-rm", "true"}) != 0)
            GTEST_SKIP() << "no private mount namespace here (unshare -rm failed): full disk not tested";
        QTemporaryDir mountPoint;
        ASSERT_TRUE(mountPoint.isValid());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("Q8_SMALL_FS", mountPoint.path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // After sh -c the arguments count from $0: the mount point, then the test program, then
        // the filter. The exec puts the test in the shell's place, so its exit code comes back
        // directly, and 77 is left to mean that the mount failed.
        child.start("unshare", QStringList{"-rm", "sh", "-c",
                                           "mount -t tmpfs -o size=17m tmpfs \"$0\" || exit 77; exec \"$1\" "
                                           "--gtest_filter=\"$2\"",
                                           mountPoint.path(), QCoreApplication::applicationFilePath(),
                                           "QuickBufferTest.FullDiskKeepsTheCacheInMemory"});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        if (child.exitCode() == 77)
            GTEST_SKIP() << "no tmpfs could be mounted: full disk not tested";
        // Writing to a mapped page for which the filesystem has no room raises SIGBUS, which would
        // show here as a crash and not as a failed check.
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.constData();
        EXPECT_EQ(child.exitCode(), 0) << output.constData();
        return;
    }
    // pat.dat beside a copy of the Config.xml on the small filesystem.
    const QString config = smallFs + "/Config.xml";
    // The folder of pat.dat follows the configuration file, so pointing the variable at a copy
    // moves the store onto the small filesystem.
    ASSERT_TRUE(QFile::copy(ConfigXmlPath(), config));
    qputenv("Q8_CONFIG_XML", config.toUtf8());
    AddPatient({PatientId(1), "王五", "ww", "000001"});
    OpenFileStore();
    // A set view means that the block is mapped from pat.dat; it being null further down means
    // that the cache has gone over to memory.
    ASSERT_TRUE(QuickBuffer.view);
    // Fill what is left, then make the next append grow the file.
    const auto fillDisk = [&smallFs] {
        QFile filler(smallFs + "/filler");
        if (!filler.open(QIODevice::Append))
            return;
        const QByteArray chunk(16 * 1024, 'f');
        // The flush belongs in the condition, since write may only fill the file object's buffer
        // and the full disk shows when that is written out.
        while (filler.write(chunk) == chunk.size() && filler.flush()) {
        }
    };
    fillDisk();
    QuickBuffer.capacity = QuickBuffer.used + 100;
    CPatientRecord added = Detached({PatientId(2), "赵六", "zl", "000002"});
    UpdateBuf(&added, true);
    EXPECT_FALSE(QuickBuffer.view);
    EXPECT_EQ(QuickBuffer.status, 0);
    // Both the record that caused the growth and the one loaded earlier must survive the change
    // from file to memory.
    EXPECT_EQ(Search("zl"), QStringList{PatientId(2)});
    EXPECT_EQ(Search("ww"), QStringList{PatientId(1)});
    EXPECT_FALSE(capture.Lines().filter("只在内存中运行").isEmpty());
    CloseQuickBuffer();
    fillDisk();

    // A start on the full disk loads into memory from the beginning.
    AddPatient({PatientId(2), "赵六", "zl", "000002"});
    OpenFileStore();
    EXPECT_FALSE(QuickBuffer.view);
    EXPECT_EQ(QuickBuffer.count, 2);
    EXPECT_EQ(Search("zl"), QStringList{PatientId(2)});
}

} // namespace
