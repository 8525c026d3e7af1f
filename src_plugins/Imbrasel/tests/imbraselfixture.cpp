/*
 * Brings up a running picture archive for one test and takes it down again. SetUp prepares only
 * the database and the message box answers; the modules load when the test calls Start, which
 * needs the Picture keys by then. After that a test works through the bus or the helpers here,
 * while the handlers added by Start answer out of m_currentPatient and collect the table
 * descriptors that TearDown deletes. Import, StoredFiles and FetchPath let a test compare what
 * went in with what the store holds.
 */
#include "imbraselfixture.h"

#include "configxml.h"
#include "messagebox.h"
#include "tablerecord.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMutexLocker>
#include <QThread>

#include <unistd.h>

// The process id keeps runs side by side in databases of their own. MySQL takes names of at most
// 64 characters: the prefix has 7, the test's name is cut to 40, and an underscore and the process
// id still fit.
ImbraselFixture::ImbraselFixture()
    : db(QStringLiteral("q8_img_%1_%2")
             .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower().left(40))
             .arg(getpid()))
{
}

void ImbraselFixture::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    ASSERT_TRUE(db.UseForDatabaseModule());
    SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
        boxes << request.text;
        return answer;
    });
}

void ImbraselFixture::TearDown()
{
    // The records' code goes with the modules: deleted while they are loaded.
    for (TABLE_DESC *desc : m_descriptors) {
        delete desc->record;
        delete desc;
    }
    EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
    SetMessageBoxAnswerer(nullptr);
}

// Config.xml is written before any module loads, so the store folder and the keys are there
// whenever a module first reads them. The handlers come before RunHostInit for the same reason.
void ImbraselFixture::Start(const QList<QPair<QString, QString>> &pictureKeys)
{
    ASSERT_TRUE(WriteConfigValues(QStringLiteral("OFS"), {{QStringLiteral("Folder"), StoreFolder()}}));
    if (!pictureKeys.isEmpty()) {
        ASSERT_TRUE(WriteConfigValues(QStringLiteral("Picture"), pictureKeys));
    }
    for (const char *module : {"MySQL", "Log", "FileStore", "Imbrasel"})
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath(module))) << bus.LastError().toStdString();
    fakes.Install(bus);
    bus.AddHandler(PM_TABLE_REGISTER, [this](intptr_t a, intptr_t) { m_descriptors.push_back(reinterpret_cast<TABLE_DESC *>(a)); });
    bus.AddHandler(PM_PATIENT_GET_CURRENT, [this](intptr_t, intptr_t b) {
        // A module may ask from a thread other than the one that switches the patient.
        QMutexLocker locker(&m_patientLock);
        reinterpret_cast<PATIENT_ID_NAME *>(b)->id = m_currentPatient;
        reinterpret_cast<PATIENT_ID_NAME *>(b)->name = m_currentPatient.isEmpty() ? QString() : QStringLiteral("王小明");
    });
    bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = QStringLiteral("王小明"); });
    bus.RunHostInit();
    for (const char *table : {"operlog", "picture"}) {
        int32_t version = 0;
        BusSend<PM_TABLE_UPGRADE>(CTestBus::BusSend, table, &version);
        ASSERT_GT(version, 0) << table;
    }
    // A picture's insert reads its owner's row first.
    ASSERT_TRUE(db.AddSavedPatients({kPatient, kOtherPatient})) << db.LastError().toStdString();
}

// As the patient module switches: the record, then the notice.
void ImbraselFixture::SetCurrentPatient(const QString &id)
{
    {
        // The lock ends before the notice goes out: QMutex is not recursive, and a receiver of
        // PM_PATIENT_CHANGED that asks for the current patient takes it again.
        QMutexLocker locker(&m_patientLock);
        m_currentPatient = id;
    }
    bus.Send(PM_PATIENT_CHANGED, 0, 0);
}

QString ImbraselFixture::WritePicture(const QString &name, const char *format, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    EXPECT_TRUE(image.save(path, format)) << name.toStdString();
    return path;
}

QString ImbraselFixture::WriteBytes(const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

QString ImbraselFixture::StoreFolder() const
{
    return dir.filePath(QStringLiteral("objects"));
}

QStringList ImbraselFixture::StoredFiles() const
{
    QStringList files;
    QDirIterator it(StoreFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(StoreFolder()).relativeFilePath(it.next());
    files.sort();
    return files;
}

QString ImbraselFixture::FetchPath(const QString &key)
{
    QString path;
    const QByteArray bytes = key.toUtf8();
    BusSend<PM_FILE_FETCH>(CTestBus::BusSend, bytes.constData(), &path);
    return path;
}

// Returns the new picture's id, or an empty string when the import was refused; what the import
// queued has been handled by then.
QString ImbraselFixture::Import(const QString &path, const QString &owner, const QString &note)
{
    IMAGE_IMPORT import{owner, path, note, QString()};
    QString id;
    BusSend<PM_IMAGE_IMPORT_FILE>(CTestBus::BusSend, &id, &import);
    HandleHeld();
    return id;
}

// What a save's wait held (announcements, log lines) follows it by a queued call.
void ImbraselFixture::HandleHeld()
{
    // A fixed number of turns and no condition, so it also returns when nothing was queued.
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
}

