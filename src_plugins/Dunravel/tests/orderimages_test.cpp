// The order's pictures and its warranty card, with the picture archive and
// the print service answered by the test.
#include "orderviewfixture.h"

#include "qznimagebox.h"
#include "xmldomopt.h"

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <future>
#include <thread>

namespace {

// Stands in for the archive and the print service by answering bus messages. A test steers the
// answers through chosen, missing and archiveRefuses, then compares the stored list, the picture
// box and the recorded calls.
class OrderImagesTest : public OrderViewTest {
protected:
    void SetUp() override
    {
        OrderViewTest::SetUp();
        AddOrder("o1", "pat1", "p1", 2, 0);
        // Every picture has a file, except those listed missing.
        bus.AddHandler(PM_IMAGE_GET_FILES, [this](intptr_t a, intptr_t b) {
            const QString id = QString::fromUtf8(BusArgA<PM_IMAGE_GET_FILES>(a));
            // A request from another thread is answered but not recorded, so an empty
            // askedOnInterface after loading shows that the interface thread did not have to wait
            // for the archive.
            if (QThread::currentThread() == qApp->thread())
                askedOnInterface << id;
            // For a missing id the output stays untouched, so the view gets no path for it.
            if (!missing.contains(id))
                *BusArgB<PM_IMAGE_GET_FILES>(b) = {QString(), FileOf(id), QStringLiteral("note ") + id, QString()};
        });
        // The handler reads chosen when the message arrives, so it must be set before the view is
        // asked to add. An empty value plays a cancelled chooser.
        bus.AddHandler(PM_IMAGE_SELECT, [this](intptr_t a, intptr_t b) {
            *BusArgA<PM_IMAGE_SELECT>(a) = chosen;
            if (!chosen.isEmpty())
                *BusArgB<PM_IMAGE_SELECT>(b) = {QString(), FileOf(chosen), QString(), QString()};
        });
        bus.AddHandler(PM_IMAGE_IMPORT_FILES, [this](intptr_t, intptr_t b) {
            IMAGE_IMPORT *import = BusArgB<PM_IMAGE_IMPORT_FILES>(b);
            import->owner = chosen;
            import->path = FileOf(chosen);
        });
        // The archive deletes the picture unless it refuses (another client holds it).
        bus.AddHandler(PM_IMAGE_DELETE, [this](intptr_t a, intptr_t) {
            const QString id = BusArgA<PM_IMAGE_DELETE>(a)->id;
            // The stored list is read at the moment of the deletion. "A;B;" in the record
            // therefore shows that the archive is asked while A is still on the order, which lets
            // a refusal leave the order as it was.
            archiveCalls << QStringLiteral("delete %1 with order at %2").arg(id, db.Value("select images from task where id='o1'"));
            if (!archiveRefuses)
                missing << id;
        });
        bus.AddHandler(PM_IMAGE_SET_NOTE, [this](intptr_t a, intptr_t b) {
            archiveCalls << QStringLiteral("note %1 %2").arg(QString::fromUtf8(BusArgA<PM_IMAGE_SET_NOTE>(a)),
                                                              QString::fromUtf8(BusArgB<PM_IMAGE_SET_NOTE>(b)));
        });
        bus.AddHandler(PM_IMAGE_SHOW_FULL, [this](intptr_t a, intptr_t b) {
            // The trailing 1 in the record means that the view passed its own picture box along
            // with the path.
            archiveCalls << QStringLiteral("full %1 %2").arg(QString::fromUtf8(BusArgA<PM_IMAGE_SHOW_FULL>(a))).arg(BusArgB<PM_IMAGE_SHOW_FULL>(b) == view->Images());
        });
    }

    // The path doubles as the key by which the tests find a picture in the box, as in SetState,
    // GetImageInfo and the notify signals.
    static QString FileOf(const QString &id) { return QStringLiteral("/nonexistent/%1.jpg").arg(id); }

    // Takes the adding method as a pointer, so that the archive chooser and the file import go
    // through the same steps.
    void Pick(const char *id, void (CFormTaskInfo::*add)())
    {
        chosen = QString::fromLatin1(id);
        (view.get()->*add)();
    }

    // Reads the row from the database, not the view's record, so a change that stayed in memory
    // does not pass.
    QString Stored() { return db.Value("select images from task where id='o1'"); }

    QStringList Shown()
    {
        QStringList ids;
        for (const QZNIMAGE *image : view->Images()->GetPicList())
            ids << image->id;
        return ids;
    }

    // Clears the current row first, so that the mark, not a leftover selection, tells RemoveImages
    // which picture is meant.
    void Mark(const char *id)
    {
        view->Images()->setCurrentRow(-1);
        view->Images()->SetState(FileOf(QString::fromLatin1(id)), QZNIMAGE_MARKED);
    }

    // The view with its restorations pane beside the same view with its pictures.
    void SaveBothPanes()
    {
        // Expects the restorations pane in front on entry and leaves the pictures in front, so a
        // second call on the same view would fail the first check.
        auto *panes = static_cast<QTabBar *>(view->Control(2070));
        EXPECT_FALSE(view->Images()->isVisibleTo(view.get()));
        const QPixmap restorations = view->grab();
        panes->setCurrentIndex(1);
        EXPECT_TRUE(view->Images()->isVisibleTo(view.get()));
        EXPECT_FALSE(view->Restorations()->isVisibleTo(view.get()));
        EXPECT_TRUE(view->Control(1184)->isVisibleTo(view.get()));
        const QPixmap pictures = view->grab();
        QPixmap both(restorations.width() * 2, restorations.height());
        QPainter painter(&both);
        painter.drawPixmap(0, 0, restorations);
        painter.drawPixmap(restorations.width(), 0, pictures);
        // The painter has to finish with the pixmap before it is saved.
        painter.end();
        // The result of the save is not checked; the picture is there to look at and does not
        // decide the test.
        both.save(QStringLiteral(Q8_BUILD_DIR "/lab-order-panes.png"));
    }

    QString chosen;
    QStringList missing;
    bool archiveRefuses = false;
    QStringList archiveCalls;
    QStringList askedOnInterface;   // pictures the interface thread waited for
};

TEST_F(OrderImagesTest, PicturesAreAttachedInTurnAndDetachedOrDeleted)
{
    // One row is one answer to the removal question, with what the order, the archive and the box
    // must hold afterwards.
    struct Case {
        QMessageBox::StandardButton answer;
        const char *stored;
        QStringList archive;
        QStringList shown;
    };
    const Case cases[] = {
        {QMessageBox::Cancel, "A;B;", {}, {"A", "B"}},
        {QMessageBox::No, "B;", {}, {"B"}},
        {QMessageBox::Yes, "B;", {"delete A with order at A;B;"}, {"B"}},
        // The archive did not delete it (told there): it stays on the order to try again.
        {QMessageBox::Ignore, "A;B;", {"delete A with order at A;B;"}, {"A", "B"}},
    };
    for (const Case &c : cases) {
        // The Yes case puts A on the missing list; left there, A would have no file in the next
        // case.
        missing.clear();
        // Ignore is no real answer here. It labels the case of the refusing archive, in which the
        // question itself is answered with Yes.
        archiveRefuses = c.answer == QMessageBox::Ignore;
        ASSERT_TRUE(db.Exec("update task set images='' where id='o1'"));
        OpenView();
        Pick("A", &CFormTaskInfo::AddPatientImage);
        Pick("B", &CFormTaskInfo::AddImageFile);
        // Adding appends the id and a semicolon: "" becomes "A;" and then "A;B;".
        ASSERT_EQ(Stored(), QStringLiteral("A;B;"));
        archiveCalls.clear();
        Mark("A");
        answer = archiveRefuses ? QMessageBox::Yes : c.answer;
        view->RemoveImages();
        EXPECT_EQ(Stored(), QString::fromLatin1(c.stored)) << c.answer;
        EXPECT_EQ(archiveCalls, c.archive) << c.answer;
        EXPECT_EQ(Shown(), c.shown) << c.answer;
    }
}

// The other desk writes on its own connection between this desk's load and
// its change: the change re-reads the stored list and keeps the other's ids.
TEST_F(OrderImagesTest, PicturesAttachedAtAnotherDeskMeanwhileStay)
{
    OpenView();
    ASSERT_TRUE(db.Exec("update task set images=concat(images,'X;') where id='o1'"));
    Pick("A", &CFormTaskInfo::AddPatientImage);
    EXPECT_EQ(Stored(), QStringLiteral("X;A;"));
    // The stored list is now "X;A;Y;". Taking A out must leave "X;Y;", both in the row and in the
    // view's own record.
    ASSERT_TRUE(db.Exec("update task set images=concat(images,'Y;') where id='o1'"));
    Mark("A");
    answer = QMessageBox::No;
    view->RemoveImages();
    EXPECT_EQ(Stored(), QStringLiteral("X;Y;"));
    EXPECT_EQ(view->CurrentOrder().GetImages(), QStringLiteral("X;Y;"));
}

// The other desk holds the order's row while this desk attaches: this desk
// waits for its commit and then adds to what it stored.
TEST_F(OrderImagesTest, TwoDesksAttachingAtOnceBothKeepTheirPictures)
{
    // The view loads before the other desk takes the lock, so the attaching is what has to wait.
    OpenView();
    std::promise<void> locked;
    std::thread otherDesk([this, &locked] {
        db.Exec("START TRANSACTION");
        db.Exec("select images from task where id='o1' for update");
        // Signals once the row is locked; an earlier signal could let this desk attach first and
        // never wait.
        locked.set_value();
        EXPECT_TRUE(db.AwaitLockWait()) << "this desk waits for the order's row";
        db.Exec("update task set images=concat(images,'X;') where id='o1'");
        db.Exec("COMMIT");
    });
    locked.get_future().wait();
    Pick("A", &CFormTaskInfo::AddPatientImage);
    // The other thread uses db until it ends, so the stored list is read after the join.
    otherDesk.join();
    EXPECT_EQ(Stored(), QStringLiteral("X;A;"));
}

TEST_F(OrderImagesTest, LoadingShowsThePicturesWithFilesAndKeepsTheOthersListed)
{
    missing << QStringLiteral("B");
    // D has no closing semicolon and is not shown, and adding E later gives "DE;". The doubled
    // backslashes reach the server as escapes, which it turns into control characters.
    ASSERT_TRUE(db.Exec("update task set images='A;B;C;D',otherItems='p2\\r*21\\r1\\rA1\\r1年\\r\\n' where id='o1'"));
    OpenView();
    EXPECT_EQ(Shown(), (QStringList{"A", "C"}));
    EXPECT_TRUE(askedOnInterface.isEmpty()) << "the patient's orders asked the archive on the interface thread";
    chosen.clear();
    view->AddPatientImage();
    EXPECT_EQ(Stored(), QStringLiteral("A;B;C;D")) << "a cancelled chooser changes nothing";

    // A picture acquired on request joins the box and the order.
    view->AddAcquiredImage("E");
    EXPECT_EQ(Stored(), QStringLiteral("A;B;C;DE;"));
    EXPECT_EQ(Shown().last(), QStringLiteral("E"));
    SaveBothPanes();
}

TEST_F(OrderImagesTest, DoubleClickShowsFullSizeAndAnEditedNoteIsStored)
{
    ASSERT_TRUE(db.Exec("update task set images='A;' where id='o1'"));
    OpenView();
    emit view->Images()->notify(QZNIMAGE_NOTIFY{2001, 2, FileOf(QStringLiteral("A")), 0, QString(), nullptr});
    emit view->Images()->notify(QZNIMAGE_NOTIFY{2001, 4, FileOf(QStringLiteral("A")), 0, QStringLiteral("咬合面"), nullptr});
    // A path that is not in the box must not reach the archive, so no record is expected for it.
    emit view->Images()->notify(QZNIMAGE_NOTIFY{2001, 4, QStringLiteral("unknown"), 0, QStringLiteral("x"), nullptr});
    EXPECT_EQ(archiveCalls, (QStringList{QStringLiteral("full ") + FileOf(QStringLiteral("A")) + QStringLiteral(" 1"),
                                         QStringLiteral("note A 咬合面")}));
    // The edited note must replace "note A", which the archive gave on loading, in the box as
    // well.
    EXPECT_EQ(view->Images()->GetImageInfo(FileOf(QStringLiteral("A")))->note, QStringLiteral("咬合面"));
}

TEST_F(OrderImagesTest, TheWarrantyCardCarriesTheOrderAsStored)
{
    QTemporaryDir folder;
    // A list of pairs, not a map, so the comparison also covers the order of the fields.
    QList<std::pair<QString, QString>> printed;
    QString kind;
    intptr_t engine = -1;
    // Hands out a document with an empty Project node, which the view fills. This handler and the
    // next hold references to the test's locals, so neither may be called after the test body
    // ends.
    bus.AddHandler(PM_PRINT_NEW_DATA_FILE, [&](intptr_t a, intptr_t b) {
        CXmlDomOpt *doc = BusArgA<PM_PRINT_NEW_DATA_FILE>(a);
        *BusArgB<PM_PRINT_NEW_DATA_FILE>(b) = folder.filePath(QStringLiteral("card.xml"));
        doc->CreateDocument(folder.filePath(QStringLiteral("card.xml")));
        doc->CreateRoot(QStringLiteral("Data"));
        doc->AddChild(doc->GetRoot(), QStringLiteral("Project"));
    });
    bus.AddHandler(PM_PRINT_DOCUMENT, [&](intptr_t a, intptr_t b) {
        kind = BusArgA<PM_PRINT_DOCUMENT>(a)->kind;
        engine = b;
        CXmlDomOpt doc;
        // Reads the card back from disk, so the view must have written the file before it sends
        // the print message.
        ASSERT_TRUE(doc.LoadFile(BusArgA<PM_PRINT_DOCUMENT>(a)->dataFile));
        for (pugi::xml_node field : doc.GetRoot().node().child("Project").children())
            printed.append({QString::fromUtf8(field.name()), QString::fromUtf8(field.child_value())});
    });
    fakes.staffNames[QStringLiteral("d1")] = QStringLiteral("李医生");
    bus.AddHandler(PM_STAFF_GET_PHONES, [](intptr_t a, intptr_t b) {
        if (QString::fromUtf8(BusArgA<PM_STAFF_GET_PHONES>(a)) == QStringLiteral("d1")) {
            // The first entry is expected as Doctor_Phone, the second as Doctor_Mobile.
            BusArgB<PM_STAFF_GET_PHONES>(b)[0] = QStringLiteral("0571-1");
            BusArgB<PM_STAFF_GET_PHONES>(b)[1] = QStringLiteral("139");
        }
    });

    OpenView();
    view->LoadOrder(QString());
    // With no order id the view must show its message and print nothing.
    view->CurrentOrder().SetId(QString());
    view->PrintWarrantyCard();
    EXPECT_EQ(boxes.value(0), QStringLiteral("请至少选中一个加工单，进行打印！"));
    EXPECT_TRUE(printed.isEmpty());

    ASSERT_TRUE(db.Exec("update task set pos='*11*12',jgsid='J-7',plant='lab1',pos3='5年' where id='o1'"));
    Reload();
    // The row holds 5年 and the box now 3年; the card is expected to carry what the box says.
    static_cast<QLineEdit *>(view->Control(2198))->setText(QStringLiteral("3年"));
    view->PrintWarrantyCard();
    // Ids are expected as names, lab1 as 义齿厂 for instance, and the stars of "*11*12" as blanks.
    // Fields without a value are still present, but empty.
    const QList<std::pair<QString, QString>> expected = {
        {"Name", "欧`阳娜"}, {"JgsId", "J-7"}, {"Doctor", "李医生"}, {"Doctor_Phone", "0571-1"}, {"Doctor_Mobile", "139"},
        {"Salesman", ""}, {"Salesman_Phone", ""}, {"Salesman_Mobile", ""}, {"Hospital", "本医院"}, {"Plant", "义齿厂"},
        {"Category", "烤瓷冠"}, {"Sort", "全瓷冠"}, {"Pos", " 11 12"}, {"Color", ""}, {"Period", "3年"},
        {"Quantity", "2"}, {"Urgency", ""}, {"Attachment", ""}, {"Date_send", "20260301"}, {"Note", ""}};
    EXPECT_EQ(printed, expected);
    EXPECT_EQ(kind, QStringLiteral("加工质保卡"));
    EXPECT_EQ(engine, 1) << "the form printer";
    EXPECT_TRUE(view->Control(1186)->isVisibleTo(view.get()));
}

} // namespace
