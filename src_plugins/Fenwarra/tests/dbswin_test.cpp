// Kind 10: pat.txt beside the program, then the interface library opened by
// path (stand-ins built for the tests) and the patient's images not yet in
// the archive offered through the clipboard.
#include "devicefixture.h"

#include "dbswinlink.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QStringEncoder>

#include <dlfcn.h>
#include <sys/file.h>

namespace {

// Only builds the path; the file need not exist, which the NoSuchLibrary case relies on.
QString FakeDbswinPath(const char *name)
{
    return QStringLiteral(Q8_TEST_PLUGIN_DIR "/") + QString::fromLatin1(name) + QStringLiteral(".so");
}

// What the stand-in library was asked, read through its own export.
QString FakeDbswinCallsSoFar()
{
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so asking for the
    // log does not load it. Before the first load the result is an empty string.
    void *library = ::dlopen(QFile::encodeName(FakeDbswinPath("FakeDbswin")).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return {};
    auto calls = reinterpret_cast<const char *(*)()>(::dlsym(library, "FakeDbswinCalls"));
    // The text is copied before dlclose, since the pointer belongs to the library. That close
    // gives back just the reference taken above.
    QString text = calls ? QString::fromLatin1(calls()) : QString();
    ::dlclose(library);
    return text;
}

} // namespace

// Adds to the common fixture a picture table, standing for the archive, and a record of the
// clipboard imports as "owner param1 note", for example "pd K1 note".
class DbswinTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        bus.AddHandler(PM_IMAGE_IMPORT_CLIPBOARD, [this](intptr_t, intptr_t b) {
            const IMAGE_IMPORT *import = BusArgB<PM_IMAGE_IMPORT_CLIPBOARD>(b);
            clipImports << import->owner + u' ' + import->param1 + u' ' + import->note;
        });
        // param1 holds the library's key for an image: a row with owner pd and param1 K2 marks K2
        // as already archived.
        ASSERT_TRUE(db.Exec("CREATE TABLE picture(id char(32) NOT NULL PRIMARY KEY, owner char(32), param1 char(100) default '')"));
        QGuiApplication::clipboard()->setImage(QImage(4, 4, QImage::Format_RGB32));
    }
    void StartDbswin(const QString &library)
    {
        Configure({{QStringLiteral("Device_Type"), QStringLiteral("10")}, {QStringLiteral("DBSWIN"), library}});
        Start();
    }
    // The id is fixed and is the table's primary key, so a test that calls this again must delete
    // the patient row first.
    void Patient(const QString &number, const QString &birth = QStringLiteral("19900102"))
    {
        AddPatient(QStringLiteral("pd"), QStringLiteral("王小明"), QStringLiteral("男"), birth, number, QStringLiteral("东城区"),
                   QStringLiteral("13800000001"));
        SelectPatient(QStringLiteral("pd"), QStringLiteral("王小明"));
    }
    QStringList clipImports;
};

TEST_F(DbswinTest, PatTxtHoldsThePatientInGb18030WithoutALineEnd)
{
    StartDbswin(QString());
    Patient(QStringLiteral("A123"));
    Acquire();
    QFile file(QDir(home.path()).filePath(QStringLiteral("pat.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringEncoder encoder("GB18030");
    // 19900102 becomes 02.01.1990 and 男 becomes m. Comparing raw bytes also proves the encoding
    // and that no line end follows.
    EXPECT_EQ(file.readAll(), QByteArray(encoder(QStringLiteral("王;小明;02.01.1990;A123;;东城区;13800000001;;m;;"))));
    // The library setting is empty, yet pat.txt was written: the file comes before the check of
    // the library path.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("请在本地配置中选择接口库文件的路径！")});
}

// Each case breaks one condition and expects exactly one box, so the request must stop at the
// first failure. The first number has 15 digits, one more than allowed, and "1990" lacks month and
// day.
TEST_F(DbswinTest, RecordNumberBirthDateAndLibraryAreChecked)
{
    struct Case {
        const char *number;
        const char *birth;
        const char *library;   // under the test plug-in folder; "" for none
        const char *box;
    } cases[] = {
        {"123456789012345", "19900102", "FakeDbswin", "病历号不能多于14位！"},
        {"", "19900102", "FakeDbswin", "患者病历号不能为空！"},
        {"A1", "1990", "FakeDbswin", "请填写完整患者的生日！"},
        {"A1", "19900102", "NoSuchLibrary", "无法加载接口库文件，请检查接口库文件是否存在！"},
        {"A1", "19900102", "FakeDbswinNoFind", "无法找到FindFirstEx函数！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        // The old module goes before the new settings are written, so each case starts from a
        // fresh object.
        module.reset();
        boxes.clear();
        db.Exec("DELETE FROM patient");
        StartDbswin(FakeDbswinPath(c.library));
        Patient(QString::fromLatin1(c.number), QString::fromLatin1(c.birth));
        Acquire();
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(c.box)});
    }
}

TEST_F(DbswinTest, ALockedPatTxtIsTriedFiveTimes)
{
    StartDbswin(FakeDbswinPath("FakeDbswin"));
    Patient(QStringLiteral("A1"));
    const QString path = QDir(home.path()).filePath(QStringLiteral("pat.txt"));
    QFile held(path);
    ASSERT_TRUE(held.open(QIODevice::WriteOnly));
    // flock belongs to one open of the file, so the module's own open of pat.txt conflicts with
    // this lock even within the same process. The lock ends when held is closed at the end of the
    // test.
    ASSERT_EQ(::flock(held.handle(), LOCK_EX), 0);
    // Held through another open of the file, as another program would hold it.
    Acquire();
    // One box in total, however often the file was tried, and nothing from the later library
    // steps.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("打开文件:%1失败！").arg(path)});
}

// In the first case the library lists K1, K2 and K3 and the archive has K2, so K1 and K3 are put
// on the clipboard and offered, and the search is closed with its result 7. A result of 0 means
// the search failed: a box is shown and there is nothing to close.
TEST_F(DbswinTest, OnlyImagesTheArchiveLacksAreOffered)
{
    struct Case {
        const char *keys;
        const char *result;
        const char *known;    // param1 of a picture already there
        QStringList offered;
        const char *calls;
        const char *box;
    } cases[] = {
        {"K1,K2,K3", "7", "K2", {"pd K1 note", "pd K3 note"}, "first:A1;clip:K1;clip:K3;close:7;", ""},
        {"K1", "7", "K1", {}, "first:A1;close:7;", ""},
        {"", "7", "", {}, "first:A1;close:7;", ""},
        {"K1", "0", "", {}, "first:A1;", "DBSWIN的查找函数调用失败!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        module.reset();
        boxes.clear();
        clipImports.clear();
        db.Exec("DELETE FROM patient");
        db.Exec("DELETE FROM picture");
        if (*c.known)
            db.Exec(QStringLiteral("INSERT INTO picture VALUES('x1','pd','%1')").arg(QString::fromLatin1(c.known)));
        qputenv("FAKE_DBSWIN_KEYS", c.keys);
        qputenv("FAKE_DBSWIN_RESULT", c.result);
        StartDbswin(FakeDbswinPath("FakeDbswin"));
        Patient(QStringLiteral("A1"));
        // The log can carry over from one case to the next while the library stays loaded, so its
        // length before the request is cut off below.
        const QString before = FakeDbswinCallsSoFar();
        Acquire();
        EXPECT_EQ(FakeDbswinCallsSoFar().mid(before.size()), QString::fromLatin1(c.calls));
        EXPECT_EQ(clipImports, c.offered);
        EXPECT_EQ(boxes, *c.box ? QStringList{QString::fromUtf8(c.box)} : QStringList());
    }
}
