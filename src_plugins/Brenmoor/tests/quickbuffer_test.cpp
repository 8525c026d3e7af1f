// The quick-lookup cache over the fixture database: the block the search
// edit scans, lookups, record writes that stay in place or move, pat.dat
// kept between runs or rebuilt, and the refresh from the operation log.
#include "patienttestbase.h"

#include "bufferfunctions.h"
#include "crashdump.h"
#include "patientglobals.h"
#include "patientrecord.h"

#include "recordsearch.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kDoctor = QStringLiteral("d0c0000000000000000000000000d0c1");

class QuickBufferTest : public PatientTestBase {
protected:
    void SetUp() override
    {
        PatientTestBase::SetUp();
        StartDatabaseModule();
        CreateTables();
    }

    QString DatPath() const { return QuickFileFolder() + "/pat.dat"; }

    QString Field(const QString &id, int n)
    {
        QString out;
        GetCachedPatientField(id.toUtf8().constData(), n, out);
        return out;
    }

    QStringList Search(const QString &typed, const char *order = "2|3|4|5|6")
    {
        RecordSearch search;
        search.SetSearchOrder(order);
        QStringList ids;
        for (const QString &record : search.Search(QuickBuffer.records, nullptr, typed, 20))
            ids << record.section('|', 8).trimmed();
        return ids;
    }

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

    void OpenFileStore()
    {
        QuickBuffer.count = 0;
        QuickBuffer.used = 0;
        memset(QuickBuffer.refreshTime, 0, sizeof QuickBuffer.refreshTime);
        OpenQuickIndexFile();
    }

    void PatchFile(qint64 offset, char byte)
    {
        QFile file(DatPath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(offset < 0 ? file.size() + offset : offset);
        file.write(&byte, 1);
    }
};

TEST_F(QuickBufferTest, EmptyTableGivesAnEmptyBlockAndAFileThatIsRebuilt)
{
    ReserveQuickBuffer();
    ASSERT_TRUE(QuickBuffer.records);
    EXPECT_EQ(QuickBuffer.records[0], 0);
    EXPECT_EQ(QuickBuffer.count, 0);
    EXPECT_TRUE(QuickBuffer.index.IsEmpty());
    CloseQuickBuffer();
    EXPECT_EQ(LookupQuickRecord(PatientId(1).toUtf8().constData()), nullptr);

    OpenFileStore();
    CloseQuickBuffer();
    EXPECT_EQ(QFileInfo(DatPath()).size(), 30);
    AddPatient({PatientId(1), "王五", "ww", "000001"});
    OpenFileStore();
    EXPECT_EQ(Field(PatientId(1), 4), "王五");
    EXPECT_STREQ(QuickBuffer.refreshTime, "2024-03-05 14:07");
}

TEST_F(QuickBufferTest, RecordsArePaddedAndFoundByNumberInitialsNameAndPhone)
{
    AddPatient({PatientId(1), "张三丰", "zsf", "000101", "010-6655", "13900001111", kDoctor, kDoctor});
    AddPatient({PatientId(2), "李四", "ls", "000102", "021-7788", "13700002222"});
    AddPatient({PatientId(3), QString(30, 'a'), "", "", QString(42, '3'), "", kDoctor, kDoctor});   // 177 bytes
    AddPatient({PatientId(4), QString(30, 'b'), "", "", QString(43, '4'), "", kDoctor, kDoctor});   // 178 bytes
    AddPatient({PatientId(5), QString(30, 'c'), "", "", QString(60, '5'), QString(60, '6'), kDoctor, kDoctor});
    ReserveQuickBuffer();
    EXPECT_EQ(QuickBuffer.count, 5);
    EXPECT_EQ(QuickBuffer.status, 0);

    const char *first = LookupQuickRecord(PatientId(1).toUtf8().constData());
    ASSERT_TRUE(first);
    EXPECT_EQ(strlen(first), 178u);
    EXPECT_EQ(QByteArray(first).trimmed(), "0|000101|zsf|张三丰|010-6655|13900001111|" + kDoctor.toUtf8() + "|" +
                                              kDoctor.toUtf8() + "|" + PatientId(1).toUtf8());
    const char *third = LookupQuickRecord(PatientId(3).toUtf8().constData());
    EXPECT_EQ(strlen(third), 178u);
    EXPECT_EQ(third[176], '3');   // the last character of the id
    EXPECT_EQ(third[177], ' ');
    EXPECT_EQ(strlen(LookupQuickRecord(PatientId(4).toUtf8().constData())), 178u);
    EXPECT_EQ(strlen(LookupQuickRecord(PatientId(5).toUtf8().constData())), 255u);
    EXPECT_EQ(QuickBuffer.used, 4u * 179 + 256);

    QString out;
    EXPECT_TRUE(GetQuickField(first, out, 9));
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
    char *before = LookupQuickRecord(id.constData());
    const uint32_t usedBefore = QuickBuffer.used;

    CPatientRecord shorter = Detached({PatientId(1), "王", "w", "1"});
    UpdateBuf(&shorter, false);
    EXPECT_EQ(LookupQuickRecord(id.constData()), before);
    EXPECT_EQ(strlen(before), 178u);
    EXPECT_EQ(Field(PatientId(1), 4), "王");
    EXPECT_EQ(QuickBuffer.used, usedBefore);

    CPatientRecord longer = Detached({PatientId(1), QString(200, 'x'), "w", "1"}, "1");
    UpdateBuf(&longer, false);
    char *after = LookupQuickRecord(id.constData());
    EXPECT_NE(after, before);
    EXPECT_EQ(QByteArray(before).trimmed(), "");   // blank: no lookup finds it
    EXPECT_EQ(Field(PatientId(1), 1), "1");
    EXPECT_EQ(Field(PatientId(1), 4), QString(200, 'x'));
    EXPECT_EQ(QuickBuffer.count, 2);
    EXPECT_EQ(FindQuickRecord(id.constData()), after);
    EXPECT_EQ(Search("ww", "3"), QStringList());

    // A new patient is appended and counted.
    CPatientRecord added = Detached({PatientId(3), "孙七", "sq", "000003"});
    UpdateBuf(&added, true);
    EXPECT_EQ(QuickBuffer.count, 3);
    EXPECT_EQ(Search("sq", "3"), QStringList{PatientId(3)});

    // A full store takes nothing and says so.
    QuickBuffer.capacity = QuickBuffer.used + 100;
    CPatientRecord refused = Detached({PatientId(4), "周八", "zb", "000004"});
    UpdateBuf(&refused, true);
    EXPECT_EQ(QuickBuffer.status, 1);
    EXPECT_EQ(LookupQuickRecord(PatientId(4).toUtf8().constData()), nullptr);
    EXPECT_TRUE(capture.HasLine("TOLV: UpdateBuf 缓冲区空间不足"));
}

TEST_F(QuickBufferTest, ColumnUpdateKeepsTheWidthOrMovesTheRecord)
{
    AddPatient({PatientId(1), "王五", "ww", "000001", "12345678"});
    ReserveQuickBuffer();
    const QByteArray id = PatientId(1).toUtf8();
    char *record = LookupQuickRecord(id.constData());

    UpdateBufColumn(record, "", 5);
    EXPECT_EQ(Field(PatientId(1), 5), "        ");
    UpdateBufColumn(record, "987", 5);
    EXPECT_EQ(Field(PatientId(1), 5), "987     ");
    UpdateBufColumn(record, kDoctor.toUtf8().constData(), 7);
    EXPECT_EQ(LookupQuickRecord(id.constData()), record);
    EXPECT_EQ(strlen(record), 178u);
    EXPECT_EQ(Field(PatientId(1), 7), kDoctor);
    EXPECT_EQ(Field(PatientId(1), 9).trimmed(), PatientId(1));

    const QByteArray wide(150, 'n');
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
    OpenFileStore();
    EXPECT_EQ(Field(PatientId(2), 4), "");
    EXPECT_EQ(QuickBuffer.count, 1);
    // ...until the log names it, from the refresh time on.
    AddLog(NET_PATIENT_ADDED, "2024-03-05 14:07:00", PatientId(2));
    AddLog(NET_PATIENT_CHANGED, "2024-03-05 14:06:59", PatientId(1));
    now = now.addSecs(3600);
    RefreshQuickBuffer();
    EXPECT_EQ(Field(PatientId(2), 4), "赵六");
    EXPECT_EQ(Field(PatientId(1), 4), "王五");
    EXPECT_STREQ(QuickBuffer.refreshTime, "2024-03-05 15");
    CloseQuickBuffer();
    EXPECT_EQ(QFileInfo(DatPath()).size(), 30 + 2 * 179);
}

TEST_F(QuickBufferTest, UnsoundFileIsRebuilt)
{
    AddPatient({PatientId(1), "王五", "ww", "000001"});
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
        ASSERT_TRUE(db.Exec("UPDATE patient SET name='" + QString::fromUtf8(f.fault) + "'"));
        OpenFileStore();
        EXPECT_EQ(Field(PatientId(1), 4), QString::fromUtf8(f.fault));
        EXPECT_EQ(QuickBuffer.count, 1);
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
    ASSERT_TRUE(db.Exec("INSERT INTO patient(id,name,str1) SELECT lpad(hex(seq),32,'0'),concat('p',seq),seq FROM "
                        "seq_1_to_10000"));
    ReserveQuickBuffer();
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
    const pid_t child = fork();
    if (child == 0) {
        InstallCrashDumpHandler();
        raise(SIGSEGV);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV);
    EXPECT_EQ(QFileInfo(DatPath()).size(), 30 + 179);
    const QStringList dumps = QDir(QuickFileFolder()).entryList({"*.dmp"});
    ASSERT_EQ(dumps.size(), 1);
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d\\.dmp$").match(dumps.first()).hasMatch());
    QFile dump(QuickFileFolder() + "/" + dumps.first());
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    EXPECT_TRUE(dump.readAll().startsWith("signal 11\n"));
}

} // namespace
