// What "患者影像" does to pictures beyond listing them: rotation stores new
// copies, "修改" moves a picture to another patient after the right and the
// patient choice, export copies the marked files, comparison shows them,
// and the device buttons follow the configured device.
#include "imbraselfixture.h"

#include "cdlgalterpat.h"
#include "cdlgcompareimage.h"
#include "ckvpictureform.h"
#include "lockwaitender.h"
#include "modalanswer.h"
#include "patientlock.h"
#include "picturesettings.h"
#include "pindlow.h"
#include "qznimagebox.h"
#include "sqlquote.h"
#include "systemtexts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace {

// Starts each test with kPatient current and AutoJPG off, so pictures keep their own format and a
// view built afterwards lists that patient's pictures.
class PictureEditTest : public ImbraselFixture {
protected:
    void SetUp() override
    {
        ImbraselFixture::SetUp();
        Start({{QStringLiteral("AutoJPG"), QStringLiteral("false")}});
        SetCurrentPatient(QString::fromLatin1(kPatient));
    }
    void TearDown() override
    {
        // The chooser is static and would otherwise outlive the test that set it.
        CKvPictureForm::SetExportFolderChooser(nullptr);
        ImbraselFixture::TearDown();
    }
    CModalAnswer modal;
};

// Rotation goes through the whole chain each time: the box's file is turned, stored under a new
// key, and the row and the box are switched to it. The earlier copies stay in the store.
TEST_F(PictureEditTest, RotatingTwiceStoresTwoNewCopiesAndKeepsTheDrawing)
{
    const QString id = Import(WritePicture(QStringLiteral("r.png"), "PNG", QSize(60, 40)));
    // Each pair of backslashes in the source is one in the string, and MySQL halves them again in
    // a quoted literal: the row holds single backslashes, as the last check expects.
    const QString graph = QStringLiteral("2024\\\\01\\\\01\\\\kept.gph");
    ASSERT_TRUE(db.Exec(QStringLiteral("update picture set graph='%1' where id=%2").arg(graph, SqlQuote(id))));
    const QString firstKey = db.Value(QStringLiteral("select Path from picture where id=%1").arg(SqlQuote(id)));
    CKvPictureForm view(CTestBus::BusSend, nullptr);
    CQZNImageBox *box = view.imageBox();
    QStringList keys{firstKey};
    for (int turn = 0; turn < 2; ++turn) {
        // Read anew on each turn, since the rotation before has given the box another path.
        const QString shown = box->GetPicList().value(0)->path;
        view.RotatePicture(shown, true);
        ASSERT_EQ(box->GetPicList().size(), 1);
        const QString now = box->GetPicList().value(0)->path;
        EXPECT_NE(now, shown);
        // 60 x 40 becomes 40 x 60 after the first quarter turn and 60 x 40 again after the second,
        // so the second turn must have started from the first one's result.
        EXPECT_EQ(QImageReader(now).size(), turn == 0 ? QSize(40, 60) : QSize(60, 40));
        keys << db.Value(QStringLiteral("select Path from picture where id=%1").arg(SqlQuote(id)));
    }
    // Holds the imported key and one from each turn; a key used twice would leave fewer than
    // three.
    keys.removeDuplicates();
    EXPECT_EQ(keys.size(), 3) << "two new keys";
    EXPECT_EQ(StoredFiles().size(), 3) << "the old copies stay";
    EXPECT_EQ(db.Value(QStringLiteral("select concat(graph,'|',ext) from picture where id=%1").arg(SqlQuote(id))),
              QStringLiteral("2024\\01\\01\\kept.gph|png"));
}

// Another desk holds the picture's row: the rotation waits off the interface
// thread with the saving notice, is told busy and leaves the row, the box and
// the store as they were; the next rotation stores.
TEST_F(PictureEditTest, ARotationBehindAHeldRowIsToldBusyAndTheNextOneStores)
{
    const QString id = Import(WritePicture(QStringLiteral("h.png"), "PNG", QSize(60, 40)));
    const QString key = db.Value(QStringLiteral("select Path from picture where id=%1").arg(SqlQuote(id)));
    CKvPictureForm view(CTestBus::BusSend, nullptr);
    CQZNImageBox *box = view.imageBox();
    const QString shown = box->GetPicList().value(0)->path;
    const qsizetype files = StoredFiles().size();
    boxes.clear();
    // The test's own connection plays the other desk: "for update" locks the row only inside a
    // transaction, and the lock lasts until the ROLLBACK below.
    ASSERT_TRUE(db.Exec(QStringLiteral("START TRANSACTION")));
    ASSERT_TRUE(db.Exec(QStringLiteral("select id from picture where id=%1 for update").arg(SqlQuote(id))));
    bool noticeSeen = false;
    {
        // RotatePicture returns only once its wait is over, so the ender has to be in place before
        // the call. The row is still locked when it returns, which is why the rotation can't have
        // gone through late.
        CLockWaitEnder ender(db);
        view.RotatePicture(shown, true);
        EXPECT_GE(ender.Ended(), 1);
        noticeSeen = ender.NoticeSeen();
    }
    ASSERT_TRUE(db.Exec(QStringLiteral("ROLLBACK")));
    EXPECT_TRUE(noticeSeen);
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8(SystemText::kDatabaseBusy)});
    EXPECT_EQ(db.Value(QStringLiteral("select Path from picture where id=%1").arg(SqlQuote(id))), key);
    EXPECT_EQ(box->GetPicList().value(0)->path, shown);
    EXPECT_EQ(StoredFiles().size(), files) << "the new copy went again";

    // The same shown path works again because the refused rotation left the box unchanged. Still
    // one box in all: this try raised none.
    view.RotatePicture(shown, true);
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_NE(db.Value(QStringLiteral("select Path from picture where id=%1").arg(SqlQuote(id))), key);
    EXPECT_EQ(QImageReader(box->GetPicList().value(0)->path).size(), QSize(40, 60));
}

// Another desk replaced the picture with its own edit, or deleted it, after
// this desk showed it: this desk's rotation never replaces the other's file;
// asked, it is kept as a new picture of the patient, or dropped.
TEST_F(PictureEditTest, ARotationOfAPictureChangedElsewhereIsKeptAsANewOneWhenAsked)
{
    const QByteArray theirs = QByteArray("their edit");
    struct Case {
        bool deleted;   // else replaced
        QMessageBox::StandardButton answer;
        int pictures;   // rows of the patient afterwards
    };
    // Replaced and kept gives two rows, theirs and the new one; replaced and dropped leaves theirs
    // alone; deleted and kept gives one, the new row, as the old one isn't brought back.
    const Case cases[] = {{false, QMessageBox::Yes, 2}, {false, QMessageBox::No, 1}, {true, QMessageBox::Yes, 1}};
    for (const Case &c : cases) {
        // Only the rows go; files of earlier cases stay in the store, so the file counts below are
        // relative to filesBefore.
        ASSERT_TRUE(db.Exec("delete from picture"));
        const QString id = Import(WritePicture(QStringLiteral("c.png"), "PNG", QSize(60, 40)));
        CKvPictureForm view(CTestBus::BusSend, nullptr);
        const QString shown = view.imageBox()->GetPicList().value(0)->path;
        QString theirKey;
        if (c.deleted) {
            ASSERT_TRUE(db.Exec(QStringLiteral("delete from picture where id=%1").arg(SqlQuote(id))));
        } else {
            // The blob only points at the bytes, which must live until the store call returns.
            const FILE_BLOB blob{theirs.constData(), uint32_t(theirs.size()), "png"};
            BusSend<PM_FILE_STORE>(CTestBus::BusSend, &blob, &theirKey);
            ASSERT_TRUE(db.Exec(QStringLiteral("update picture set Path=%1 where id=%2").arg(SqlQuote(theirKey), SqlQuote(id))));
        }
        // Counted after the other desk's file went in, so only a file this desk adds can change
        // it.
        const int filesBefore = int(StoredFiles().size());
        boxes.clear();
        answer = c.answer;
        // The view still shows the picture as it was before the other desk's change, which is the
        // state the rotation has to notice.
        view.RotatePicture(shown, true);
        EXPECT_EQ(boxes.value(0), QStringLiteral("该图像已被其他工作站修改或删除，是否将您的修改保存为该患者的一张新图像？")) << c.deleted;
        EXPECT_EQ(db.Value(QStringLiteral("select count(*) from picture where owner='%1'").arg(QLatin1String(kPatient))),
                  QString::number(c.pictures))
            << c.deleted << c.answer;
        if (!c.deleted) {
            EXPECT_EQ(db.Value(QStringLiteral("select Path from picture where id=%1").arg(SqlQuote(id))), theirKey);
        }
        const bool kept = c.answer == QMessageBox::Yes;
        EXPECT_EQ(int(StoredFiles().size()), filesBefore + (kept ? 1 : 0)) << c.deleted << c.answer;
        // The box isn't read again from the table: with the row deleted and the answer Yes it
        // holds two items, the stale one and the new one, although the patient has a single row.
        EXPECT_EQ(int(view.imageBox()->GetPicList().size()), kept ? 2 : 1) << c.deleted << c.answer;
    }
}

// Walks ChangeOwner through its stops in order: no picture selected, no right, no valid patient in
// the dialog, and at last the move with its log row and two announcements.
TEST_F(PictureEditTest, OwnerChangeNeedsTheRightAndAPatientAndIsAnnounced)
{
    const QString id = Import(WritePicture(QStringLiteral("o.png"), "PNG"));
    // Added after the fixture's handler for the same event, which has already put a name into the
    // result; clearing it makes "nobody" a patient who is not found.
    bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t a, intptr_t b) {
        if (QByteArray(reinterpret_cast<const char *>(a)) == "nobody")
            reinterpret_cast<QString *>(b)->clear();
    });
    CKvPictureForm view(CTestBus::BusSend, nullptr);
    view.imageBox()->setCurrentRow(-1);
    view.ChangeOwner();
    EXPECT_EQ(boxes.value(0), QStringLiteral("请选择要修改的影像！"));
    view.imageBox()->setCurrentRow(0);
    boxes.clear();
    view.ChangeOwner();
    EXPECT_EQ(fakes.askedRights.value(fakes.askedRights.size() - 1), 506);
    EXPECT_EQ(boxes.size(), 1) << "refused without right 506";

    fakes.heldRights = {506};
    QStringList dialogBoxes;
    // Runs while ChangeOwner has the dialog open. The first Confirm and the one after "nobody" are
    // both refused and the dialog stays open, so an unknown patient doesn't count as a choice.
    modal.Then<CDlgAlterPat>([this, &dialogBoxes](CDlgAlterPat *dialog) {
        dialog->Confirm();   // nobody picked yet
        dialog->OnPatientPicked(2003, QStringLiteral("nobody"));
        dialog->Confirm();
        // Copied here, before the valid pick, because ChangeOwner adds its own question to boxes
        // once the dialog is confirmed.
        dialogBoxes = boxes;
        dialog->OnPatientPicked(2003, QString::fromLatin1(kOtherPatient));
        // Text typed after the pick must not change the patient chosen.
        dialog->search()->setText(QStringLiteral("something else typed"));
        EXPECT_EQ(dialog->chosenName()->text(), QStringLiteral("王小明"));
        dialog->Confirm();
    });
    boxes.clear();
    fakes.sent.clear();
    view.ChangeOwner();
    EXPECT_EQ(dialogBoxes, (QStringList{QStringLiteral("请指定一位患者"), QStringLiteral("没有找到患者！请重新输入!"),
                                        QStringLiteral("请指定一位患者")}));
    EXPECT_EQ(boxes.last(), QStringLiteral("您的确要将当前选定图像的所属患者修改为：王小明 吗？"));
    EXPECT_EQ(db.Value(QStringLiteral("select owner from picture where id=%1").arg(SqlQuote(id))), QString::fromLatin1(kOtherPatient));
    // The view lists the current patient's pictures, and this one is no longer his.
    EXPECT_EQ(view.imageBox()->GetPicList().size(), 0);
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from operlog where oper='修改' and obj='影像' and obj_id=%1").arg(SqlQuote(id))),
              QStringLiteral("1"));
    // Receivers drop the picture from the old owner first and then add it to the new one. In each
    // record the owner's 32 characters start at offset 34.
    ASSERT_EQ(fakes.sent.size(), 2);
    EXPECT_EQ(fakes.sent[0].event, NET_IMAGE_DELETED);
    EXPECT_EQ(fakes.sent[0].data.mid(34, 32), QByteArray(kPatient));
    EXPECT_EQ(fakes.sent[1].event, NET_IMAGE_ADDED);
    EXPECT_EQ(fakes.sent[1].data.mid(34, 32), QByteArray(kOtherPatient));
}

// A move another desk's change overtakes is refused and leaves the picture
// where that desk left it: the picture moved meanwhile (its owner stays),
// or the patient picked is being deleted.
TEST_F(PictureEditTest, OwnerChangeOvertakenAtAnotherDeskIsRefused)
{
    fakes.heldRights = {506};
    const struct {
        std::function<QString(const QString &id)> otherDesk;
        QString owner;   // the owner left
        QString told;
    } cases[] = {
        {[](const QString &id) { return QStringLiteral("update picture set owner='third-desk-patient' where id=%1").arg(SqlQuote(id)); },
         QStringLiteral("third-desk-patient"), QString::fromUtf8(SystemText::kChangedElsewhere)},
        {[](const QString &) { return QStringLiteral("update patient set deleting=1 where id='%1'").arg(QLatin1String(kOtherPatient)); },
         QString::fromLatin1(kPatient), QString::fromUtf8(kPatientGoneText)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.told.toStdString());
        ASSERT_TRUE(db.Exec(QStringLiteral("delete from picture")));
        const QString id = Import(WritePicture(QStringLiteral("m.png"), "PNG"));
        CKvPictureForm view(CTestBus::BusSend, nullptr);
        view.imageBox()->setCurrentRow(0);
        // Between the view's reading of the picture and the move, so that the view works from an
        // owner or a patient that no longer holds.
        ASSERT_TRUE(db.Exec(c.otherDesk(id)));
        modal.Then<CDlgAlterPat>([](CDlgAlterPat *dialog) {
            dialog->OnPatientPicked(2003, QString::fromLatin1(kOtherPatient));
            dialog->Confirm();
        });
        boxes.clear();
        fakes.sent.clear();
        view.ChangeOwner();
        EXPECT_EQ(db.Value(QStringLiteral("select owner from picture where id=%1").arg(SqlQuote(id))), c.owner);
        EXPECT_EQ(boxes.last(), c.told);
        // Other workstations must not hear of a move that didn't take place.
        EXPECT_TRUE(fakes.sent.isEmpty());
    }
}

// The marks on the first and third picture drive both halves: export copies those two, comparison
// shows those two, and the second picture stays out of each.
TEST_F(PictureEditTest, ExportCopiesTheMarkedFilesAndComparisonShowsThem)
{
    for (const char *name : {"a.png", "b.png", "c.png"})
        Import(WritePicture(QString::fromLatin1(name), "PNG"));
    CKvPictureForm view(CTestBus::BusSend, nullptr);
    CQZNImageBox *box = view.imageBox();
    const QList<QZNIMAGE *> items = box->GetPicList();
    ASSERT_EQ(items.size(), 3);
    // Marks are set by path, the box's key for an item.
    box->SetState(items[0]->path, 0x1);
    box->SetState(items[2]->path, 0x1);
    const QString folder = dir.filePath(QStringLiteral("export"));
    QDir().mkpath(folder);
    // Stands in for the folder dialog, which would wait for a user.
    CKvPictureForm::SetExportFolderChooser([folder](QWidget *) { return folder; });
    view.ExportMarked();
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty()) << "without right 508";
    fakes.heldRights = {508};
    view.ExportMarked();
    // The second export must neither fail on files already there nor add copies under other names:
    // the folder still holds exactly two.
    view.ExportMarked();   // again over the same files
    QStringList expected{QFileInfo(items[0]->path).fileName(), QFileInfo(items[2]->path).fileName()};
    expected.sort();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), expected);

    int compared = 0;
    modal.Then<CDlgCompareImage>([&compared](CDlgCompareImage *dialog) {
        compared = dialog->imageBox()->GetPicList().size();
        // Thumbnails arrive through the event loop, so the picture saved below would otherwise
        // show empty places.
        EXPECT_TRUE(RunEventsUntilHolds([dialog] { return dialog->imageBox()->WaitingThumbnails() == 0; }));
        dialog->grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath(QStringLiteral("picture-compare.png")));
        // Ends the dialog; CompareMarked doesn't return before that.
        dialog->accept();
    });
    view.CompareMarked();
    EXPECT_EQ(compared, 2);
}

TEST_F(PictureEditTest, DeviceButtonsFollowTheDevice)
{
    const QString id = Import(WritePicture(QStringLiteral("d.png"), "PNG"));
    ASSERT_TRUE(db.Exec(QStringLiteral("update picture set param1='IMG0001.dcm' where id=%1").arg(SqlQuote(id))));
    int32_t device = -1;
    QList<intptr_t> acquired;
    QStringList opened;
    bus.AddHandler(PM_SERVICE_IS_SERVED, [](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = 1; });
    // Device is captured by reference: each view built below gets the value set just before it.
    bus.AddHandler(PM_XRAY_GET_DEVICE_TYPE, [&device](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = device; });
    bus.AddHandler(PM_XRAY_ACQUIRE, [&acquired](intptr_t, intptr_t b) { acquired << b; });
    bus.AddHandler(PM_XRAY_OPEN_DEVICE_PATIENT,
                   [&opened](intptr_t a, intptr_t) { opened << QString::fromUtf8(reinterpret_cast<const char *>(a)); });
    const struct {
        int32_t device;
        bool schick, vendor;
    } cases[] = {{-1, false, false}, {5, true, false}, {7, false, true}};
    for (const auto &c : cases) {
        device = c.device;
        CKvPictureForm view(CTestBus::BusSend, nullptr);
        auto *schick = view.findChild<QPushButton *>(QStringLiteral("schick"));
        auto *vendor = view.findChild<QPushButton *>(QStringLiteral("vendorOpen"));
        // The view is never shown, so isVisible would be false for both buttons; isHidden tells
        // whether the button itself was hidden.
        EXPECT_EQ(!schick->isHidden(), c.schick) << c.device;
        EXPECT_EQ(!vendor->isHidden(), c.vendor) << c.device;
        EXPECT_FALSE(vendor->isEnabled()) << "until a picture of the vendor is clicked";
        if (c.device != 7)
            continue;
        // Plays a click on the picture, which enables the vendor button. The notice names the
        // picture by its path, and the click on the button then passes on that picture's param1.
        QZNIMAGE_NOTIFY click;
        click.code = 1;
        click.key = view.imageBox()->GetPicList().value(0)->path;
        emit view.imageBox()->notify(click);
        EXPECT_TRUE(vendor->isEnabled());
        vendor->click();
    }
    // Exactly one entry: only device 7 gets as far as clicking the vendor button.
    EXPECT_EQ(opened, QStringList{QStringLiteral("IMG0001.dcm")});

    // A new view, since the loop's last one was built for device 7 and this part needs the schick
    // button.
    device = 5;
    CKvPictureForm view(CTestBus::BusSend, nullptr);
    for (const char *name : {"xray", "camera", "schick"})
        view.findChild<QPushButton *>(QString::fromLatin1(name))->click();
    EXPECT_TRUE(acquired.isEmpty()) << "without right 505";
    fakes.heldRights = {505};
    for (const char *name : {"xray", "camera", "schick"})
        view.findChild<QPushButton *>(QString::fromLatin1(name))->click();
    // One request for each button, in the order clicked: xray sends 1, camera 0 and schick
    // 0x10006. The clicks made without the right have added nothing.
    EXPECT_EQ(acquired, (QList<intptr_t>{1, 0, 0x10006}));
}

} // namespace
