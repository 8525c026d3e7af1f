// The SIDEXIS exchange played with files in a temporary folder: requests
// appended to the command file after the dialog, records taken from the
// local mailbox one per poll under a lock, images imported and announced
// patients created and answered.
#include "devicefixture.h"

#include "cdlgslida.h"
#include "devicereceiverwnd.h"
#include "logintransaction.h"
#include "sidexisexchange.h"
#include "slidamailbox.h"
#include "trace.h"
#include "trevassa.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStringEncoder>
#include <QSysInfo>
#include <QTest>

#include <thread>

namespace {

// Kept at file level because CaptureSidexisTrace is a free function and has no fixture to write
// to. It outlives each test, so SetUp empties it, and tests that loop over cases empty it again
// between them.
QStringList sidexisTraces;

void CaptureSidexisTrace(const QString &line)
{
    sidexisTraces << line;
}

// Gives the same empty bytes for a missing file as for an empty one, so tests that care about the
// difference ask QFile::exists as well.
QByteArray ReadAllOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole content and creates the file when it is missing. A failed ASSERT here leaves
// this helper but not the test that called it.
void WriteAllTo(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A record as SIDEXIS writes it: the fields in GB18030, each with its zero byte.
QByteArray SidexisRecord(char kind, const QStringList &fields)
{
    // Two bytes are held back for the length, which is known once the rest is in place. With the
    // single field "A1" the record is 2 + 2 + 3 + 2 = 9 bytes: length, kind with its zero, text
    // with its zero, CR LF.
    QByteArray bytes(2, '\0');
    bytes.append(kind).append('\0');
    QStringEncoder encoder("GB18030");
    for (const QString &field : fields)
        bytes.append(QByteArray(encoder(field))).append('\0');
    bytes.append("\r\n");
    // Low byte first, counting the whole record including these two bytes and the CR LF. A record
    // of 300 bytes (0x012C) starts with 2C 01.
    bytes[0] = char(bytes.size() & 0xFF);
    bytes[1] = char(bytes.size() >> 8);
    return bytes;
}

// The second field stays A123 whatever patientId is, so a test passing an unknown id shows that
// the patient is looked up by the fourth field. The date 15.12.2026 and the type 01XP come back in
// the import line the tests expect.
QByteArray ImageReady(const QString &patientId, const QString &imageFile)
{
    return SidexisRecord('M', {QStringLiteral("王小明"), QStringLiteral("A123"), QStringLiteral("02.01.1990"), patientId,
                               QStringLiteral("01XP"), QStringLiteral("15.12.2026"), QStringLiteral("10:11:12"), QStringLiteral("x"),
                               imageFile, QStringLiteral("\\\\*\\SIDEXIS"), QStringLiteral("\\\\ws\\PM"), QStringLiteral("y")});
}

// Without an id the fourth field is empty and the new patient is expected to get a generated one;
// with an id, that id is expected to be used.
QByteArray PatientAnnounced(const QString &name, const QString &sex, const QString &birth, const QString &id = QString())
{
    return SidexisRecord('N', {name, QStringLiteral("S-77"), birth, id, sex, QStringLiteral("张医生"),
                               QStringLiteral("\\\\*\\SIDEXIS"), QStringLiteral("\\\\ws\\PM")});
}

// The records of a command file, each cut at its own length field.
QList<QByteArray> RecordsIn(const QByteArray &file)
{
    // Stops at the first length that cannot be right and drops the rest without a word, so a
    // caller that must know nothing was left over has to compare sizes. The minimum of 6 is a
    // record without fields, and it also keeps a zero length from looping for ever.
    QList<QByteArray> records;
    for (qsizetype at = 0; at + 2 <= file.size();) {
        const int length = quint8(file[at]) | (quint8(file[at + 1]) << 8);
        if (length < 6 || at + length > file.size())
            break;
        records << file.mid(at, length);
        at += length;
    }
    return records;
}

// The texts of a written record's fields, in order.
QStringList FieldsOf(const QByteArray &record)
{
    // Cuts the four leading bytes and the closing CR LF, then splits at the zero bytes. Since the
    // last field has its zero too, "A1", 0, "B", 0 splits into "A1", "B" and an empty text, which
    // is removed again. Splitting before decoding works because no GB18030 character but NUL
    // contains a zero byte.
    QStringDecoder decoder("GB18030");
    QStringList fields;
    for (const QByteArray &field : record.mid(4, record.size() - 6).split('\0'))
        fields << QString(decoder(field));
    fields.removeLast();
    return fields;
}

} // namespace

// Plays SIDEXIS with two files under the test's home folder. A test calls StartSidexis first,
// since Answer and PollOnce need the module it creates; then it either makes a request through
// OnXrayAcquire and reads commandFile, or fills mailbox and polls.
class SidexisTest : public DeviceTest {
protected:
    // Both files must exist before the module starts: a missing command file is an error for the
    // module, not something it creates.
    void SetUp() override
    {
        DeviceTest::SetUp();
        sidexisTraces.clear();
        SetTraceSink(&CaptureSidexisTrace);
        commandFile = QDir(home.path()).filePath(QStringLiteral("pdata/siomin.sdx"));
        mailbox = QDir(home.path()).filePath(QStringLiteral("pdata/Partner.sdx"));
        QDir(home.path()).mkpath(QStringLiteral("pdata"));
        WriteAllTo(commandFile, QByteArray());
        WriteAllTo(mailbox, QByteArray());
        bus.AddHandler(PM_UI_NOTIFY_STICKY, [this](intptr_t a, intptr_t) {
            stickies << QString::fromUtf8(BusArgA<PM_UI_NOTIFY_STICKY>(a));
        });
        // Stands in for the log module. With refuseLogs set it clears objId and returns before
        // LogLineInTransaction is called; otherwise a line is noted once that call succeeds. The
        // three texts are filled in one pass, which leaves %4 for the token.
        bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
            LOG_RECORD *log = BusArgA<PM_LOG_WRITE>(a);
            if (refuseLogs)
                log->objId = nullptr;
            if (refuseLogs || !LogLineInTransaction(log))
                return;
            logs << QStringLiteral("%1 %2 %3 %4").arg(QString::fromUtf8(log->oper), QString::fromUtf8(log->obj),
                                                      QString::fromUtf8(log->objId)).arg(log->token);
        });
        // Writes the second entry of the array the caller passes in; the name must turn up as the
        // sixth field of the N record.
        bus.AddHandler(PM_PATIENT_GET_LAST_DOCTOR, [](intptr_t, intptr_t b) {
            BusArgB<PM_PATIENT_GET_LAST_DOCTOR>(b)[1] = QStringLiteral("李医生");
        });
    }
    // Undoes SetUp in reverse, so that this file's function does not stay installed as the sink
    // for tests that follow.
    void TearDown() override
    {
        SetTraceSink(nullptr);
        DeviceTest::TearDown();
    }

    // Kind 3 on these files; the watcher is stopped so that each test polls by hand.
    void StartSidexis(bool receiveNew = false)
    {
        Configure({{QStringLiteral("Device_Type"), QStringLiteral("3")}, {QStringLiteral("MailBoxFile_SIDEXIS"), commandFile},
                   {QStringLiteral("MailBoxFile_PM"), mailbox},
                   {QStringLiteral("Receive_New"), receiveNew ? QStringLiteral("true") : QStringLiteral("false")}});
        Start();
        // Must follow Start, which sets the watcher going. Left running, it could take records
        // between a test's own polls, and the checks of what one poll leaves behind would fail by
        // chance.
        module->Receiver()->Stop();
    }
    // Confirms every request dialog, first letting the test set it up.
    void Answer(const std::function<void(CDlgSLIDA &)> &setUp = {})
    {
        // Clicks the dialog's own button instead of returning true, so the dialog's checks run and
        // a refused input comes back as not accepted. setUp is copied because the callback is
        // called long after Answer has returned; a second Answer replaces the first.
        module->Sidexis()->SetConfirm([this, setUp](CDlgSLIDA &dialog) {
            ++dialogs;
            if (setUp)
                setUp(dialog);
            for (QPushButton *button : dialog.findChildren<QPushButton *>())
                if (button->text() == QStringLiteral("发送拍照请求"))
                    button->click();
            return dialog.result() == QDialog::Accepted;
        });
    }
    // One poll on a thread of its own, as the watcher runs it.
    void PollOnce()
    {
        // This thread keeps handling events while the poll runs, so a poll that waits for work on
        // the user-interface thread gets its answer; a bare join would leave both waiting. The
        // flag is atomic because the other thread sets it.
        std::atomic<bool> done{false};
        std::thread watcher([this, &done] {
            module->Sidexis()->PollMailbox();
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        watcher.join();
        // Handles what the poll posted between the last round of the loop and its end.
        QCoreApplication::processEvents();
    }

    // The module appends its requests and its answers to announced patients here; tests read it
    // back with RecordsIn.
    QString commandFile;
    // Tests write here what SIDEXIS would send, and each poll takes the first record away.
    QString mailbox;
    QStringList stickies;
    QStringList logs;
    bool refuseLogs = false;   // the log module fails every write
    int dialogs = 0;
};

// The text already in the file shows that a request is appended and does not overwrite. The
// patient's row is expected converted: 男 becomes M, and 19900102 becomes 02.01.1990.
TEST_F(SidexisTest, ARequestAppendsNAAndXForTheConfirmedPatient)
{
    StartSidexis();
    AddPatient(QStringLiteral("p1"), QStringLiteral("王小明"), QStringLiteral("男"), QStringLiteral("19900102"), QStringLiteral("A123"));
    SelectPatient(QStringLiteral("p1"), QStringLiteral("王小明"));
    WriteAllTo(commandFile, "old");
    Answer([](CDlgSLIDA &dialog) {
        // The dialog has not been shown, so isVisible would be false for every child; isVisibleTo
        // tells whether the button would appear with it.
        EXPECT_FALSE(dialog.findChild<QRadioButton *>(QStringLiteral("pregnant"))->isVisibleTo(&dialog));
        dialog.resize(760, 420);
        dialog.grab().save(QStringLiteral(Q8_BUILD_DIR "/sidexis-request.png"));
    });
    module->OnXrayAcquire(requester, 1);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("您已向SIDEXIS系统发出拍片请求！")});
    const QByteArray file = ReadAllOf(commandFile);
    ASSERT_TRUE(file.startsWith("old"));
    const QList<QByteArray> records = RecordsIn(file.mid(3));
    ASSERT_EQ(records.size(), 3);
    // RecordsIn drops what it cannot cut, so it is the sum that proves nothing is left over. It
    // also catches lengths counted in characters: 王小明 is three characters but six bytes.
    EXPECT_EQ(records[0].size() + records[1].size() + records[2].size(), file.size() - 3);   // lengths are the bytes
    // A longer machine name is expected cut to 15 characters, both in the sender's address and in
    // the A record's fifth field.
    const QString host = QSysInfo::machineHostName().left(15);
    const QString from = QStringLiteral("\\\\") + host + QStringLiteral("\\PM");
    const QString to = QStringLiteral("\\\\*\\SIDEXIS");
    EXPECT_EQ(records[0][2], 'N');
    EXPECT_EQ(FieldsOf(records[0]), (QStringList{QStringLiteral("王小明"), "A123", "02.01.1990", "p1", "M", QStringLiteral("李医生"), from, to}));
    EXPECT_EQ(records[1][2], 'A');
    // The sixth and seventh fields are left out of the comparison; the list from the eighth on
    // must hold exactly the two addresses, which fixes the record at nine fields.
    const QStringList a = FieldsOf(records[1]);
    EXPECT_EQ(a.mid(0, 5), (QStringList{QStringLiteral("王小明"), "A123", "02.01.1990", "p1", host}));
    EXPECT_EQ(a.mid(7), (QStringList{from, to}));
    EXPECT_EQ(records[2][2], 'X');
    const QStringList x = FieldsOf(records[2]);
    ASSERT_EQ(x.size(), 14);
    EXPECT_EQ(x[0], QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("01"));
    // Sex, the answer to the pregnancy question, image type and name. N and 01XP are what goes out
    // when the dialog is confirmed untouched.
    EXPECT_EQ(x.mid(5, 4), (QStringList{"M", "N", "01XP", QStringLiteral("王小明")}));
}

// The file is emptied before each request, so the third record is the X record of that round. Its
// first field is eight date characters and the counter; mid(8) leaves "07" for the seventh
// request. The hundredth must grow to three digits and not wrap or be cut.
TEST_F(SidexisTest, TheRequestCounterRunsOnThroughTheRun)
{
    StartSidexis();
    AddPatient(QStringLiteral("p1"), QStringLiteral("王小明"), QStringLiteral("男"), QStringLiteral("19900102"), QStringLiteral("A123"));
    SelectPatient(QStringLiteral("p1"), QStringLiteral("王小明"));
    Answer();
    QMap<int, QString> ends;
    for (int n = 1; n <= 100; ++n) {
        WriteAllTo(commandFile, QByteArray());
        module->OnXrayAcquire(requester, 1);
        const QList<QByteArray> records = RecordsIn(ReadAllOf(commandFile));
        ASSERT_EQ(records.size(), 3) << n;
        if (n == 7 || n == 100)
            ends[n] = FieldsOf(records[2]).value(0).mid(8);
    }
    EXPECT_EQ(ends.value(7), QStringLiteral("07"));
    EXPECT_EQ(ends.value(100), QStringLiteral("100"));
}

// The patient's own id has 32 characters, so the record number has to take its place. The second
// number has 21 characters, one more than the box allows, and then no record at all may be
// written.
TEST_F(SidexisTest, ALongIdTravelsAsTheRecordNumberUpToTwentyCharacters)
{
    struct Case {
        const char *number;
        const char *patientId;   // "" when nothing may be written
        const char *box;
    } cases[] = {
        {"A123", "A123", "您已向SIDEXIS系统发出拍片请求！"},
        {"123456789012345678901", "", "病历号的长度不能大于20位！"},
    };
    StartSidexis();
    Answer();
    const QString longId = QStringLiteral("0123456789abcdef0123456789abcdef");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        // Both rounds add a patient under the same id, so the first one's row has to go before the
        // second is added.
        db.Exec("DELETE FROM patient");
        boxes.clear();
        WriteAllTo(commandFile, QByteArray());
        AddPatient(longId, QStringLiteral("李四"), QStringLiteral("女"), QStringLiteral("1990"), QString::fromLatin1(c.number));
        SelectPatient(longId, QStringLiteral("李四"));
        module->OnXrayAcquire(requester, 1);
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(c.box)});
        const QList<QByteArray> records = RecordsIn(ReadAllOf(commandFile));
        if (*c.patientId) {
            ASSERT_EQ(records.size(), 3);
            // The birth date "1990" is not a full date and is expected to go out as the fixed
            // 01.01.2000, not as a day in 1990.
            EXPECT_EQ(FieldsOf(records[0]).mid(2, 3), (QStringList{"01.01.2000", QString::fromLatin1(c.patientId), "F"}));
        } else {
            EXPECT_TRUE(records.isEmpty());
        }
    }
}

// The question starts unanswered as "no", and ticking it turns the seventh field of the X record
// from N to P.
TEST_F(SidexisTest, ThePregnancyQuestionIsAskedOfWomenOnly)
{
    StartSidexis();
    AddPatient(QStringLiteral("p2"), QStringLiteral("李四"), QStringLiteral("女"), QStringLiteral("19800102"), QStringLiteral("B1"));
    SelectPatient(QStringLiteral("p2"), QStringLiteral("李四"));
    Answer([](CDlgSLIDA &dialog) {
        auto *pregnant = dialog.findChild<QRadioButton *>(QStringLiteral("pregnant"));
        EXPECT_TRUE(pregnant->isVisibleTo(&dialog));
        EXPECT_FALSE(pregnant->isChecked());
        pregnant->setChecked(true);
    });
    module->OnXrayAcquire(requester, 1);
    const QList<QByteArray> records = RecordsIn(ReadAllOf(commandFile));
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(FieldsOf(records[2]).mid(5, 2), (QStringList{"F", "P"}));
}

// The code is the two-digit tooth followed by XI. Cell (2, 8) of the permanent picker gives 28,
// while cell (1, 5) of the primary picker gives 55, its first digit being four higher than the
// row. With 牙片 chosen and no tooth picked there are no digits, and the request is refused.
TEST_F(SidexisTest, TheImageTypeComesFromTheKindOrTheTooth)
{
    struct Case {
        const char *what;
        std::function<void(CDlgSLIDA &)> choose;
        const char *code;   // "" when refused
    } cases[] = {
        {"牙片 without a tooth", [](CDlgSLIDA &) {}, ""},
        {"permanent 28", [](CDlgSLIDA &d) {
             QTest::mouseClick(d.PermanentTeeth(), Qt::LeftButton, {}, d.PermanentTeeth()->CellRect(2, 8).center());
         }, "28XI"},
        {"primary 55", [](CDlgSLIDA &d) {
             QTest::mouseClick(d.PermanentTeeth(), Qt::LeftButton, {}, d.PermanentTeeth()->CellRect(1, 1).center());
             QTest::mouseClick(d.PrimaryTeeth(), Qt::LeftButton, {}, d.PrimaryTeeth()->CellRect(1, 5).center());
             EXPECT_EQ(d.PermanentTeeth()->GetPos(), QString());   // one picker's choice clears the other
         }, "55XI"},
    };
    StartSidexis();
    AddPatient(QStringLiteral("p1"), QStringLiteral("王小明"), QStringLiteral("男"), QStringLiteral("19900102"), QStringLiteral("A123"));
    SelectPatient(QStringLiteral("p1"), QStringLiteral("王小明"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        WriteAllTo(commandFile, QByteArray());
        Answer([&c](CDlgSLIDA &dialog) {
            // Shown for real, since isVisible needs a visible parent and the clicks need the
            // pickers laid out. The kind is chosen before c.choose runs because the tooth pickers
            // are used with 牙片.
            dialog.show();
            for (QRadioButton *kind : dialog.findChildren<QRadioButton *>())
                if (kind->text() == QStringLiteral("牙片"))
                    kind->click();
            EXPECT_TRUE(dialog.PermanentTeeth()->isVisible());
            c.choose(dialog);
        });
        module->OnXrayAcquire(requester, 1);
        const QList<QByteArray> records = RecordsIn(ReadAllOf(commandFile));
        if (*c.code) {
            ASSERT_EQ(records.size(), 3);
            EXPECT_EQ(FieldsOf(records[2]).value(7), QString::fromLatin1(c.code));
        } else {
            EXPECT_EQ(boxes, QStringList{QStringLiteral("图像类型输入不正确！应该是2位数字加两位字母！")});
            EXPECT_TRUE(records.isEmpty());
        }
    }
}

TEST_F(SidexisTest, AMissingCommandFileIsTriedFiveTimes)
{
    StartSidexis();
    AddPatient(QStringLiteral("p1"), QStringLiteral("王小明"), QStringLiteral("男"), QStringLiteral("19900102"), QStringLiteral("A123"));
    SelectPatient(QStringLiteral("p1"), QStringLiteral("王小明"));
    QFile::remove(commandFile);
    Answer();
    QElapsedTimer timer;
    timer.start();
    module->OnXrayAcquire(requester, 1);
    // The elapsed time is the sign that the module tried again before giving up, and the single
    // box shows that the user is told once and not at each try.
    EXPECT_GE(timer.elapsed(), 750);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("打开西诺德邮箱文件失败！")});
    EXPECT_FALSE(QFile::exists(commandFile));   // never created
}

// Each name in the rest carries the byte count so far, so no two records are alike and a lost or
// swapped one shows in the comparison. New patients are not allowed here, so the polls do nothing
// but take records.
TEST_F(SidexisTest, EachPollTakesOneRecordAndKeepsTheRest)
{
    StartSidexis();
    const QByteArray first = PatientAnnounced(QStringLiteral("甲"), QStringLiteral("M"), QStringLiteral("01.01.1980"));
    QByteArray rest;
    while (rest.size() < 9000)
        rest += PatientAnnounced(QStringLiteral("乙%1").arg(rest.size()), QStringLiteral("F"), QStringLiteral("01.01.1981"));
    WriteAllTo(mailbox, first + rest);
    PollOnce();
    EXPECT_EQ(ReadAllOf(mailbox), rest);
    // One poll for each record that is left must bring the mailbox to empty, without the trace
    // that reports a damaged file.
    const int left = int(RecordsIn(rest).size());
    for (int i = 0; i < left; ++i)
        PollOnce();
    EXPECT_EQ(ReadAllOf(mailbox), QByteArray());
    EXPECT_TRUE(sidexisTraces.filter(QStringLiteral("文件")).isEmpty()) << sidexisTraces.join(u'|').toStdString();
}

// Calls TakeFirst directly on a file of its own while a shell appends 40 copies, each under flock
// on the same file. The lock is advisory: it protects the records just because both sides take it.
// Inside the script $0 is the mailbox and $1 the file with one record.
TEST_F(SidexisTest, AnotherProcessAppendingDuringPollsLosesNothing)
{
    const QByteArray record = PatientAnnounced(QStringLiteral("丙"), QStringLiteral("M"), QStringLiteral("01.01.1980"));
    const QString mailboxPath = QDir(home.path()).filePath(QStringLiteral("box.sdx"));
    const QString one = QDir(home.path()).filePath(QStringLiteral("one.sdx"));
    WriteAllTo(mailboxPath, record + record);
    WriteAllTo(one, record);
    QProcess sidexis;
    sidexis.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                         QStringLiteral("for i in $(seq 1 40); do flock \"$0\" -c \"cat '$1' >> '$0'\"; done"),
                                         mailboxPath, one});
    ASSERT_TRUE(sidexis.waitForStarted());
    int taken = 0;
    SLIDA_RECORD read;
    while (sidexis.state() != QProcess::NotRunning) {
        if (SlidaMailbox::TakeFirst(mailboxPath, read) == SlidaMailbox::PollResult::Taken) {
            ++taken;
            EXPECT_EQ(read.name, QStringLiteral("丙"));
        }
        // Besides pausing up to 5 ms, this lets QProcess notice that the shell has ended; no event
        // loop runs here, so without it state() would not change and the loop would not end.
        sidexis.waitForFinished(5);
    }
    while (SlidaMailbox::TakeFirst(mailboxPath, read) == SlidaMailbox::PollResult::Taken)
        ++taken;
    // The 2 records written at the start and the 40 appended ones. The loop before this takes what
    // arrived after the last poll that ran beside the shell.
    EXPECT_EQ(taken, 42);
    EXPECT_EQ(ReadAllOf(mailboxPath), QByteArray());
}

// Each case spoils the first of two records. A CR without its LF still counts as an end, and the
// second record remains. In the other cases the place of the next record cannot be relied on, so
// the whole file, the good second record included, moves to the .bad file and the mailbox is
// emptied.
TEST_F(SidexisTest, AFirstRecordWithoutItsEndIsEmptiedAndKept)
{
    struct Case {
        const char *what;
        std::function<QByteArray(QByteArray)> spoil;
        bool accepted;
    } cases[] = {
        {"CR then no LF", [](QByteArray r) { r[r.size() - 1] = 'x'; return r; }, true},
        {"neither", [](QByteArray r) { r[r.size() - 1] = 'x'; r[r.size() - 2] = 'x'; return r; }, false},
        {"length 4", [](QByteArray r) { r[0] = 4; r[1] = 0; return r; }, false},
        // Negative when read as signed: must not block the mailbox for ever.
        {"length 0x8000", [](QByteArray r) { r[0] = 0; r[1] = char(0x80); return r; }, false},
        {"length 0xFFFF", [](QByteArray r) { r[0] = char(0xFF); r[1] = char(0xFF); return r; }, false},
        // Longer than any record: its bytes would never come.
        {"length 0x2000", [](QByteArray r) { r[0] = 0; r[1] = 0x20; return r; }, false},
    };
    StartSidexis();
    const QByteArray record = PatientAnnounced(QStringLiteral("丁"), QStringLiteral("M"), QStringLiteral("01.01.1980"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sidexisTraces.clear();
        QFile::remove(mailbox + QStringLiteral(".bad"));
        const QByteArray content = c.spoil(record) + record;
        WriteAllTo(mailbox, content);
        PollOnce();
        if (c.accepted) {
            EXPECT_EQ(ReadAllOf(mailbox), record);
            EXPECT_FALSE(QFile::exists(mailbox + QStringLiteral(".bad")));
        } else {
            EXPECT_EQ(ReadAllOf(mailbox), QByteArray());
            EXPECT_EQ(ReadAllOf(mailbox + QStringLiteral(".bad")), content);
            EXPECT_EQ(sidexisTraces.filter(QStringLiteral("文件")), QStringList{QStringLiteral("\nsdx文件格式有异常,该文件将被清空！\n")});
        }
    }
}

// The reported path uses a backslash and is relative to pdata, so img\x.jpg is pdata/img/x.jpg.
// A123 is the record number, and the import must name the patient's id p1 instead. The file is
// gone once the archive has given a picture id.
TEST_F(SidexisTest, AReportedImageIsImportedForThePatientFoundByRecordNumber)
{
    StartSidexis();
    AddPatient(QStringLiteral("p1"), QStringLiteral("王小明"), QStringLiteral("男"), QStringLiteral("19900102"), QStringLiteral("A123"));
    const QString image = QDir(home.path()).filePath(QStringLiteral("pdata/img/x.jpg"));
    QDir(home.path()).mkpath(QStringLiteral("pdata/img"));
    WriteAllTo(image, "jpeg");
    WriteAllTo(mailbox, ImageReady(QStringLiteral("A123"), QStringLiteral("img\\x.jpg")));
    PollOnce();
    EXPECT_EQ(imports, QStringList{QStringLiteral("p1 20261215 01XP x.jpg")});
    EXPECT_EQ(stickies, QStringList{QStringLiteral("从SIDEXIS导入图像")});
    ASSERT_EQ(acquired.size(), 1);
    EXPECT_EQ(acquired.first().second, QStringLiteral("p1"));
    EXPECT_FALSE(QFile::exists(image));
    EXPECT_EQ(ReadAllOf(mailbox), QByteArray());
}

// The record is used up in every case, so one that cannot be served does not hold up those behind
// it, while the image stays on disk. An empty picture id means the archive was asked and refused,
// which is why that case alone counts one offer.
TEST_F(SidexisTest, AReportedImageThatCannotBeTakenStays)
{
    struct Case {
        const char *what;
        const char *patientId;
        const char *imageFile;
        const char *pictureId;
        int offered;
    } cases[] = {
        {"unknown patient", "NOBODY", "x.jpg", "p1", 0},
        {"no picture id", "A123", "x.jpg", "", 1},
        {"outside the folder", "A123", "..\\x.jpg", "p1", 0},
        {"absolute", "A123", "/etc/x.jpg", "p1", 0},
    };
    StartSidexis();
    AddPatient(QStringLiteral("p1"), QStringLiteral("王小明"), QStringLiteral("男"), QStringLiteral("19900102"), QStringLiteral("A123"));
    const QString image = QDir(home.path()).filePath(QStringLiteral("pdata/x.jpg"));
    // A file really stands where ..\x.jpg leads, so that case is turned down for its path and not
    // because nothing was found.
    const QString outside = QDir(home.path()).filePath(QStringLiteral("x.jpg"));
    WriteAllTo(image, "jpeg");
    WriteAllTo(outside, "jpeg");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        imports.clear();
        nextPictureId = QString::fromLatin1(c.pictureId);
        WriteAllTo(mailbox, ImageReady(QString::fromLatin1(c.patientId), QString::fromLatin1(c.imageFile)));
        PollOnce();
        EXPECT_EQ(ReadAllOf(mailbox), QByteArray());   // consumed
        EXPECT_EQ(imports.size(), c.offered);
        EXPECT_TRUE(QFile::exists(image));
        EXPECT_TRUE(QFile::exists(outside));
    }
    EXPECT_TRUE(acquired.isEmpty());
}

// The row of p1 is there from the start, so a count of 1 means nobody was added and 2 means one
// new patient. Row, log line, network message and answer go together: when the log line is
// refused, none of the others may remain, and a single trace tells of it.
TEST_F(SidexisTest, AnAnnouncedPatientIsCreatedOnlyWhenAllowedAndNew)
{
    struct Case {
        bool receiveNew;
        const char *name;
        int patients;   // rows after the record
        int answers;    // N records in the command file
        bool refuseLog = false;
    } cases[] = {
        {false, "新人甲", 1, 0},
        {true, "王小明", 1, 0},   // same name, sex and birth date: there already
        {true, "新人丁", 1, 0, true},   // its log line not written: no patient without it
        {true, "新人乙", 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The module of the round before must be gone before the tables and files are reset, and
        // StartSidexis then builds one with this round's Receive_New.
        module.reset();
        db.Exec("DELETE FROM patient");
        logs.clear();
        fakes.sent.clear();
        sidexisTraces.clear();
        refuseLogs = c.refuseLog;
        WriteAllTo(commandFile, QByteArray());
        AddPatient(QStringLiteral("p1"), QStringLiteral("王小明"), QStringLiteral("男"), QStringLiteral("19900102"), QStringLiteral("A123"));
        StartSidexis(c.receiveNew);
        WriteAllTo(mailbox, PatientAnnounced(QString::fromUtf8(c.name), QStringLiteral("M"), QStringLiteral("02.01.1990")));
        PollOnce();
        EXPECT_EQ(db.Value(QStringLiteral("SELECT COUNT(*) FROM patient")), QString::number(c.patients));
        const QList<QByteArray> answers = RecordsIn(ReadAllOf(commandFile));
        ASSERT_EQ(answers.size(), c.answers);
        if (c.answers == 0) {
            EXPECT_TRUE(fakes.sent.isEmpty());
            EXPECT_TRUE(logs.isEmpty());
            EXPECT_EQ(sidexisTraces.filter(QStringLiteral("not stored")).size(), c.refuseLog ? 1 : 0);
            continue;
        }
        const QStringList row = db.Rows(QStringLiteral("SELECT id, spell, sex, birthdaydate, note FROM patient WHERE name = '%1'")
                                            .arg(QString::fromUtf8(c.name))).value(0);
        ASSERT_EQ(row.size(), 5);
        // The record came without an id, so a 32-character one is made up; the fourth field of the
        // answer carries it back to SIDEXIS.
        EXPECT_EQ(row[0].size(), 32);
        // The spelling is the first letter of each syllable, xin ren yi giving xry. M is stored as
        // 男 and 02.01.1990 as 19900102.
        EXPECT_EQ(row.mid(1), (QStringList{"xry", QStringLiteral("男"), "19900102", QStringLiteral("从SIDEXIS系统导入")}));
        EXPECT_EQ(FieldsOf(answers[0]).value(3), row[0]);
        ASSERT_EQ(fakes.sent.size(), 1);
        EXPECT_EQ(fakes.sent.first().event, NET_PATIENT_ADDED);
        EXPECT_EQ(logs, QStringList{QStringLiteral("新增 患者 %1 %2").arg(row[0]).arg(NET_PATIENT_ADDED)});
    }
}

// The answer is written after the patient is stored, so its failure brings up a box but does not
// undo the row. The id SX1 from the record is kept, and 03.04.1985 is read day first, giving
// 19850403.
TEST_F(SidexisTest, AnAnnouncedPatientStaysWhenTheAnswerCannotBeWritten)
{
    StartSidexis(true);
    QFile::remove(commandFile);
    WriteAllTo(mailbox, PatientAnnounced(QStringLiteral("新人丙"), QStringLiteral("F"), QStringLiteral("03.04.1985"), QStringLiteral("SX1")));
    PollOnce();
    EXPECT_EQ(db.Value(QStringLiteral("SELECT CONCAT(id, ' ', sex, ' ', birthdaydate) FROM patient")),
              QStringLiteral("SX1 女 19850403"));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("打开文件失败！")});
}
