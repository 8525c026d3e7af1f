// Pictures into and out of the archive through the module's services: the
// row, its announcement and log row, the stored file; a failing insert leaves
// no stored file behind, and a file another row names survives a deletion.
#include "imbraselfixture.h"

#include "lockwaitender.h"
#include "modalanswer.h"
#include "picturearchive.h"
#include "qznimage.h"
#include "sqlquote.h"
#include "systemtexts.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>

#include <functional>
#include <thread>

namespace {

// Leaves Start to each test, as they differ in AutoJPG and in whether a patient is current.
class PictureImportTest : public ImbraselFixture {
protected:
    // The announcements recorded so far for one event, in the order sent. Queued ones are handled
    // first, so a check right after a service call doesn't miss them.
    QList<CTestFakes::SentRecord> Sent(uint16_t event)
    {
        HandleHeld();
        QList<CTestFakes::SentRecord> records;
        for (const CTestFakes::SentRecord &record : fakes.sent) {
            if (record.event == event)
                records << record;
        }
        return records;
    }
    QString Today() const { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }
};

// Follows one bitmap through row, stored file, announcement and log, then has two inserts refused
// and checks that the file stored ahead of each is taken away again.
TEST_F(PictureImportTest, ARowIsAnnouncedAndLoggedAndAFailedInsertLeavesNoFile)
{
    Start({{QStringLiteral("AutoJPG"), QStringLiteral("false")}});
    SetCurrentPatient(QString::fromLatin1(kPatient));
    QString id;
    BusSend<PM_IMAGE_IMPORT_BITMAP>(CTestBus::BusSend, nullptr, nullptr);   // no bitmap: nothing
    QImage bitmap(30, 20, QImage::Format_RGB32);
    bitmap.fill(Qt::red);
    // The id's place is null, which the service accepts; no owner is given either, so the picture
    // goes to the current patient.
    BusSend<PM_IMAGE_IMPORT_BITMAP>(CTestBus::BusSend, &bitmap, nullptr);
    const QList<QStringList> rows = db.Rows(QStringLiteral("select id,owner,ext,date,note,Path from picture"));
    ASSERT_EQ(rows.size(), 1);
    id = rows[0][0];
    // Owner, extension, date and note: with AutoJPG off a bitmap is stored as bmp, and its note is
    // the day's date.
    EXPECT_EQ(rows[0].mid(1, 4), (QStringList{QString::fromLatin1(kPatient), QStringLiteral("bmp"), Today(), Today()}));
    EXPECT_TRUE(QImage(FetchPath(rows[0][5])).size() == QSize(30, 20));

    const QList<CTestFakes::SentRecord> added = Sent(NET_IMAGE_ADDED);
    ASSERT_EQ(added.size(), 1);
    // 66 bytes: the id takes the first 32, the owner starts at offset 34 and takes 32 more.
    EXPECT_EQ(added[0].data.size(), 34 + 32);
    EXPECT_EQ(added[0].data.left(32), id.toLatin1());
    EXPECT_EQ(added[0].data.mid(34), QByteArray(kPatient));
    EXPECT_EQ(db.Rows(QStringLiteral("select oper,obj,obj_id,note from operlog")),
              (QList<QStringList>{{QStringLiteral("新增"), QStringLiteral("影像"), id,
                                   QStringLiteral("患者ID：%1 姓名：王小明").arg(QLatin1String(kPatient))}}));

    // An owner another desk is deleting, or one with no row: refused.
    ASSERT_TRUE(db.Exec(QStringLiteral("update patient set deleting=1 where id='%1'").arg(QLatin1String(kOtherPatient))));
    const QStringList before = StoredFiles();
    // The first owner has a row marked as being deleted, the second, 40 times "a", has none at
    // all.
    for (const QString &owner : {QString::fromLatin1(kOtherPatient), QString(40, QLatin1Char('a'))}) {
        EXPECT_TRUE(Import(WritePicture(QStringLiteral("x.png"), "PNG"), owner).isEmpty());
        EXPECT_EQ(StoredFiles(), before) << "the copy stored for the refused row is deleted";
    }
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from picture")), QStringLiteral("1"));
}

// With AutoJPG on, two of the five files come in, a PNG and a TIFF. The other three are refused
// without a message box: one doesn't decode, one has no extension and one has no owner.
TEST_F(PictureImportTest, FormatsAndAnUnwritableStore)
{
    Start({{QStringLiteral("AutoJPG"), QStringLiteral("true")}});
    // The quote in the note must reach the picture row unchanged; the log row shows it as a
    // backquote, so n'1 reads n`1 there.
    const QString png = Import(WritePicture(QStringLiteral("a.PNG"), "PNG"), QString::fromLatin1(kPatient), QStringLiteral("n'1"));
    ASSERT_FALSE(png.isEmpty());
    EXPECT_EQ(db.Rows(QStringLiteral("select ext,note from picture where id='%1'").arg(png)),
              (QList<QStringList>{{QStringLiteral("jpg"), QStringLiteral("n'1")}}));
    EXPECT_EQ(db.Value(QStringLiteral("select note from operlog where obj_id='%1'").arg(png)),
              QStringLiteral("患者ID：%1 姓名：王小明 备注：n`1").arg(QLatin1String(kPatient)));   // the log's own quote
    EXPECT_FALSE(Import(WritePicture(QStringLiteral("scan.tif"), "TIFF")).isEmpty()) << "TIFF through the image formats plug-in";
    EXPECT_TRUE(Import(WriteBytes(QStringLiteral("bad.jpg"), "nothing")).isEmpty());
    EXPECT_TRUE(Import(WritePicture(QStringLiteral("noext"), "PNG")).isEmpty()) << "a name without '.' imports nothing";
    EXPECT_TRUE(Import(WritePicture(QStringLiteral("b.png"), "PNG"), QString()).isEmpty()) << "no owner";
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from picture")), QStringLiteral("2"));
}

// Sent as the patient form sends them once his row is gone: the module's
// message with his name, then the announcement with its echo.
TEST_F(PictureImportTest, DeletingAPatientTakesHisFilesButOneAnotherRowNames)
{
    Start({{QStringLiteral("AutoJPG"), QStringLiteral("false")}});
    QStringList ids;
    for (const char *name : {"1.png", "2.png", "3.png"})
        ids << Import(WritePicture(QString::fromLatin1(name), "PNG"));
    ASSERT_FALSE(ids.contains(QString()));
    const QString other = Import(WritePicture(QStringLiteral("4.png"), "PNG"), QString::fromLatin1(kOtherPatient));
    // A drawing on the first; the third's file is named by the other patient's row too.
    const QByteArray drawing("drawing");
    const FILE_BLOB blob{drawing.constData(), uint32_t(drawing.size()), "gph"};
    QString graphKey;
    BusSend<PM_FILE_STORE>(CTestBus::BusSend, &blob, &graphKey);
    // The drawing is a stored file of its own, which has to go along with its picture.
    ASSERT_TRUE(db.Exec(QStringLiteral("update picture set graph=%1 where id='%2'").arg(SqlQuote(graphKey), ids[0])));
    const QString shared = db.Value(QStringLiteral("select Path from picture where id='%1'").arg(ids[2]));
    // From here no row names the file of 4.png, while the file of 3.png is named by two rows, one
    // for each patient.
    ASSERT_TRUE(db.Exec(QStringLiteral("update picture set Path=%1 where id='%2'").arg(SqlQuote(shared), other)));
    // Four pictures and the drawing.
    ASSERT_EQ(StoredFiles().size(), 5);
    // Forgets the announcements of the imports, so that only those of the deletion are counted.
    fakes.sent.clear();

    BusSend<PM_PATIENT_DELETING>(CTestBus::BusSend, kPatient, u8"李四");
    const NET_RECORD announced{NET_PATIENT_DELETED, kPatient, uint32_t(qstrlen(kPatient))};
    // The last argument, 1, marks the record as this workstation's own echo.
    bus.Send(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&announced), 1);
    EXPECT_EQ(db.Value(QStringLiteral("select group_concat(id) from picture")), other);
    // Of the five files three go: 1.png, 2.png and the drawing. 3.png stays because the other
    // patient's row still names it.
    EXPECT_EQ(StoredFiles().size(), 2) << "the other patient's own file and the shared one stay";
    EXPECT_FALSE(FetchPath(shared).isEmpty());
    EXPECT_EQ(Sent(NET_IMAGE_DELETED).size(), 3);
    // He is named as the form hands him over: the patient cache no longer knows him.
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from operlog where oper='删除' and obj='图像' and token=%1 "
                                      "and note like '患者：李四 %删除患者时被关联删除'").arg(NET_IMAGE_DELETED)),
              QStringLiteral("3"));
}

TEST_F(PictureImportTest, ServicesOnOnePicture)
{
    Start({{QStringLiteral("AutoJPG"), QStringLiteral("false")}});
    const QString id = Import(WritePicture(QStringLiteral("a.png"), "PNG"));
    BusSend<PM_IMAGE_SET_NOTE>(CTestBus::BusSend, id.toLatin1().constData(), "欧'阳");

    // Filled beforehand to show what the service touches: for an unknown id it empties imagePath
    // alone and leaves the drawing and the note as the caller had them.
    PICTURE_FILES files{QStringLiteral("g"), QStringLiteral("i"), QStringLiteral("n"), QString()};
    BusSend<PM_IMAGE_GET_FILES>(CTestBus::BusSend, "unknown", &files);
    EXPECT_EQ(files.imagePath, QString());
    EXPECT_EQ(files.graphPath, QStringLiteral("g"));
    EXPECT_EQ(files.note, QStringLiteral("n"));
    BusSend<PM_IMAGE_GET_FILES>(CTestBus::BusSend, id.toLatin1().constData(), &files);
    EXPECT_TRUE(QFile::exists(files.imagePath));
    EXPECT_EQ(files.note, QStringLiteral("欧'阳"));

    // Another branch's picture in the caller's box: deleted through its row.
    QZNIMAGE item;
    item.id = id;
    item.state = 0x10;
    // Deleting by this path would find nothing, so the stored file can only have been found
    // through the row.
    item.path = QStringLiteral("/not/a/key");
    BusSend<PM_IMAGE_DELETE>(CTestBus::BusSend, &item, 0);
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from picture")), QStringLiteral("0"));
    EXPECT_TRUE(StoredFiles().isEmpty());
    EXPECT_EQ(Sent(NET_IMAGE_DELETED).size(), 1);
    // The ten characters are the patient's name with its label and the start of the date.
    EXPECT_EQ(db.Value(QStringLiteral("select note from operlog where oper='删除'")).left(10), QStringLiteral("患者：王小明 日期："));
}

// The services the other modules' windows use (the lab order view's notes
// and deletions, imports from devices) meet a picture another client holds:
// each waits off the interface thread with the saving notice, is told busy
// and stores nothing; the next try stores.
TEST_F(PictureImportTest, ServicesBehindAHeldPictureAreToldBusyAndTheNextTryStores)
{
    Start({{QStringLiteral("AutoJPG"), QStringLiteral("false")}});
    SetCurrentPatient(QString::fromLatin1(kPatient));
    const QString id = Import(WritePicture(QStringLiteral("a.png"), "PNG"));
    // Holds one row, which is enough for the note and the deletion, as both have to change it.
    const QString holdRow = QStringLiteral("select id from picture where id=%1 for update").arg(SqlQuote(id));
    const QByteArray idBytes = id.toLatin1();
    QZNIMAGE item;
    item.id = id;
    QImage bitmap(30, 20, QImage::Format_RGB32);
    bitmap.fill(Qt::green);
    const struct {
        const char *what;
        QString hold;
        std::function<void()> send;
        QString stored;   // what the table holds after the next try
        const char *expected;
    } cases[] = {
        {"note", holdRow, [&] { BusSend<PM_IMAGE_SET_NOTE>(CTestBus::BusSend, idBytes.constData(), "新备注"); },
         QStringLiteral("select note from picture where id=%1").arg(SqlQuote(id)), "新备注"},
        {"bitmap", QStringLiteral("LOCK TABLES picture READ"),   // the failed row's copy is looked up and goes
         [&] { BusSend<PM_IMAGE_IMPORT_BITMAP>(CTestBus::BusSend, &bitmap, nullptr); },
         QStringLiteral("select count(*) from picture where ext='bmp'"), "1"},
        {"delete", holdRow, [&] { BusSend<PM_IMAGE_DELETE>(CTestBus::BusSend, &item, 0); },
         QStringLiteral("select count(*) from picture where id=%1").arg(SqlQuote(id)), "0"},
    };
    // The cases share one picture, so the deletion comes last: the note needs the row, and holdRow
    // would lock nothing without it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<QStringList> before = db.Rows(QStringLiteral("select id,note,Path from picture order by id"));
        const QStringList files = StoredFiles();
        const bool tableLock = c.hold.startsWith(QLatin1String("LOCK"));
        // A row lock lasts only as long as its transaction. LOCK TABLES needs none and would
        // commit an open one, so each kind is also released in its own way below.
        if (!tableLock) {
            ASSERT_TRUE(db.Exec(QStringLiteral("START TRANSACTION")));
        }
        ASSERT_TRUE(db.Exec(c.hold));
        boxes.clear();
        bool noticeSeen = false;
        {
            // The service call returns only after its wait has ended, so the ender must exist
            // before it.
            CLockWaitEnder ender(db);
            c.send();
            EXPECT_GE(ender.Ended(), 1);
            noticeSeen = ender.NoticeSeen();
        }
        ASSERT_TRUE(db.Exec(tableLock ? QStringLiteral("UNLOCK TABLES") : QStringLiteral("ROLLBACK")));
        EXPECT_TRUE(noticeSeen);
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(SystemText::kDatabaseBusy)});
        // Read after the lock is released: a write that was merely delayed would show up here.
        EXPECT_EQ(db.Rows(QStringLiteral("select id,note,Path from picture order by id")), before);
        EXPECT_EQ(StoredFiles(), files);

        // The same call with nothing held. The box count stays at one, so this try reported
        // nothing.
        c.send();
        EXPECT_EQ(db.Value(c.stored), QString::fromUtf8(c.expected));
        EXPECT_EQ(boxes.size(), 1);
    }
}

// The import stops first for want of the right, then for want of a patient, and only the third
// call opens the dialog.
TEST_F(PictureImportTest, FileDialogImportHandsBackTheLastId)
{
    Start({{QStringLiteral("AutoJPG"), QStringLiteral("false")}});
    IMAGE_IMPORT import;
    BusSend<PM_IMAGE_IMPORT_FILES>(CTestBus::BusSend, 1, &import);
    EXPECT_EQ(boxes.size(), 1) << "no right 505";
    fakes.heldRights = {505};
    BusSend<PM_IMAGE_IMPORT_FILES>(CTestBus::BusSend, 1, &import);
    EXPECT_EQ(boxes.value(1), QStringLiteral("请选择一个患者！"));

    SetCurrentPatient(QString::fromLatin1(kPatient));
    WritePicture(QStringLiteral("pick/a.png"), "PNG");
    WriteBytes(QStringLiteral("pick/b.jpg"), "not a picture");
    WritePicture(QStringLiteral("pick/c.png"), "PNG");
    CModalAnswer modal;
    modal.Then<QFileDialog>([this](QFileDialog *dialog) {
        dialog->setDirectory(dir.filePath(QStringLiteral("pick")));
        // The dialog's own syntax for several files, each name in quotes, relative to the
        // directory set above.
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("\"a.png\" \"b.jpg\" \"c.png\""));
        // Queued, so that the dialog closes only after this function has returned.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    BusSend<PM_IMAGE_IMPORT_FILES>(CTestBus::BusSend, 1, &import);
    // b.jpg doesn't decode and is passed over without stopping the import: c.png after it still
    // comes in.
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from picture")), QStringLiteral("2"));
    // An assertion, because last() below must not be called on an empty list.
    ASSERT_EQ(Sent(NET_IMAGE_ADDED).size(), 2);
    // The service hands the id back in the owner field; with several files it is that of the last
    // one stored.
    EXPECT_EQ(import.owner.toLatin1(), Sent(NET_IMAGE_ADDED).last().data.left(32)) << "the third file's id";
    EXPECT_EQ(import.note, Today());
}

TEST_F(PictureImportTest, ClipboardIsReadOnTheInterfaceThreadForAnotherThread)
{
    Start({{QStringLiteral("AutoJPG"), QStringLiteral("true")}});
    QString id;
    BusSend<PM_IMAGE_IMPORT_CLIPBOARD>(CTestBus::BusSend, &id, nullptr);
    // Without a current patient the call ends in a message box before any picture is read.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("请选择一个患者！")});
    SetCurrentPatient(QString::fromLatin1(kPatient));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QApplication::clipboard()->setImage(picture);

    std::atomic<bool> done{false};
    // Sends from a thread of its own, as a caller outside the interface thread would; done is set
    // after id has been written.
    std::thread bridge([&] {
        BusSend<PM_IMAGE_IMPORT_CLIPBOARD>(CTestBus::BusSend, &id, nullptr);
        done = true;
    });
    // This thread has to run events here. Calling join at once would block it, and the sender
    // waits for this thread to read the clipboard.
    EXPECT_TRUE(RunEventsUntilHolds([&] { return done.load(); }));
    bridge.join();
    ASSERT_FALSE(id.isEmpty());
    // The announcement is queued to this thread and may come after the service call has returned,
    // hence a wait and not a plain check.
    EXPECT_TRUE(RunEventsUntilHolds([&] { return Sent(NET_IMAGE_ADDED).size() == 1; })) << "announced from the interface thread";
    EXPECT_EQ(db.Value(QStringLiteral("select ext from picture where id='%1'").arg(id)), QStringLiteral("jpg"));
}

} // namespace
