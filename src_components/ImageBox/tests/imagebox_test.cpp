// The image box: drawing a file fitted into a rectangle, items keyed by
// path with their state, id and note, deleting the marked items (the parent
// hears of each first), replacing a file, copying a box, and the byte form
// of the annotations.
#include "qznimagebox.h"
#include "thumbnailloader.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Checks the picture box from outside, through its public calls, its item texts and the notices it
// sends. The drawing cases need no box and look at sizes and single pixels. The box cases share a
// fixture with three pictures, whose listener records each notice code and looks the item up while
// the notice is being sent, so the order of telling and removing can be seen. The last case turns
// annotations into bytes and back without a box.
QString WriteImage(const QTemporaryDir &dir, const QString &name, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    image.save(path);
    return path;
}

TEST(ImageBoxDraw, FitsTheImageAndReportsItsSize)
{
    QTemporaryDir dir;
    const QString path = WriteImage(dir, "wide.png", QSize(40, 20), Qt::red);
    QPixmap pixmap;
    EXPECT_EQ(CQZNImageBox::DrawImage(path, pixmap), QSize(40, 20));
    // The failure answer is 0 x 0, which differs from a default QSize (-1 x -1). The pixmap filled
    // by the call before must come back null, not with the old picture.
    EXPECT_EQ(CQZNImageBox::DrawImage(dir.filePath("none.jpg"), pixmap), QSize(0, 0));
    EXPECT_TRUE(pixmap.isNull());

    QImage target(100, 100, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    // 40 x 20 grows 2.5 times to 100 x 50 and covers rows 25 to 74, so row 50 is red and row 10
    // stays white.
    EXPECT_TRUE(CQZNImageBox::DrawImage(path, &painter, QRect(0, 0, 100, 100)));
    // The pixels are checked after this call, so a failed draw must also leave what was painted
    // before.
    EXPECT_FALSE(CQZNImageBox::DrawImage(dir.filePath("none.jpg"), &painter, QRect(0, 0, 100, 100)));
    painter.end();
    EXPECT_EQ(target.pixelColor(50, 50), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(50, 10), QColor(Qt::white)) << "proportions kept: 100 x 50, centred";
}

// A camera-sized file is decoded no larger than it is shown: the photo at
// its frame, a painter at its device's dots (twice the logical size here).
TEST(ImageBoxDraw, DecodesNoLargerThanShown)
{
    QTemporaryDir dir;
    QImage big(6000, 4000, QImage::Format_RGB32);
    big.fill(Qt::darkGreen);
    const QString path = dir.filePath("camera.jpg");
    ASSERT_TRUE(big.save(path, "JPG", 80));

    QPixmap photo;
    EXPECT_EQ(CQZNImageBox::DrawImage(path, photo, QSize(120, 160)), QSize(6000, 4000)) << "the picture's own size";
    // The tighter side decides: 120 / 6000 is 0.02 and 160 / 4000 is 0.04, so the result is 120 x
    // 80.
    EXPECT_EQ(photo.size(), QSize(120, 80));

    QImage device(400, 400, QImage::Format_RGB32);
    device.fill(Qt::white);
    QPainter painter(&device);
    painter.scale(2, 2);
    // 150 logical units at scale 2 are 300 dots. The picture fits as 300 x 200 and covers rows 50
    // to 249, which leaves row 20 white.
    EXPECT_TRUE(CQZNImageBox::DrawImage(path, &painter, QRect(0, 0, 150, 150)));
    painter.end();
    // JPEG does not keep colours exactly, so the pixel is only required to differ from the white
    // ground.
    EXPECT_NE(device.pixelColor(150, 150), QColor(Qt::white));
    EXPECT_EQ(device.pixelColor(150, 20), QColor(Qt::white)) << "300 x 200 dots, centred";
    const QImage decoded = CThumbnailLoader::DecodeScaled(path, QSize(300, 300));
    EXPECT_EQ(decoded.size(), QSize(300, 200));
}

// A box with three items, p0 to p2, with matching notes and ids. The listener is connected after
// they are added, so codes holds only what the test itself causes.
class ImageBox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        box.Create(nullptr, 2004);
        for (int i = 0; i < 3; ++i) {
            paths << WriteImage(dir, QStringLiteral("p%1.png").arg(i), QSize(30, 30), Qt::blue);
            ASSERT_TRUE(box.AddImage(paths[i], QStringLiteral("note%1").arg(i), QStringLiteral("id%1").arg(i)));
        }
        QObject::connect(&box, &CQZNImageBox::notify, [this](const QZNIMAGE_NOTIFY &nm) {
            EXPECT_EQ(nm.idFrom, 2004);
            // A lambda connected without a context object runs directly inside the emit, so this
            // sees whether the item exists at the moment the parent is told.
            if (nm.code == 3)
                stillThere << (box.GetImageInfo(nm.key) != nullptr);
            codes.push_back(nm.code);
        });
    }

    QTemporaryDir dir;
    CQZNImageBox box;
    QStringList paths;
    std::vector<int> codes;
    QList<bool> stillThere;
};

TEST_F(ImageBox, ItemsByKey)
{
    EXPECT_EQ(box.GetID(paths[1]), "id1");
    EXPECT_EQ(box.GetImageInfo(paths[2])->note, "note2");
    EXPECT_EQ(box.GetImageInfo("missing"), nullptr);
    // An unknown key answers 0, the same as an item with no flags set; GetImageInfo tells the two
    // apart.
    EXPECT_EQ(box.GetState("missing"), 0u);
    EXPECT_TRUE(box.SetState(paths[0], QZNIMAGE_OTHER_BRANCH));
    EXPECT_EQ(box.GetState(paths[0]), QZNIMAGE_OTHER_BRANCH);
    EXPECT_FALSE(box.AddImage(QString(), "n", "i"));
    EXPECT_TRUE(box.AddImage(paths[1], "again", "id1"));
    EXPECT_EQ(box.GetPicList().size(), 3) << "a path is one item";
    EXPECT_EQ(box.GetImageInfo(paths[1])->note, "again");
}

// A note typed over an item and confirmed with Return is told once the
// label's editor has closed, once: the parent may wait there as a save does.
TEST_F(ImageBox, ANoteEditIsToldAfterItsEditorHasClosed)
{
    // An editor counts as visible only inside a shown box; without this the "editing" answer could
    // never appear.
    box.show();
    const auto editorOpen = [this] {
        // Qt deletes a closed item editor later, so it may still be found as a child. Whether it
        // is visible decides, not whether it exists.
        const QList<QLineEdit *> editors = box.findChildren<QLineEdit *>();
        return std::any_of(editors.begin(), editors.end(), [](const QLineEdit *editor) { return editor->isVisible(); });
    };
    QStringList told;
    QObject::connect(&box, &CQZNImageBox::notify, [&](const QZNIMAGE_NOTIFY &nm) {
        if (nm.code != 4)
            return;
        told << QStringLiteral("%1 %2 %3").arg(nm.key == paths[1] ? "p1" : "?", nm.text, editorOpen() ? "editing" : "closed");
        box.GetImageInfo(nm.key)->note = nm.text;   // stored
        // A save's wait: a loop of its own, here one that runs what is queued.
        QEventLoop wait;
        // Queued, because quit has no effect on a loop that is not running yet. Events already
        // waiting are handled before it, as in a real wait.
        QMetaObject::invokeMethod(&wait, &QEventLoop::quit, Qt::QueuedConnection);
        wait.exec();
    });
    box.editItem(box.item(1));
    QLineEdit *editor = box.findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("根尖片"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt's item delegate handles Return through a queued call and the notice follows the closing,
    // so the event loop has to turn.
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
    // The whole list is compared, so a second notice for the same edit would fail here too.
    EXPECT_EQ(told, QStringList{QStringLiteral("p1 根尖片 closed")});
    EXPECT_EQ(box.GetImageInfo(paths[1])->note, QStringLiteral("根尖片"));
    EXPECT_EQ(box.item(1)->text(), QStringLiteral("根尖片"));
}

// A note is shown in the form the box is given and kept as stored: an edit
// that leaves the shown text as it was tells nothing; a clone shows alike.
TEST_F(ImageBox, ANoteIsShownInTheGivenFormAndKeptAsStored)
{
    ASSERT_TRUE(box.AddImage(paths[0], QStringLiteral("20261217"), QStringLiteral("id0")));
    // The form is set after the items were added, so the box has to show the existing ones anew.
    box.SetNoteShown([](const QString &note) { return note == "20261217" ? QStringLiteral("2026-12-17") : note; });
    EXPECT_EQ(box.item(0)->text(), QStringLiteral("2026-12-17"));
    EXPECT_EQ(box.item(1)->text(), QStringLiteral("note1"));
    EXPECT_EQ(box.GetImageInfo(paths[0])->note, QStringLiteral("20261217"));
    box.show();
    box.editItem(box.item(0));
    QLineEdit *editor = box.findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    // Return without typing: the editor holds 2026-12-17, and taking that as an edit would replace
    // the stored 20261217.
    QTest::keyClick(editor, Qt::Key_Return);
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
    EXPECT_TRUE(std::find(codes.begin(), codes.end(), 4) == codes.end()) << "nothing to store";
    CQZNImageBox copy;
    copy.Create(nullptr, 2005);
    copy.Clone(&box);
    // The copy was given no form of its own; it comes over with Clone.
    EXPECT_EQ(copy.item(0)->text(), QStringLiteral("2026-12-17"));
}

TEST_F(ImageBox, DeleteImagesTellsTheParentFirst)
{
    box.SetState(paths[0], QZNIMAGE_MARKED);
    // A second flag beside the mark: the mark has to be tested as a bit, not by comparing the
    // whole state.
    box.SetState(paths[2], QZNIMAGE_MARKED | QZNIMAGE_OTHER_BRANCH);
    QStringList marked, notes, ids;
    EXPECT_EQ(box.GetSelectedImgs(marked, notes, ids), 2);
    EXPECT_EQ(ids, QStringList({"id0", "id2"}));
    EXPECT_EQ(box.DeleteImages(), 2);
    EXPECT_EQ(codes, (std::vector<int>{3, 3}));
    // Both items could still be looked up when code 3 arrived, so the parent can read path and id
    // before they go.
    EXPECT_EQ(stillThere, QList<bool>({true, true}));
    ASSERT_EQ(box.GetPicList().size(), 1);
    EXPECT_EQ(box.GetPicList().first()->id, "id1");
    EXPECT_EQ(box.count(), 1);
    EXPECT_TRUE(box.DeleteImage("id1"));
    EXPECT_FALSE(box.DeleteImage("id1"));
}

// A parent whose deletion comes back at once (the workstation's own echo)
// removes the item while it is told: the item still counts as deleted.
TEST_F(ImageBox, DeleteImagesCountsItemsTheParentRemovedMeanwhile)
{
    // Connected after the fixture's listener and so called after it. The item is gone when the
    // emit returns, so DeleteImages must not touch it afterwards.
    QObject::connect(&box, &CQZNImageBox::notify, [this](const QZNIMAGE_NOTIFY &nm) {
        if (nm.code == 3)
            box.DeleteImage(box.GetID(nm.key));
    });
    box.SetState(paths[0], QZNIMAGE_MARKED);
    box.SetState(paths[1], QZNIMAGE_MARKED);
    EXPECT_EQ(box.DeleteImages(), 2);
    EXPECT_EQ(box.count(), 1);
}

TEST_F(ImageBox, ReplaceImageKeepsTheItem)
{
    const QString fresh = WriteImage(dir, "fresh.png", QSize(10, 10), Qt::green);
    EXPECT_TRUE(box.ReplaceImage(paths[1], fresh));
    EXPECT_EQ(box.GetID(fresh), "id1");
    EXPECT_EQ(box.GetImageInfo(paths[1]), nullptr);
    // The path is the key, so two items may not share one; the call is refused.
    EXPECT_FALSE(box.ReplaceImage(fresh, paths[0])) << "another item has that file";
    EXPECT_EQ(box.GetPicList().at(1)->path, fresh) << "the item keeps its place";
}

TEST_F(ImageBox, CloneCopiesItemsDeeply)
{
    // A line without points is enough, since only the number of objects is compared.
    box.GetImageInfo(paths[0])->annotations.Add(
        std::make_unique<CGraphObject>(CGraphObject::Line, Qt::red, 2));
    CQZNImageBox copy;
    copy.Clone(&box);
    ASSERT_EQ(copy.GetPicList().size(), 3);
    // Changes to the copy's note and annotations must not reach the first box, which shows that
    // each box has entries of its own.
    copy.GetImageInfo(paths[0])->note = "changed";
    copy.GetImageInfo(paths[0])->annotations.RemoveAll();
    EXPECT_EQ(box.GetImageInfo(paths[0])->note, "note0");
    EXPECT_EQ(box.GetImageInfo(paths[0])->annotations.Count(), 1);
}

TEST_F(ImageBox, SelectedItem)
{
    QString key;
    EXPECT_FALSE(box.GetSelectedStr(key));
    EXPECT_EQ(box.GetSelectedID(), QString());
    // The selected item is the list's current row and has nothing to do with the mark boxes.
    box.setCurrentRow(2);
    QString path, note, id;
    ASSERT_TRUE(box.GetSelectedImg(path, note, id));
    EXPECT_EQ(path, paths[2]);
    EXPECT_EQ(id, "id2");
    EXPECT_EQ(box.GetSelectedID(), "id2");
}

TEST(GraphObjects, ByteFormRoundTripsAndRejectsOtherBytes)
{
    CGraphObjectList list;
    CGraphObject *line = list.Add(std::make_unique<CGraphObject>(CGraphObject::Line, QColor(255, 0, 0), 3));
    line->AddPoint({1, 2});
    line->SetEnd({30, 40});
    CGraphObject *pencil = list.Add(std::make_unique<CGraphObject>(CGraphObject::Pencil, QColor(0, 0, 255), 1));
    for (int i = 0; i < 5; ++i)
        pencil->AddPoint({double(i), double(i * i)});

    CGraphObjectList back;
    ASSERT_TRUE(back.Deserialize(list.Serialize()));
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.At(0)->GetKind(), CGraphObject::Line);
    EXPECT_EQ(back.At(0)->GetWidth(), 3);
    EXPECT_EQ(back.At(0)->GetPoints(), line->GetPoints());
    EXPECT_EQ(back.At(1)->GetColour(), QColor(0, 0, 255));
    EXPECT_EQ(back.At(1)->GetPoints(), pencil->GetPoints());

    // The list held two objects from the good read; a failed read empties it.
    EXPECT_FALSE(back.Deserialize("not a drawing"));
    EXPECT_EQ(back.Count(), 0);
    QByteArray cut = list.Serialize();
    cut.chop(5);
    // The list is empty before this call, so IsEmpty afterwards shows that objects read ahead of
    // the break are not left behind.
    EXPECT_FALSE(back.Deserialize(cut));
    EXPECT_TRUE(back.IsEmpty());
}

} // namespace
