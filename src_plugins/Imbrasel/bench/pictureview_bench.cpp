// "患者影像" on a large picture table: one patient's 300 pictures (300 stored
// files) beside the 300,000 (at scale 1) of the chain's year of ChainYear (60,000
// patients). Times a patient change until the view is usable (its list
// read, every item placed; thumbnails follow on worker threads), with the
// owner key as upgraded and without it, and one NET_IMAGE_ADDED of a new
// picture. Targets: usable <= 500 ms, a new picture <= 50 ms.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/PictureViewBench
#include "benchdatabase.h"
#include "chainyear.h"

#include "ckvpictureform.h"
#include "picturearchive.h"

#include "configxml.h"
#include "qznimagebox.h"
#include "testbus.h"
#include "testdatabase.h"
#include "testfakes.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QString kBenchPatient = QStringLiteral("0123456789abcdef0123456789abcdef");
constexpr int kBenchPictures = 300;

struct PictureWorld {
    std::unique_ptr<CTestDatabase> db;
    CTestFakes fakes;
    QTemporaryDir dir;
    CKvPictureForm *view = nullptr;
    std::vector<TABLE_DESC *> descriptors;
};

QByteArray SmallPng(int seed)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed % 360, 160, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool LoadPictureModules(PictureWorld &w)
{
    if (!WriteConfigValues(QStringLiteral("OFS"), {{QStringLiteral("Folder"), w.dir.filePath(QStringLiteral("objects"))}}))
        return false;
    CTestBus &bus = CTestBus::Instance();
    for (const char *module : {"Log", "FileStore"}) {
        if (!bus.Load(CTestBus::ModulePath(module)))
            return false;
    }
    if (!ChainYear::LoadOwners(ChainYear::Pictures))
        return false;
    w.fakes.Install(bus);
    bus.AddHandler(PM_TABLE_REGISTER, [&w](intptr_t a, intptr_t) { w.descriptors.push_back(reinterpret_cast<TABLE_DESC *>(a)); });
    bus.AddHandler(PM_PATIENT_GET_CURRENT, [](intptr_t, intptr_t b) {
        reinterpret_cast<PATIENT_ID_NAME *>(b)->id = kBenchPatient;
        reinterpret_cast<PATIENT_ID_NAME *>(b)->name = QStringLiteral("王小明");
    });
    bus.RunHostInit();
    int32_t version = 0;
    BusSend<PM_TABLE_UPGRADE>(CTestBus::BusSend, "operlog", &version);
    return version > 0;
}

// The year's pictures; then the patient's own rows, each naming a stored
// file of its own.
bool FillPictures(PictureWorld &w)
{
    CTestDatabase &db = *w.db;
    if (!ChainYear::Fill(db, ChainYear::Pictures))
        return false;
    QStringList values;
    for (int i = 0; i < kBenchPictures; ++i) {
        const QByteArray png = SmallPng(i);
        const FILE_BLOB blob{png.constData(), uint32_t(png.size()), "png"};
        QString key;
        BusSend<PM_FILE_STORE>(CTestBus::BusSend, &blob, &key);
        if (key.isEmpty())
            return false;
        values << QStringLiteral("(MD5('own%1'),'%2','png','20260616','%3','第%1张')").arg(i).arg(kBenchPatient, key.replace(QLatin1Char('\\'), QStringLiteral("\\\\")));
    }
    return db.Exec(QStringLiteral("INSERT INTO picture(id,owner,ext,date,Path,note) VALUES ") + values.join(QLatin1Char(',')));
}

double UsableMs(PictureWorld &w)
{
    return BenchDatabase::MedianMs(5, [&w] {
        // What the module's PM_PATIENT_CHANGED handler asks of the open view
        // (the module's own copy of the class is not this program's).
        w.view->imageBox()->Clear();
        w.view->RefreshImages();
        if (w.view->imageBox()->count() < kBenchPictures)
            std::printf("  (the view shows only %d pictures)\n", w.view->imageBox()->count());
    });
}

// A picture imported elsewhere reaches the open view as its record.
double NewPictureMs(PictureWorld &w)
{
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        const QString path = w.dir.filePath(QStringLiteral("new%1.png").arg(i));
        QImage::fromData(SmallPng(1000 + i)).save(path, "PNG");
        IMAGE_IMPORT import{kBenchPatient, path, QStringLiteral("新"), QString()};
        QString id;
        BusSend<PM_IMAGE_IMPORT_FILE>(CTestBus::BusSend, &id, &import);
        const QByteArray record = PictureArchive::ImageRecord(id, kBenchPatient).left(NET_ID_FIELD_SIZE + kBenchPatient.size());
        QElapsedTimer clock;
        clock.start();
        w.view->OnNetRecord(NET_RECORD{NET_IMAGE_ADDED, record.constData(), uint32_t(record.size())});
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

int MeasurePictureView()
{
    auto &world = *new PictureWorld;
    world.db = BenchDatabase::Open(QStringLiteral("q8_bench_pictures"));
    if (!world.db)
        return BenchDatabase::NoDatabase();
    QElapsedTimer fill;
    fill.start();
    if (!LoadPictureModules(world) || !FillPictures(world)) {
        std::printf("filling the picture table failed: %s\n", qPrintable(world.db->LastError()));
        return 1;
    }
    world.fakes.holdsEveryRight = true;
    std::printf("%d pictures of one patient beside %d rows, filled in %.1f s\n", kBenchPictures, ChainYear::Scaled(ChainYear::kPictures),
                fill.elapsed() / 1000.0);
    world.view = new CKvPictureForm(&CTestBus::BusSend, nullptr);
    world.view->resize(1200, 800);
    world.view->show();
    std::printf("a patient change until usable, owner key as upgraded: %.1f ms (target <= 500 ms)\n", UsableMs(world));
    std::printf("one NET_IMAGE_ADDED: %.2f ms (target <= 50 ms)\n", NewPictureMs(world));
    world.db->Exec(QStringLiteral("ALTER TABLE picture DROP KEY picture_owner"));
    std::printf("a patient change until usable, without the owner key: %.1f ms\n", UsableMs(world));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return BenchDatabase::Run(argc, argv, &MeasurePictureView);
}
