// The view "患者影像" offscreen: which rows it lists, a missing file told
// once, records of the current patient only and one item per picture,
// stage and date saved, marked pictures deleted after the right and the question.
#include "imbraselfixture.h"

#include "lockwaitender.h"
#include "modalanswer.h"

#include "ckvpictureform.h"
#include "picturearchive.h"
#include "picturesettings.h"
#include "qznimagebox.h"
#include "sqlquote.h"
#include "systemtexts.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QPushButton>

namespace {

// The tests work the view through its own widgets, its box's signals and the records it is handed.
// They compare up to four things: the items in the box, the rows in the database, the stored files
// and the messages shown.
class PictureViewTest : public ImbraselFixture {
protected:
    void SetUp() override
    {
        ImbraselFixture::SetUp();
        Start({{QStringLiteral("AutoJPG"), QStringLiteral("false")}});
        SetCurrentPatient(QString::fromLatin1(kPatient));
    }
    void ShowOuter(bool on)
    {
        // All other settings go back to their defaults. A view that is already open follows the
        // change only after RefreshImages.
        PictureSettings settings;
        settings.bShowOuter = on;
        PictureSettings::SetCurrent(settings);
    }
    // The record only points into data, so the bytes must live until the call that takes the
    // record returns. A temporary passed in the same statement does.
    NET_RECORD Record(uint32_t flags, const QByteArray &data) const { return NET_RECORD{flags, data.constData(), uint32_t(data.size())}; }
    int Items(const CKvPictureForm &view) const { return view.imageBox()->GetPicList().size(); }
};

// Four pictures of the patient and one of somebody else. One of the four is moved to branch b1, so
// 3 are listed without other branches and 4 with them.
TEST_F(PictureViewTest, ListsOwnRowsAndOtherBranchesOnlyWhenAsked)
{
    for (const char *name : {"1.png", "2.png", "3.png", "4.png"})
        Import(WritePicture(QString::fromLatin1(name), "PNG"));
    Import(WritePicture(QStringLiteral("other.png"), "PNG"), QString::fromLatin1(kOtherPatient));
    // Which of the four rows is moved does not matter, as only counts are checked.
    ASSERT_TRUE(db.Exec(QStringLiteral("update picture set section='b1' where note='' and owner='%1' limit 1").arg(QLatin1String(kPatient))));
    ShowOuter(false);
    CKvPictureForm view(CTestBus::BusSend, nullptr);
    EXPECT_EQ(Items(view), 3);
    ShowOuter(true);
    view.RefreshImages();
    ASSERT_EQ(Items(view), 4);
    int remote = 0;
    // State bit 0x10 marks an item that belongs to another branch.
    for (const QZNIMAGE *item : view.imageBox()->GetPicList())
        remote += (item->state & 0x10) ? 1 : 0;
    EXPECT_EQ(remote, 1);

    // Two rows whose files are gone: left out, told once.
    ASSERT_TRUE(db.Exec(QStringLiteral("update picture set Path='2020\\\\01\\\\01\\\\gone.png' where section='' and owner='%1' limit 2")
                            .arg(QLatin1String(kPatient))));
    boxes.clear();
    view.RefreshImages();
    // Four listed less the two without a file. Two files are missing, yet the message comes once
    // for the whole refresh.
    EXPECT_EQ(Items(view), 2);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("图像没有操作成功,请确定您正确安装了文件服务器并且已经配置正确!")});
    view.resize(900, 500);
    view.show();
    // Thumbnails are finished while events run, so the view is grabbed only when none is waiting.
    EXPECT_TRUE(RunEventsUntilHolds([&] { return view.imageBox()->WaitingThumbnails() == 0; }));
    view.grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath(QStringLiteral("picture-view.png")));
}

TEST_F(PictureViewTest, RecordsOfTheCurrentPatientGiveOneItemPerPicture)
{
    CKvPictureForm view(CTestBus::BusSend, nullptr);
    ASSERT_EQ(Items(view), 0);
    const QString mine = Import(WritePicture(QStringLiteral("a.png"), "PNG"));
    const QString other = Import(WritePicture(QStringLiteral("b.png"), "PNG"), QString::fromLatin1(kOtherPatient));
    // Cut to 66 bytes: the 32 characters of the owner follow the first 34 bytes, and nothing after
    // them is needed here.
    const QByteArray added = PictureArchive::ImageRecord(mine, QString::fromLatin1(kPatient)).left(34 + 32);
    view.OnNetRecord(Record(NET_IMAGE_ADDED, added));
    view.OnNetRecord(Record(NET_IMAGE_ADDED, added));   // the own echo after an answer
    view.OnNetRecord(Record(NET_IMAGE_ADDED, PictureArchive::ImageRecord(other, QString::fromLatin1(kOtherPatient)).left(66)));
    view.OnNetRecord(Record(NET_IMAGE_ADDED, added.left(20)));   // too short to name an owner
    // Four records and one item: the second repeats the first, the third belongs to another
    // patient and the fourth is cut short.
    EXPECT_EQ(Items(view), 1);
    view.OnNetRecord(Record(NET_IMAGE_DELETED, PictureArchive::ImageRecord(mine, QString::fromLatin1(kPatient)).left(66)));
    // The record alone removes the item; the row is still in the database.
    EXPECT_EQ(Items(view), 0);
}

// The note under a thumbnail that holds a day reads as the lists' dates;
// any other note as typed. What is stored stays.
TEST_F(PictureViewTest, ADayUnderAThumbnailReadsAsTheListsShowDays)
{
    const QString day = Import(WritePicture(QStringLiteral("a.png"), "PNG"));
    const QString typed = Import(WritePicture(QStringLiteral("b.png"), "PNG"));
    ASSERT_TRUE(db.Exec(QStringLiteral("update picture set note='20261217' where id=%1").arg(SqlQuote(day))));
    ASSERT_TRUE(db.Exec(QStringLiteral("update picture set note='根尖片' where id=%1").arg(SqlQuote(typed))));
    CKvPictureForm view(CTestBus::BusSend, nullptr);
    ASSERT_EQ(Items(view), 2);
    // shown is what stands under the thumbnails, kept is the note the items carry. Only the first
    // may be reformatted: 20261217 reads 2026-12-17.
    QStringList shown, kept;
    for (int row = 0; row < view.imageBox()->count(); ++row)
        shown << view.imageBox()->item(row)->text();
    for (const QZNIMAGE *item : view.imageBox()->GetPicList())
        kept << item->note;
    // Sorted, as the order of the items is not what is tested here.
    shown.sort();
    kept.sort();
    EXPECT_EQ(shown, (QStringList{"2026-12-17", "根尖片"}));
    EXPECT_EQ(kept, (QStringList{"20261217", "根尖片"}));
}

TEST_F(PictureViewTest, StageAndDateSavedAndMarkedPicturesDeleted)
{
    const QStringList ids = {Import(WritePicture(QStringLiteral("a.png"), "PNG")), Import(WritePicture(QStringLiteral("b.png"), "PNG")),
                             Import(WritePicture(QStringLiteral("c.png"), "PNG"))};
    CKvPictureForm view(CTestBus::BusSend, nullptr);
    ASSERT_EQ(Items(view), 3);
    CQZNImageBox *box = view.imageBox();
    box->setCurrentRow(0);
    // Saving goes by the current row, deleting by the marks. The id is kept to find the row again
    // and to leave this picture unmarked later.
    const QString first = box->GetSelectedID();
    view.stage()->setEditText(QStringLiteral("治疗前"));
    view.date()->setDate(QDate(2024, 5, 6));
    QPushButton *save = view.findChild<QPushButton *>(QStringLiteral("save"));
    save->click();
    // The refused save shows one message. The list was not cleared before, so this also means that
    // opening the view showed none.
    EXPECT_EQ(boxes.size(), 1) << "without right 506";
    fakes.heldRights = {506};
    save->click();
    // The fields keep what was entered through the refused save, so the second click writes it.
    // The day is stored without separators: 6 May 2024 becomes 20240506.
    EXPECT_EQ(db.Rows(QStringLiteral("select type,date from picture where id=%1").arg(SqlQuote(first))),
              (QList<QStringList>{{QStringLiteral("治疗前"), QStringLiteral("20240506")}}));

    // Marks the other two pictures, so the current one has to survive the delete.
    for (QZNIMAGE *item : box->GetPicList()) {
        if (item->id != first)
            box->SetState(item->path, item->state | 0x1);
    }
    QPushButton *remove = view.findChild<QPushButton *>(QStringLiteral("delete"));
    boxes.clear();
    remove->click();
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from picture")), QStringLiteral("3")) << "without right 507";
    fakes.heldRights = {507};
    boxes.clear();
    remove->click();
    // One question covers all marked pictures, however many there are.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("确定删除该图片吗?")});
    EXPECT_EQ(db.Value(QStringLiteral("select group_concat(id) from picture")), first);
    EXPECT_EQ(StoredFiles().size(), 1);
    EXPECT_EQ(Items(view), 1);
    // Each deleted picture gets its own log line, so one click makes two.
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from operlog where oper='删除'")), QStringLiteral("2"));
}

// Another desk changed the shown picture's stage, or deleted the picture,
// after this desk showed it: the save says so and writes nothing.
TEST_F(PictureViewTest, StageAndDateOfAPictureChangedOrDeletedElsewhereAreTold)
{
    fakes.heldRights = {506};
    // In both cases the row changes after the view has shown it. kept tells whether a row is left
    // afterwards.
    const struct {
        const char *what, *statement;
        bool kept;
    } cases[] = {
        {"changed", "update picture set type='治疗后' where id=%1", true},
        {"deleted", "delete from picture where id=%1", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the picture of the round before, so the view lists exactly one.
        ASSERT_TRUE(db.Exec(QStringLiteral("delete from picture")));
        const QString id = Import(WritePicture(QStringLiteral("a.png"), "PNG"));
        CKvPictureForm view(CTestBus::BusSend, nullptr);
        CQZNImageBox *box = view.imageBox();
        box->setCurrentRow(0);
        ASSERT_EQ(box->GetSelectedID(), id);
        // The signal is emitted by hand in place of a mouse click. It has to come before the
        // foreign change, so that the view has shown the old stage and date.
        QZNIMAGE_NOTIFY clicked;
        clicked.code = 1;   // a click shows the picture's stage and date
        clicked.key = box->GetPicList().front()->path;
        emit box->notify(clicked);
        ASSERT_TRUE(db.Exec(QString::fromUtf8(c.statement).arg(SqlQuote(id))));
        // Read after the foreign change and before the save. The same rows must be found
        // afterwards, which shows that the save neither overwrote the change nor brought the row
        // back.
        const QList<QStringList> stored = db.Rows(QStringLiteral("select type,date from picture where id=%1").arg(SqlQuote(id)));
        view.stage()->setEditText(QStringLiteral("治疗前"));
        view.date()->setDate(QDate(2024, 5, 6));
        boxes.clear();
        view.findChild<QPushButton *>(QStringLiteral("save"))->click();
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(SystemText::kChangedElsewhere)});
        EXPECT_EQ(db.Rows(QStringLiteral("select type,date from picture where id=%1").arg(SqlQuote(id))), stored);
        // Checks the case itself: a row is left after a change and none after a deletion.
        EXPECT_EQ(stored.isEmpty(), !c.kept);
    }
}

// A picture whose row could not be deleted keeps its thumbnail; one another
// desk deleted first counts as deleted.
TEST_F(PictureViewTest, AThumbnailGoesOnlyWithItsRow)
{
    // Each picture meets a different fate: a is deleted normally, b is refused by the trigger, and
    // c is already gone when the delete comes.
    const QStringList ids = {Import(WritePicture(QStringLiteral("a.png"), "PNG")), Import(WritePicture(QStringLiteral("b.png"), "PNG")),
                             Import(WritePicture(QStringLiteral("c.png"), "PNG"))};
    fakes.heldRights = {507};
    CKvPictureForm view(CTestBus::BusSend, nullptr);
    ASSERT_TRUE(db.Exec(QStringLiteral("CREATE TRIGGER keep_b BEFORE DELETE ON picture FOR EACH ROW "
                                       "IF OLD.id=%1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'; END IF").arg(SqlQuote(ids[1]))));
    // Done after the view was opened, so the view still lists the picture and tries to delete it.
    ASSERT_TRUE(db.Exec(QStringLiteral("delete from picture where id=%1").arg(SqlQuote(ids[2]))));
    for (QZNIMAGE *item : view.imageBox()->GetPicList())
        view.imageBox()->SetState(item->path, item->state | 0x1);
    boxes.clear();
    view.findChild<QPushButton *>(QStringLiteral("delete"))->click();
    // One failure message, for b. That c was gone already is not reported.
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("确定删除该图片吗?"), QString::fromUtf8(SystemText::kOperationFailed)}));
    ASSERT_EQ(Items(view), 1);
    EXPECT_EQ(view.imageBox()->GetPicList().value(0)->id, ids[1]);
    EXPECT_EQ(db.Value(QStringLiteral("select group_concat(id) from picture")), ids[1]);
}

// Another desk holds the picture's row: the view stays alive while the
// delete waits, tells the server busy and keeps thumbnail, row and file;
// the next delete, the row free again, deletes and logs it.
TEST_F(PictureViewTest, ADeleteMeetingALockedPictureIsToldBusyAndTheNextOneDeletes)
{
    const QString id = Import(WritePicture(QStringLiteral("a.png"), "PNG"));
    fakes.heldRights = {507};
    CKvPictureForm view(CTestBus::BusSend, nullptr);
    for (QZNIMAGE *item : view.imageBox()->GetPicList())
        view.imageBox()->SetState(item->path, item->state | 0x1);
    // Counted before the attempts, so that a file removed by a delete that then failed would show.
    const qsizetype files = StoredFiles().size();
    QPushButton *remove = view.findChild<QPushButton *>(QStringLiteral("delete"));
    // The test's own connection opens the transaction and locks the row, and the view's delete
    // then has to wait for it.
    ASSERT_TRUE(db.Exec(QStringLiteral("START TRANSACTION")));
    ASSERT_TRUE(db.Exec(QStringLiteral("select id from picture where id=%1 for update").arg(SqlQuote(id))));
    boxes.clear();
    {
        // Must exist before the click, which returns only when the delete is over. The block ends
        // it before the lock is given back.
        CLockWaitEnder ender(db);
        remove->click();
        // Shows that the delete really met the lock; otherwise the busy message would prove
        // nothing.
        EXPECT_GE(ender.Ended(), 1);
        EXPECT_GE(ender.Ticks(), 8) << "the interface thread ran during the delete";
    }
    // Gives the row free; without it the next attempts would wait again.
    ASSERT_TRUE(db.Exec(QStringLiteral("ROLLBACK")));
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("确定删除该图片吗?"), QString::fromUtf8(SystemText::kDatabaseBusy)}));
    EXPECT_EQ(Items(view), 1);
    EXPECT_EQ(db.Value(QStringLiteral("select group_concat(id) from picture")), id);
    EXPECT_EQ(StoredFiles().size(), files);
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from operlog where oper='删除'")), QStringLiteral("0"));

    // The row goes only with its log line, which the branch queue is made from.
    ASSERT_TRUE(db.Exec(QStringLiteral("create trigger refuse_log before insert on operlog for each row signal sqlstate '45000'")));
    boxes.clear();
    remove->click();
    EXPECT_EQ(boxes.size(), 2);
    EXPECT_EQ(Items(view), 1);
    EXPECT_EQ(db.Value(QStringLiteral("select group_concat(id) from picture")), id);
    // The file has to stay too, as the row that names it is still there.
    EXPECT_EQ(StoredFiles().size(), files);
    ASSERT_TRUE(db.Exec(QStringLiteral("drop trigger refuse_log")));

    boxes.clear();
    // The picture is still marked: neither failed attempt took the mark away, so it need not be
    // set again.
    remove->click();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("确定删除该图片吗?")});
    EXPECT_EQ(Items(view), 0);
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from picture")), QStringLiteral("0"));
    // One line after three attempts: the two failed ones left nothing in the log.
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from operlog where oper='删除'")), QStringLiteral("1"));
}

TEST_F(PictureViewTest, RemoteRequestAndUpload)
{
    const QString own = Import(WritePicture(QStringLiteral("a.png"), "PNG"));
    const QString remote = Import(WritePicture(QStringLiteral("b.png"), "PNG"));
    ASSERT_TRUE(db.Exec(QStringLiteral("update picture set section='b1' where id=%1").arg(SqlQuote(remote))));
    ShowOuter(true);
    CKvPictureForm view(CTestBus::BusSend, nullptr);
    // Kept short, because the test waits for the first request to run out.
    view.SetRemoteTimeout(50);
    const QByteArray patient(kPatient);
    // Without ids the request is the patient alone. With ids come two zero bytes, the ids quoted
    // and separated by commas, and two zero bytes at the end.
    const struct {
        QStringList ids;
        QByteArray expected;
    } requests[] = {
        {{}, patient},
        {{QStringLiteral("a"), QStringLiteral("b")}, patient + QByteArray(2, '\0') + "'a','b'" + QByteArray(2, '\0')},
    };
    for (const auto &c : requests)
        EXPECT_EQ(CKvPictureForm::RemoteRequest(QString::fromLatin1(kPatient), c.ids), c.expected);
    // Forty ids are more than fit. With quotes and comma an id takes 35 bytes, so 28 of them give
    // 32 + 2 + 28 * 35 - 1 + 2 = 1015, and one more would pass 1016.
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << QStringLiteral("%1").arg(i, 32, 10, QLatin1Char('0'));
    const QByteArray full = CKvPictureForm::RemoteRequest(QString::fromLatin1(kPatient), many);
    EXPECT_LE(full.size(), 1016);
    // A list cut in the middle of an id would lack the closing quote.
    EXPECT_TRUE(full.endsWith(QByteArray("'") + QByteArray(2, '\0'))) << "whole ids only";

    fakes.sent.clear();
    view.RequestRemoteImages();
    ASSERT_EQ(fakes.sent.size(), 1);
    EXPECT_EQ(fakes.sent[0].flags, NET_FLAG_REQUEST | NET_IMAGE_REFRESH);
    // The list starts after the patient's 32 characters and two zero bytes. The zero right behind
    // the closing quote shows that only the other branch's picture is asked for, not the own one.
    EXPECT_EQ(fakes.sent[0].data.mid(34, 35), QByteArray("'") + remote.toLatin1() + "'" + QByteArray(1, '\0'));
    EXPECT_EQ(view.status()->text(), QStringLiteral("请求处理中..."));
    EXPECT_TRUE(RunEventsUntilHolds([&] { return view.status()->text() == QStringLiteral("请求超时！"); }));
    // The first request has run out, so a new one is made for the reply to complete.
    view.RequestRemoteImages();
    view.OnNetRecord(Record(NET_FLAG_REPLY | NET_IMAGE_REFRESH, patient));
    EXPECT_EQ(view.status()->text(), QStringLiteral("请求已完成！"));

    QStringList queued;
    // The message carries the picture's id as text and a pointer to the number of the operation;
    // both are copied at once into one string.
    bus.AddHandler(PM_SYNC_QUEUE, [&queued](intptr_t a, intptr_t b) {
        queued << QString::fromUtf8(reinterpret_cast<const char *>(a)) + QLatin1Char(' ') + QString::number(*reinterpret_cast<int32_t *>(b));
    });
    boxes.clear();
    // With no current row the upload has nothing to send and asks for a choice. The loop below
    // then tries each picture in turn.
    view.imageBox()->setCurrentRow(-1);
    view.UploadPicture();
    for (int row = 0; row < view.imageBox()->count(); ++row) {
        view.imageBox()->setCurrentRow(row);
        view.UploadPicture();
    }
    EXPECT_TRUE(boxes.contains(QStringLiteral("请选择要传送到总部的影像！")));
    EXPECT_TRUE(boxes.contains(QStringLiteral("不能传送非本域的影像！")));
    // Only the picture of this branch is queued, and only once; the other one is refused.
    EXPECT_EQ(queued, QStringList{own + QStringLiteral(" %1").arg(NET_IMAGE_UPLOAD)});
}

// Without an open view the current patient's pictures of every branch are
// offered; a click hands one back, closing keeps the caller's presets.
TEST_F(PictureViewTest, SelectionOffersThePatientsPicturesOfEveryBranch)
{
    const QString own = Import(WritePicture(QStringLiteral("a.png"), "PNG"), QString::fromLatin1(kPatient), QStringLiteral("甲"));
    const QString remote = Import(WritePicture(QStringLiteral("b.png"), "PNG"));
    Import(WritePicture(QStringLiteral("c.png"), "PNG"), QString::fromLatin1(kOtherPatient));
    ASSERT_TRUE(db.Exec(QStringLiteral("update picture set section='b1' where id=%1").arg(SqlQuote(remote))));
    int offered = 0;
    CModalAnswer modal;
    // Queues the answer for the next dialog. It has to be called before the message is sent, since
    // the send returns only when the dialog has closed.
    auto pick = [&offered, &modal](bool choose) {
        modal.Then([&offered, choose](QDialog *dialog) {
            auto *box = dialog->findChild<CQZNImageBox *>(QStringLiteral("imageBox"));
            offered = box->GetPicList().size();
            if (!choose) {
                dialog->reject();
                return;
            }
            for (const QZNIMAGE *item : box->GetPicList()) {
                // The note tells the two offered pictures apart, as only one of them was imported
                // with it.
                if (item->note == QStringLiteral("甲")) {
                    // Stands for a click on the picture: code 1 with the item's path as key.
                    QZNIMAGE_NOTIFY nm;
                    nm.code = 1;
                    nm.key = item->path;
                    emit box->notify(nm);
                }
            }
        });
    };
    // Presets that cannot come from a picture, so any change to them shows.
    QString id = QStringLiteral("preset");
    PICTURE_FILES files{QStringLiteral("g"), QStringLiteral("i"), QStringLiteral("n"), QString()};
    pick(false);
    BusSend<PM_IMAGE_SELECT>(CTestBus::BusSend, &id, &files);
    // The own picture and the one of branch b1; the other patient's is not offered.
    EXPECT_EQ(offered, 2);
    EXPECT_EQ(id, QStringLiteral("preset"));
    EXPECT_EQ(files.imagePath, QStringLiteral("i"));
    pick(true);
    BusSend<PM_IMAGE_SELECT>(CTestBus::BusSend, &id, &files);
    EXPECT_EQ(id, own);
    EXPECT_EQ(files.note, QStringLiteral("甲"));
    // The preset "i" has been replaced by the path of a file that exists.
    EXPECT_TRUE(QFile::exists(files.imagePath));
}

} // namespace
