// The full-size window over the real view: a changed picture kept, saved
// over the stored one or saved as a new picture of its owner; drawings
// stored and named in the row, failures told; zoom; the measuring button
// and a calibration typed as a length.
#include "imbraselfixture.h"

#include "cdlg_fullimage.h"
#include "ckvpictureform.h"
#include "graphobject.h"
#include "graphobjectlist.h"
#include "graphtoolbar.h"
#include "graphwnd.h"
#include "hostnow.h"
#include "messagebox.h"
#include "modalanswer.h"
#include "picturearchive.h"
#include "qznimagebox.h"
#include "sqlquote.h"

#include <QDateTime>
#include <QDir>
#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace {

const char kFullStoreFailedText[] = "图像没有操作成功,请确定您正确安装了文件服务器并且已经配置正确!";

// Two imported pictures of one patient under the real view. The tests work on the first, named by
// id; the second shows that lists hold more than the picture opened.
class FullImageTest : public ImbraselFixture {
protected:
    void SetUp() override
    {
        ImbraselFixture::SetUp();
        Start({{QStringLiteral("AutoJPG"), QStringLiteral("false")}});
        SetCurrentPatient(QString::fromLatin1(kPatient));
        id = Import(WritePicture(QStringLiteral("f.png"), "PNG", QSize(80, 50)));
        Import(WritePicture(QStringLiteral("g.png"), "PNG", QSize(80, 50)));
        // A question offering Yes gets the answer the test has set; a plain notice gets Ok. Both
        // texts are recorded in boxes, so a test that counts or compares messages clears boxes
        // first.
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            boxes << request.text;
            return request.buttons.testFlag(QMessageBox::Yes) ? answer : QMessageBox::Ok;
        });
        // A store that answers no key while asked to, for the extension asked
    // (the file the real store wrote is then an orphan of the fake).
        bus.AddHandler(PM_FILE_STORE, [this](intptr_t a, intptr_t b) {
            if (failStoreOf == QLatin1String(reinterpret_cast<const FILE_BLOB *>(a)->extension))
                reinterpret_cast<QString *>(b)->clear();
        });
        // Made last, once patient and pictures exist, because KeyOf looks the picture up in this
        // view's box.
        view = std::make_unique<CKvPictureForm>(CTestBus::BusSend, nullptr);
    }
    void TearDown() override
    {
        view.reset();
        ImbraselFixture::TearDown();
    }
    QString Row(const QString &columns)
    {
        // The columns come back joined by '|', so for "Path,ext" section 0 is the path.
        return db.Value(QStringLiteral("select concat_ws('|',%1) from picture where id=%2").arg(columns, SqlQuote(id)));
    }
    QString KeyOf(const QString &pictureId)
    {
        // The box's key is the item's local path, which changes when an edited copy replaces the
        // file. Tests therefore ask for it anew before opening a window.
        for (const QZNIMAGE *item : view->imageBox()->GetPicList())
            if (item->id == pictureId)
                return item->path;
        return QString();
    }
    // Opens the window on the picture and changes it.
    std::unique_ptr<CDlg_FullImage> OpenChanged()
    {
        auto dialog = std::make_unique<CDlg_FullImage>(CTestBus::BusSend, KeyOf(id), view->imageBox());
        // The rotation marks the picture as modified, which is what makes closing ask.
        dialog->imageWindow()->RotateImage(true);
        return dialog;
    }
    static CGraphObjectList OneLine()
    {
        CGraphObjectList list;
        auto line = std::make_unique<CGraphObject>(CGraphObject::Line, Qt::red, 2);
        line->AddPoint(QPointF(5, 5));
        line->SetEnd(QPointF(60, 40));
        list.Add(std::move(line));
        return list;
    }
    QZNIMAGE_NOTIFY SaveNotice(const CDlg_FullImage &dialog, const CGraphObjectList &objects) const
    {
        QZNIMAGE_NOTIFY nm;
        nm.code = 1;
        nm.key = dialog.Key();
        // The notice only points to the list, so the list must live until SaveAnnotation returns.
        // A temporary in the same call expression does.
        nm.objects = &objects;
        return nm;
    }

    QString id;
    std::unique_ptr<CKvPictureForm> view;
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    QString failStoreOf;
};

// Three rounds on the same picture, one for each answer: Cancel leaves row and store alone, Yes
// replaces the stored copy, No adds a picture. Each round builds on the row the one before it
// left.
TEST_F(FullImageTest, AChangedPictureIsKeptOverwrittenOrSavedAsNew)
{
    const QString before = Row(QStringLiteral("Path,ext"));
    const int stored = StoredFiles().size();
    {
        auto dialog = OpenChanged();
        dialog->show();
        answer = QMessageBox::Cancel;
        dialog->reject();
        EXPECT_FALSE(dialog->isVisible()) << "cancel closes";
        // value(0) gives an empty string when no box came up, so a missing question fails the
        // check instead of stopping the test.
        EXPECT_EQ(boxes.value(0).left(7), QStringLiteral("图像已修改，您"));
        EXPECT_EQ(Row(QStringLiteral("Path,ext")), before);
        EXPECT_EQ(StoredFiles().size(), stored);
    }
    {
        // Taken before the save, which gives the item another key; the old one must find nothing
        // afterwards.
        const QString oldKey = KeyOf(id);
        auto dialog = OpenChanged();
        failStoreOf = QStringLiteral("png");
        answer = QMessageBox::Yes;
        boxes.clear();
        dialog->show();
        dialog->reject();
        EXPECT_TRUE(dialog->isVisible()) << "a failed store keeps the window";
        // contains() rather than equality, because the question itself was recorded before the
        // failure message.
        EXPECT_TRUE(boxes.contains(QString::fromUtf8(kFullStoreFailedText)));
        failStoreOf.clear();
        // The same window is closed again with the store working, which shows that the failed
        // attempt lost neither the edit nor the question.
        dialog->reject();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_NE(Row(QStringLiteral("Path")), before.section(QLatin1Char('|'), 0, 0));
        EXPECT_EQ(Row(QStringLiteral("ext")), QStringLiteral("png"));
        EXPECT_EQ(view->imageBox()->GetImageInfo(oldKey), nullptr);
        EXPECT_EQ(view->imageBox()->GetID(FetchPath(Row(QStringLiteral("Path"))).isEmpty() ? QString() : FetchPath(Row(QStringLiteral("Path")))), id)
            << "the box's item now shows the new copy";
    }
    {
        // Saved as new while another patient is current: still the picture's owner's.
        auto dialog = OpenChanged();
        SetCurrentPatient(QString::fromLatin1(kOtherPatient));
        answer = QMessageBox::No;
        // Emptied so that the last record sent is the one this save announces.
        fakes.sent.clear();
        EXPECT_TRUE(dialog->SaveIfModified());
        const QString today = HostNow(CTestBus::BusSend).toString(QStringLiteral("yyyyMMdd"));
        // The new picture's note is the host's day. A count of one also shows that the imported
        // pictures do not carry that note.
        EXPECT_EQ(db.Value(QStringLiteral("select count(*) from picture where owner='%1' and note='%2'").arg(QLatin1String(kPatient), today)),
                  QStringLiteral("1"));
        EXPECT_EQ(db.Value(QStringLiteral("select count(*) from picture where owner='%1'").arg(QLatin1String(kOtherPatient))),
                  QStringLiteral("0"));
        // Two imported pictures and the new one: the box has the item before any echo arrives.
        EXPECT_EQ(view->imageBox()->GetPicList().size(), 3);
        SetCurrentPatient(QString::fromLatin1(kPatient));
        ASSERT_FALSE(fakes.sent.isEmpty());
        const QByteArray echo = fakes.sent.last().data;
        // Feeds the workstation's own announcement back. The item is already there, so a fourth
        // entry would mean the key was not matched.
        view->OnNetRecord(NET_RECORD{NET_IMAGE_ADDED, echo.constData(), uint32_t(echo.size())});
        EXPECT_EQ(view->imageBox()->GetPicList().size(), 3) << "the echo updates the same item";
    }
}

// "是" on a picture another desk replaced with its own edit, or deleted,
// after this window showed it: the other desk's copy stays named; this
// desk's edit becomes a new picture of the patient when asked.
TEST_F(FullImageTest, AnEditOfAPictureChangedElsewhereIsKeptAsANewOne)
{
    const QByteArray theirs("their copy");
    // The blob points into theirs, which must outlive the send. The bytes are no real image; only
    // the key they are stored under matters here.
    const FILE_BLOB blob{theirs.constData(), uint32_t(theirs.size()), "png"};
    QString theirKey;
    BusSend<PM_FILE_STORE>(CTestBus::BusSend, &blob, &theirKey);
    // The replaced row comes first, since the second pass deletes it for good.
    for (const bool deleted : {false, true}) {
        auto dialog = OpenChanged();
        if (deleted)
            ASSERT_TRUE(db.Exec(QStringLiteral("delete from picture where id=%1").arg(SqlQuote(id))));
        else
            ASSERT_TRUE(db.Exec(QStringLiteral("update picture set Path=%1 where id=%2").arg(SqlQuote(theirKey), SqlQuote(id))));
        // Counted after the other desk's change, so a deletion does not enter the difference.
        // Comparing this total with one owner's count works only while every row belongs to
        // kPatient.
        const int pictures = db.Value(QStringLiteral("select count(*) from picture")).toInt();
        answer = QMessageBox::Yes;
        boxes.clear();
        EXPECT_TRUE(dialog->SaveIfModified()) << deleted;
        // The first box asks whether to keep the change, the second offers a new picture; the same
        // Yes answers both. ASSERT, because boxes[1] is read next.
        ASSERT_EQ(boxes.size(), 2) << deleted;
        EXPECT_EQ(boxes[1], QStringLiteral("该图像已被其他工作站修改或删除，是否将您的修改保存为该患者的一张新图像？"));
        EXPECT_EQ(db.Value(QStringLiteral("select count(*) from picture where owner='%1'").arg(QLatin1String(kPatient))).toInt(),
                  pictures + 1)
            << deleted;
        if (!deleted) {
            EXPECT_EQ(Row(QStringLiteral("Path")), theirKey);
        }
    }
}

TEST_F(FullImageTest, DrawingsAreStoredAndNamedInTheRow)
{
    CDlg_FullImage dialog(CTestBus::BusSend, KeyOf(id), view->imageBox());
    const CGraphObjectList line = OneLine();
    QStringList keys;
    // The second save meets a row whose graph is no longer the one the window opened with, but one
    // it wrote itself. That must count as its own change and not as another desk's.
    for (int save = 0; save < 2; ++save) {
        dialog.SaveAnnotation(SaveNotice(dialog, line));
        keys << Row(QStringLiteral("graph"));
        ASSERT_TRUE(keys.last().endsWith(QStringLiteral(".gph"))) << keys.last().toStdString();
        EXPECT_TRUE(QFile::exists(FetchPath(keys.last())));
    }
    EXPECT_NE(keys[0], keys[1]) << "the row names the second drawing";
    EXPECT_TRUE(QFile::exists(FetchPath(keys[0]))) << "the first stays";
    // The view's box and the window's strip each hold one drawing after two saves: the second
    // replaces the first instead of adding to it.
    for (const CQZNImageBox *box : {static_cast<const CQZNImageBox *>(view->imageBox()), static_cast<const CQZNImageBox *>(dialog.strip())})
        EXPECT_EQ(box->GetImageInfo(dialog.Key())->annotations.Count(), 1);

    const struct {
        const char *failStoreOf;
        bool rowGone;
        const char *message;
    } failures[] = {
        {"gph", false, "图形保存失败,请确定您正确安装了文件服务器并且已经配置正确!"},
        {"", true, "该记录已被其他工作站修改或删除，请刷新后重试！"},
    };
    // The failing store is tried while the row still exists; the second case deletes the row, so
    // the order matters.
    for (const auto &f : failures) {
        failStoreOf = QString::fromLatin1(f.failStoreOf);
        if (f.rowGone) {
            ASSERT_TRUE(db.Exec(QStringLiteral("delete from picture where id=%1").arg(SqlQuote(id))));
        }
        const QStringList drawings = StoredFiles().filter(QStringLiteral(".gph"));
        boxes.clear();
        dialog.SaveAnnotation(SaveNotice(dialog, line));
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(f.message)});
        // Checked only for the missing row. In the other case the real store has written its file
        // and only the key was withheld, so a file more is expected there.
        if (f.rowGone) {
            EXPECT_EQ(StoredFiles().filter(QStringLiteral(".gph")), drawings) << "no drawing left that nothing names";
        }
    }
}

// Another desk saved its own drawing after this desk showed the picture:
// this desk's drawing is refused, the other's stays named and stored.
TEST_F(FullImageTest, ADrawingSavedAtAnotherDeskIsNotReplaced)
{
    CDlg_FullImage dialog(CTestBus::BusSend, KeyOf(id), view->imageBox());
    const QByteArray theirs("their drawing");
    const FILE_BLOB blob{theirs.constData(), uint32_t(theirs.size()), "gph"};
    QString theirKey;
    BusSend<PM_FILE_STORE>(CTestBus::BusSend, &blob, &theirKey);
    // Changed after the window was opened, so the window still holds the picture as having no
    // drawing.
    ASSERT_TRUE(db.Exec(QStringLiteral("update picture set graph=%1 where id=%2").arg(SqlQuote(theirKey), SqlQuote(id))));
    // Listed after the other desk's file is stored; an equal list at the end means this desk's
    // refused drawing left no file behind.
    const QStringList stored = StoredFiles();
    dialog.SaveAnnotation(SaveNotice(dialog, OneLine()));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("该记录已被其他工作站修改或删除，请刷新后重试！")});
    EXPECT_EQ(Row(QStringLiteral("graph")), theirKey);
    EXPECT_EQ(StoredFiles(), stored);
}

TEST_F(FullImageTest, ZoomStepsAndReset)
{
    CDlg_FullImage dialog(CTestBus::BusSend, KeyOf(id), view->imageBox());
    dialog.resize(1000, 700);
    dialog.show();
    auto *zoomIn = dialog.findChild<QPushButton *>(QStringLiteral("zoomIn"));
    zoomIn->click();
    zoomIn->click();
    // From 1.0, two added steps of 0.1 give 1.2; two factors of 1.1 would give 1.21 and fail.
    EXPECT_NEAR(dialog.imageWindow()->GetZoomRatio(), 1.2, 1e-9);
    dialog.findChild<QPushButton *>(QStringLiteral("zoomReset"))->click();
    EXPECT_DOUBLE_EQ(dialog.imageWindow()->GetZoomRatio(), 1.0);
    EXPECT_EQ(dialog.strip()->GetPicList().size(), 2);
    // Leaves a picture of the window in the build folder to look at; the result is not checked.
    dialog.grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath(QStringLiteral("picture-full.png")));
}

TEST_F(FullImageTest, MeasuringButtonDrawsAndATypedLengthCalibrates)
{
    view->imageBox()->setCurrentRow(0);
    auto *measure = view->findChild<QPushButton *>(QStringLiteral("measure"));
    ASSERT_TRUE(measure->isEnabled());
    QString measured, calibrated;
    QStringList refused;
    CModalAnswer modal;
    // Registered before the click, because the click does not return until the window closes.
    // Results go into variables outside, to be checked afterwards.
    modal.Then<CDlg_FullImage>([&](CDlg_FullImage *dialog) {
        EXPECT_EQ(dialog->findChild<CGraphToolBar *>()->GetTool(), CGraphToolBar::Measure);
        CGraphWnd *window = dialog->imageWindow();
        // At ratio 1.0 a distance on the canvas equals the same distance in picture pixels, which
        // the expected length relies on.
        window->SetZoomRatio(1.0);
        QWidget *canvas = window->widget();
        // From (10,5) to (40,45) is 30 across and 40 down, so the line is 50 pixels long.
        QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(10, 5));
        QTest::mouseMove(canvas, QPoint(40, 45));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(40, 45));
        const CGraphObject *line = window->MeasuredLine();
        ASSERT_NE(line, nullptr);
        measured = line->LengthText();
        for (const char *typed : {"", "abc", "0", "-3", "12mm", "1,5"}) {
            boxes.clear();
            // An entry counts as refused only if the call returns false and exactly this one
            // message appeared; anything else leaves it out of the list compared below.
            if (!dialog->CalibrateMeasure(QString::fromUtf8(typed)) && boxes == QStringList{QStringLiteral("请输入正确的长度！")})
                refused << QString::fromUtf8(typed);
        }
        EXPECT_EQ(line->LengthText(), measured) << "a refused length changes nothing";
        // 40 mm on a line of 50 pixels makes 0.8 mm a pixel, and the line itself then reads 40.0
        // mm.
        EXPECT_TRUE(dialog->CalibrateMeasure(QStringLiteral("40")));
        calibrated = line->LengthText();
        dialog->reject();
    });
    measure->click();
    // The text would still be empty had the window never opened, so this also proves that the
    // steps above ran.
    EXPECT_EQ(measured, QStringLiteral("50 px")) << "the file carries no resolution";
    EXPECT_EQ(refused, (QStringList{"", "abc", "0", "-3", "12mm", "1,5"}));
    EXPECT_EQ(calibrated, QStringLiteral("40.0 mm"));
}

} // namespace
