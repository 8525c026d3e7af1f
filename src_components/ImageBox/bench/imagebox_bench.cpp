// Times the image box on large camera pictures kept in the file store:
// 300 items (by default 30 stored files, each linked under 10 keys), how soon
// the box is usable, when the visible and all thumbnails arrive cold and warm,
// the longest stall of the event loop during the cold fill, a mark, a
// refresh and a copy, and a photo and a card decoded at their frame size.
#include "folderfilestore.h"
#include "qznimagebox.h"
#include "thumbnailloader.h"

#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>

#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace {

// A noisy 5000 x 4000 picture, so that its JPEG is as large as a camera's.
QByteArray CameraJpeg(int seed)
{
    QImage image(5000, 4000, QImage::Format_RGB32);
    // The seed fixes the noise, so a given index yields the same pixels on each run, while
    // different seeds give different files.
    QRandomGenerator random(static_cast<quint32>(seed + 1));
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        // Each channel gets six bits of noise (0 to 63), which JPEG compresses badly. A ramp along
        // x is ORed into red and one along y into green; the seed shifts the red one. For seed 1
        // and x = 0 the shift is 400 & 255 = 144.
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xff000000u | (random.generate() & 0x3f3f3fu) | (((x + seed * 400) & 0xff) << 16) | ((y & 0xff) << 8);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(97);
    writer.write(image);
    return bytes;
}

double Ms(const QElapsedTimer &clock)
{
    return clock.nsecsElapsed() / 1e6;
}

// The longest gap between turns of the event loop while it runs.
class CStallMeter
{
public:
    // A 1 ms timer notes the time since its previous tick. If something blocks the event loop for
    // 80 ms, the next tick comes late and records about 80. A stall is therefore recorded only
    // once the loop turns again, so Longest must be read after events have been processed.
    CStallMeter()
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, Ms(m_clock));
            m_clock.restart();
        });
        m_clock.start();
        m_timer.start();
    }
    double Longest() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_longest = 0;
};

// Keeps the event loop turning until the condition holds or the limit, ten minutes by default, has
// passed. The result is false on a timeout, but main does not look at it: a fill that never ends
// shows up as a time of about 600000 ms.
bool WaitUntil(const std::function<bool()> &done, int limitMs = 600000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return done();
}

// Counts the items still waiting for a thumbnail whose rectangle touches the viewport; both
// rectangles are in viewport coordinates. Items scrolled out of sight are left out, which
// separates the "visible" time from the "all" time.
int VisibleWaiting(const CQZNImageBox &box)
{
    int waiting = 0;
    const QRect shown = box.viewport()->rect();
    for (int row = 0; row < box.count(); ++row) {
        const QListWidgetItem *line = box.item(row);
        if (box.visualItemRect(line).intersects(shown)
            && line->data(CQZNImageBox::kThumbnailStateRole).toInt() == CQZNImageBox::ThumbnailWaiting)
            ++waiting;
    }
    return waiting;
}

void Fill(CQZNImageBox &box, const QStringList &paths)
{
    for (int i = 0; i < paths.size(); ++i)
        box.AddImage(paths[i], QStringLiteral("第%1张").arg(i + 1), QString::number(i));
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before the QApplication is built, which picks its platform plugin then;
    // offscreen lets the run do without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser options;
    options.addOption({QStringLiteral("distinct"), QStringLiteral("stored files"), QStringLiteral("n"), QStringLiteral("30")});
    options.addOption({QStringLiteral("items"), QStringLiteral("items of the box"), QStringLiteral("n"), QStringLiteral("300")});
    options.addOption({QStringLiteral("folder"), QStringLiteral("work folder"), QStringLiteral("dir"), QDir::tempPath()});
    options.process(app);
    const int items = std::max(1, options.value(QStringLiteral("items")).toInt());
    // Items is at least 1, so the bounds of the clamp are in order. Asking for 10 items and 30
    // stored files gives 10 files, and text that is no number reads as 0 and becomes 1.
    const int distinct = std::clamp(options.value(QStringLiteral("distinct")).toInt(), 1, items);

    QTemporaryDir work(QDir(options.value(QStringLiteral("folder"))).filePath(QStringLiteral("imagebox-bench-XXXXXX")));
    // Reserves 24 MB per stored file and 64 MB besides: 30 files need 784 MB. The widening to 64
    // bits comes first because the product would overflow an int from 86 files on.
    const qint64 needed = qint64(distinct) * 24 * 1024 * 1024 + 64 * 1024 * 1024;
    const qint64 free = QStorageInfo(work.path()).bytesAvailable();
    if (!work.isValid() || free < needed) {
        std::printf("needs %lld MB free in %s, has %lld MB\n", needed >> 20, qPrintable(work.path()), free >> 20);
        return 1;
    }
    const CFolderFileStore store(work.filePath(QStringLiteral("ObjectStorage")));
    CThumbnailLoader &loader = CThumbnailLoader::Instance();
    // Points the thumbnail cache at the new, empty work folder, so that the first fill finds
    // nothing on disk from an earlier run.
    loader.SetDiskFolder(work.filePath(QStringLiteral("thumbnails")));

    // The stored files, made in parallel; each then linked under further keys.
    QStringList keys(distinct);
    qint64 storedBytes = 0;
    std::mutex lock;
    QThreadPool makers;
    for (int i = 0; i < distinct; ++i) {
        // The index is captured by value because the loop changes it while the workers run; the
        // rest is by reference and stays alive until waitForDone returns.
        makers.start([&, i] {
            const QByteArray bytes = CameraJpeg(i);
            const QString key = store.Store(bytes.constData(), bytes.size(), QStringLiteral("jpg"));
            // Guards the shared list and the byte total. The picture is made and stored before the
            // lock is taken, so the slow part stays parallel.
            const std::lock_guard<std::mutex> guard(lock);
            keys[i] = key;
            storedBytes += bytes.size();
        });
    }
    makers.waitForDone();
    QStringList paths;
    for (int i = 0; i < items; ++i) {
        // The keys are used in turn: with 300 items over 30 files, item 30 comes from keys[0]
        // again. The first 30 use the stored path itself, later ones a hard link beside it, which
        // gives a new path without storing the picture again. A hard link has to stay on the same
        // file system.
        const QString source = store.Fetch(keys[i % distinct]);
        if (i < distinct) {
            paths << source;
            continue;
        }
        const QString linked = QFileInfo(source).absolutePath() + QLatin1Char('/')
                               + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".jpg");
        ::link(QFile::encodeName(source).constData(), QFile::encodeName(linked).constData());
        paths << linked;
    }
    std::printf("%d items, %d stored files of %.1f MB on average (%.0f MB on disk), 5000 x 4000\n", items, distinct,
                storedBytes / 1048576.0 / distinct, storedBytes / 1048576.0);

    CQZNImageBox box;
    box.resize(1200, 800);
    box.show();
    // Started before Fill, so the time that Fill keeps the event loop waiting counts as a gap too.
    // It is on the heap so that it can end with the cold run, before the later timings.
    CStallMeter *stall = new CStallMeter;
    QElapsedTimer clock;
    clock.start();
    Fill(box, paths);
    // Taken as soon as Fill returns, whether or not thumbnails have arrived.
    const double usable = Ms(clock);
    WaitUntil([&] { return box.count() == items && VisibleWaiting(box) == 0; });
    const double visible = Ms(clock);
    WaitUntil([&] { return box.WaitingThumbnails() == 0; });
    const double all = Ms(clock);
    const double longestStall = stall->Longest();
    delete stall;
    std::printf("cold: usable %.0f ms, visible %.0f ms, all %.0f ms, longest stall %.0f ms, %d decodes (%d on the UI thread)\n",
                usable, visible, all, longestStall, loader.DecodeCount(), loader.DecodesOnUiThread());

    QElapsedTimer step;
    step.start();
    // The event loop is not turned between these steps, so the times cover the calls themselves
    // and not a repaint that waits for the loop.
    box.SetState(paths[5], QZNIMAGE_MARKED);
    const double mark = Ms(step);
    step.restart();
    box.Refresh();
    const double refresh = Ms(step);
    step.restart();
    // Building the second box and setting its mode count towards the Clone time, since the clock
    // is restarted before them.
    CQZNImageBox strip;
    strip.SetMode(1, 1);
    strip.Clone(&box);
    const double clone = Ms(step);
    std::printf("mark %.1f ms, Refresh %.1f ms, Clone %.1f ms\n", mark, refresh, clone);

    // Warm: another box from the memory cache, then from the disk cache alone.
    for (bool fromDisk : {false, true}) {
        // The order matters: the first round needs the memory cache as the cold run left it, and
        // the second empties it so that the thumbnails have to come from disk.
        if (fromDisk)
            loader.ClearMemory();
        CQZNImageBox warm;
        warm.resize(1200, 800);
        warm.show();
        // Restarted after the box is shown, so that creating the window is not part of the warm
        // time.
        step.restart();
        Fill(warm, paths);
        WaitUntil([&] { return warm.WaitingThumbnails() == 0; });
        std::printf("warm (%s): all %.0f ms\n", fromDisk ? "disk cache" : "memory cache", Ms(step));
    }

    step.restart();
    QSize full;
    const QImage photo = CThumbnailLoader::DecodeScaled(paths[0], QSize(120, 160), &full);
    const double photoMs = Ms(step);
    step.restart();
    const QImage card = CThumbnailLoader::DecodeScaled(paths[1], QSize(400, 300));
    std::printf("photo %d x %d in %.0f ms, card %d x %d in %.0f ms (of %d x %d)\n", photo.width(), photo.height(),
                photoMs, card.width(), card.height(), Ms(step), full.width(), full.height());
    // The targets are only printed for the reader; nothing compares them with the measured times,
    // and the exit code is 0 even when one is missed.
    std::printf("targets: usable <= 300 ms, visible <= 1000 ms, stall <= 100 ms, warm <= 2000 ms, mark/Refresh <= 20 ms\n");
    return 0;
}
