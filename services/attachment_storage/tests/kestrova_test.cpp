// The attachment service as clients meet it: files stored, fetched and
// deleted, names that try to leave the store, SOAP 1.1 and 1.2, networks not
// allowed; and its registration as a systemd unit.
#include "cattachmentclient.h"
#include "cserviceunit.h"
#include "cstoragename.h"
#include "kestrovaoptions.h"
#include "kestrovaprocess.h"
#include "otheruser.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

// A folder made for the user the checks run as (given to it when the tests run as root).
bool OwnedByOtherUser(const QString &folder)
{
    // The chown is tried only as root, since other users may not give a folder away; if it fails,
    // the result is false and the caller's assertion stops the test.
    return QDir().mkpath(folder)
           && (::geteuid() != 0 || ::chown(QFile::encodeName(folder).constData(), OtherUserId(), OtherUserId()) == 0);
}

// A request written by hand, from the given local address; the raw answer.
QByteArray Post(int port, const QByteArray &envelope, const QString &from = QString())
{
    QTcpSocket socket;
    if (!from.isEmpty())
        socket.bind(QHostAddress(from));
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!socket.waitForConnected(5000))
        return "not connected";
    // "Connection: close" matters to the loop below, which takes the closed connection as the end
    // of the answer and does not interpret Content-Length.
    socket.write("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\nConnection: close\r\n"
                 "Content-Length: " + QByteArray::number(envelope.size()) + "\r\n\r\n" + envelope);
    QByteArray answer;
    QDeadlineTimer deadline(10000);
    // The 200 ms wait only paces the loop; the deadline bounds the whole exchange to about 10
    // seconds if the service never closes.
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(200);
        answer += socket.readAll();
    }
    // The last bytes can arrive together with the close, after the loop's final read, so the
    // buffer is emptied once more.
    return answer + socket.readAll();
}

// The body goes in unescaped, so it has to be well-formed XML; it may use the nsAtt prefix, which
// is declared on the envelope.
QByteArray Envelope(const char *envelopeNamespace, const char *body)
{
    return QByteArray("<?xml version=\"1.0\"?><env:Envelope xmlns:env=\"") + envelopeNamespace
           + "\" xmlns:nsAtt=\"urn:q8-kestrova:nsAtt.xsd\"><env:Body>" + body + "</env:Body></env:Envelope>";
}

// Hidden files are listed too, so a leftover temporary with a dot name would show in the counts. A
// root that does not exist gives an empty list, and the order is whatever the iterator yields.
QStringList StoredFiles(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    return files;
}

// Stored names separate their day folders with backslashes, so "2024\01\02\X" is looked for on
// disk as 2024/01/02/X under the root.
QString DiskPath(const QString &root, const QString &name)
{
    return QDir(root).filePath(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

// Each test gets a temporary folder of its own, removed when the fixture is destroyed. The store
// is only a path at first: no folder is made here, and one test relies on its absence.
class KestrovaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // invalid folder.
        ASSERT_TRUE(dir.isValid());
        store = dir.filePath(QStringLiteral("ObjectStorage"));
    }

    QTemporaryDir dir;
    QString store;
};

// The steps build on each other: two files after the upload, one after the delete, still one after
// an upload of nothing. Changing one step shifts the counts behind it.
TEST_F(KestrovaTest, StoresFetchesAndDeletesInListOrder)
{
    KestrovaProcess service(store);
    ASSERT_TRUE(service.Serving());
    CAttachmentClient client(service.Endpoint());
    const QByteArray ten(10, 'a'), twenty(20, 'b');
    QList<StoredAttachment> stored;
    ASSERT_TRUE(client.Store({ten, QByteArray(), twenty}, QStringLiteral("a.jpg"), &stored)) << client.LastError().toStdString();
    // Three attachments were sent, but the service skips an empty one without adding an entry, so
    // the 20-byte file is at index 1 and not 2.
    ASSERT_EQ(stored.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(CStorageName::IsValid(stored[i].name)) << stored[i].name.toStdString();
        EXPECT_TRUE(stored[i].name.endsWith(QStringLiteral(".jpg")));
        EXPECT_TRUE(stored[i].stored);
    }
    EXPECT_EQ(stored[0].size, 10);
    EXPECT_EQ(stored[1].size, 20);
    EXPECT_EQ(QFileInfo(DiskPath(store, stored[1].name)).size(), 20);
    EXPECT_EQ(StoredFiles(store).size(), 2);   // no temporaries left

    QList<QByteArray> files;
    // Asked in reverse of the stored order, to show that the reply follows the request.
    ASSERT_TRUE(client.Fetch({stored[1].name, stored[0].name}, &files));
    EXPECT_EQ(files, (QList<QByteArray>{twenty, ten}));
    const QString missing = CStorageName::New(QDate::currentDate(), QStringLiteral(".jpg"));
    // The missing name in the middle ends the list: the call succeeds, the first file comes back,
    // and the third does not although it exists.
    ASSERT_TRUE(client.Fetch({stored[0].name, missing, stored[1].name}, &files));
    EXPECT_EQ(files, QList<QByteArray>{ten});

    QList<bool> results;
    // Deleting goes by another rule than fetching: a missing file counts as gone and gives true,
    // and the walk goes on.
    ASSERT_TRUE(client.Delete({stored[0].name, missing}, &results));
    EXPECT_EQ(results, (QList<bool>{true, true}));
    EXPECT_EQ(StoredFiles(store).size(), 1);

    // With no attachment the operation returns before it adds an entry, so the client sees an
    // empty list and not a failure.
    ASSERT_TRUE(client.Store({}, QStringLiteral("a.jpg"), &stored));
    EXPECT_TRUE(stored.isEmpty());
    EXPECT_EQ(StoredFiles(store).size(), 1);
}

TEST(KestrovaNameTest, ExtensionsFromTheClientsName)
{
    // The expected values are a dot plus the last three characters, not the part after the last
    // dot: "x.7z" ends in ".7z" and gives "..7z", "photo.jpeg" gives ".peg". A name shorter than
    // three characters, or one with a separator among its last three, gives no extension.
    const QPair<const char *, const char *> cases[] = {
        {"a.jpg", ".jpg"}, {"ab", ""}, {"x.7z", "..7z"}, {"photo.jpeg", ".peg"}, {"a\\..", ""}, {"x/..", ""}, {"", ""},
    };
    for (const auto &[name, ext] : cases) {
        EXPECT_EQ(CStorageName::ExtensionOf(QString::fromUtf8(name)), QString::fromUtf8(ext)) << name;
        // Even an odd extension such as "..7z" has to produce a name that IsValid accepts.
        EXPECT_TRUE(CStorageName::IsValid(CStorageName::New(QDate(2024, 1, 2), QString::fromUtf8(ext)))) << name;
    }
    // Month and day are padded to two digits, and the separators are backslashes on Linux as well.
    EXPECT_TRUE(CStorageName::New(QDate(2024, 1, 2), QString()).startsWith(QStringLiteral("2024\\01\\02\\")));
}

// Nothing outside the store is read or removed, whatever the name.
TEST_F(KestrovaTest, NamesNeverLeaveTheStore)
{
    KestrovaProcess service(store);
    ASSERT_TRUE(service.Serving());
    CAttachmentClient client(service.Endpoint());
    QList<StoredAttachment> stored;
    ASSERT_TRUE(client.Store({QByteArray("inside")}, QStringLiteral("a.txt"), &stored));
    ASSERT_EQ(stored.size(), 1);

    // A day folder that is a link to a folder outside holding a file of a valid name.
    const QString outside = dir.filePath(QStringLiteral("outside"));
    const QString file = QStringLiteral("0123456789ABCDEF0123456789ABCDEF.txt");
    ASSERT_TRUE(QDir().mkpath(outside));
    QFile secret(QDir(outside).filePath(file));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    ASSERT_TRUE(QDir().mkpath(QDir(store).filePath(QStringLiteral("2020/01"))));
    // The parent 2020/01 has to exist first; the link then stands where the day folder 01 would
    // be.
    ASSERT_TRUE(QFile::link(outside, QDir(store).filePath(QStringLiteral("2020/01/01"))));

    // Four of these are wrong in form, with steps upward or an absolute path. The one under
    // 2020\01\01 is well formed and names a file that exists behind the link, so only a refusal to
    // follow the link can stop it.
    const QString names[] = {QStringLiteral("..\\..\\etc\\passwd"), QStringLiteral("/etc/passwd"),
                             QStringLiteral("2024\\01\\01\\..\\x"), QStringLiteral("2020\\01\\01\\") + file,
                             secret.fileName()};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        QList<QByteArray> files;
        // The good name stands second on purpose: a refused first name ends the list, so nothing
        // comes back. Were the bad name merely skipped, "inside" would be returned.
        ASSERT_TRUE(client.Fetch({name, stored[0].name}, &files));
        EXPECT_TRUE(files.isEmpty());
        QList<bool> results;
        ASSERT_TRUE(client.Delete({name}, &results));
        // A refused name gives false, unlike a well-formed name whose file is missing, which gives
        // true.
        EXPECT_EQ(results, QList<bool>{false});
    }
    EXPECT_TRUE(secret.exists());
    EXPECT_TRUE(QFile::exists(QStringLiteral("/etc/passwd")));
}

TEST_F(KestrovaTest, FailedDeleteIsReported)
{
    KestrovaProcess service(store);
    ASSERT_TRUE(service.Serving());
    CAttachmentClient client(service.Endpoint());
    QList<StoredAttachment> stored;
    // Two files, because the first is deleted beside the blocked entry and the second is kept for
    // the read-only folder further down.
    ASSERT_TRUE(client.Store({QByteArray("x"), QByteArray("y")}, QString(), &stored));
    ASSERT_EQ(stored.size(), 2);

    // An entry that cannot be unlinked, also for root: a folder of that name.
    const QString blocked = CStorageName::New(QDate::currentDate(), QString());
    // The extra "/inside" makes the blocked name a folder that is not empty, so neither unlink nor
    // rmdir could remove it.
    ASSERT_TRUE(QDir().mkpath(DiskPath(store, blocked) + QStringLiteral("/inside")));
    QList<bool> results;
    // The failing entry comes first to show that a failed delete does not end the walk: the file
    // after it is still removed.
    ASSERT_TRUE(client.Delete({blocked, stored[0].name}, &results));
    EXPECT_EQ(results, (QList<bool>{false, true}));
    EXPECT_TRUE(QFileInfo(DiskPath(store, blocked)).isDir());

    if (geteuid() == 0)
        return;   // root deletes from a read-only folder
    // Unlinking needs write permission on the containing folder, not on the file, so the day
    // folder is the one made read-only.
    const QString day = QFileInfo(DiskPath(store, stored[1].name)).absolutePath();
    QFile::setPermissions(day, QFile::ReadOwner | QFile::ExeOwner);
    ASSERT_TRUE(client.Delete({stored[1].name}, &results));
    // Write permission is given back before the result is compared, as the fixture could not
    // remove the file from a read-only folder.
    QFile::setPermissions(day, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(results, QList<bool>{false});
}

TEST_F(KestrovaTest, PortInUseEndsWithExitCodeOne)
{
    QTcpServer taken;
    // Port 0 lets the system pick a free port, and the listening socket holds it while the service
    // tries to start.
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    QProcess process;
    process.start(QStringLiteral(Q8_BIN_DIR "/Kestrova"),
                  {QStringLiteral("--store"), store, QStringLiteral("--port"), QString::number(taken.serverPort()),
                   QStringLiteral("--listen"), QStringLiteral("127.0.0.1")});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 1);
    // The store folder must not appear: a start that fails on the port leaves nothing behind on
    // disk.
    EXPECT_FALSE(QFileInfo::exists(store));
}

TEST_F(KestrovaTest, AnswersInTheRequestsSoapVersion)
{
    KestrovaProcess service(store);
    ASSERT_TRUE(service.Serving());
    const char *soap11 = "http://schemas.xmlsoap.org/soap/envelope/";
    const char *soap12 = "http://www.w3.org/2003/05/soap-envelope";
    // The name is well formed but no such file exists, so the delete answers true without the test
    // storing anything first.
    const QByteArray deleteMissing = "<nsAtt:DelAttachment><pFileList><strFullName>2024\\01\\01\\"
                                     "0123456789ABCDEF0123456789ABCDEF</strFullName></pFileList></nsAtt:DelAttachment>";

    // The reply has to use the request's envelope namespace; a SOAP 1.2 client could not read a
    // 1.1 envelope.
    const QByteArray v12 = Post(service.Port(), Envelope(soap12, deleteMissing));
    EXPECT_TRUE(v12.contains(soap12)) << v12.toStdString();
    EXPECT_TRUE(v12.contains("SOAP-Att-Msg")) << v12.toStdString();
    EXPECT_TRUE(v12.contains("<bResult>true</bResult>")) << v12.toStdString();

    // No operation is called Format, so this takes the fault path, which has to keep the request's
    // version as well.
    const QByteArray unknown = Post(service.Port(), Envelope(soap11, "<nsAtt:Format/>"));
    EXPECT_TRUE(unknown.contains("Fault")) << unknown.toStdString();
    EXPECT_TRUE(unknown.contains(soap11)) << unknown.toStdString();
}

TEST_F(KestrovaTest, ClientsOutsideTheAllowedNetworksAreClosedUnread)
{
    KestrovaProcess service(store, {QStringLiteral("--allow"), QStringLiteral("127.0.0.1/32")});
    ASSERT_TRUE(service.Serving());
    const char *soap11 = "http://schemas.xmlsoap.org/soap/envelope/";
    const QByteArray request = Envelope(soap11, "<nsAtt:DelAttachment/>");
    // An empty answer means connected and then closed without even an HTTP status; a failed
    // connection would give "not connected" and fail the comparison.
    EXPECT_EQ(Post(service.Port(), request, QStringLiteral("127.0.0.2")), QByteArray());
    // The same request without a file list is answered normally from the allowed address, so the
    // refusal above is due to the address alone.
    EXPECT_TRUE(Post(service.Port(), request, QStringLiteral("127.0.0.1")).contains("200 OK"));
}

// Peak resident memory of a process in kB, from /proc.
qint64 PeakMemoryKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // For a line like "VmHWM:    5120 kB", mid(6) drops the label, trimming removes the
        // padding and the first word gives 5120.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

TEST_F(KestrovaTest, RequestsAboveTheCapAreRefused)
{
    KestrovaProcess service(store, {QStringLiteral("--max-request"), QStringLiteral("2000")});
    ASSERT_TRUE(service.Serving());
    CAttachmentClient client(service.Endpoint());
    QList<StoredAttachment> stored;
    // The cap applies to the whole request, envelope included: 100 bytes of content still fit
    // within 2000, while 5000 exceed it on their own.
    EXPECT_TRUE(client.Store({QByteArray(100, 'a')}, QString(), &stored));
    EXPECT_FALSE(client.Store({QByteArray(5000, 'a')}, QString(), &stored));
    // Only the first upload left a file; the refused one must not leave a partial file behind.
    EXPECT_EQ(StoredFiles(store).size(), 1);
}

// Without any option: a file comes in and goes out streamed to and from
// disk, a request announcing more than the default cap is refused before it
// is read and a file named twice is refused, so none of it raises the
// service's memory by the file's size; it answers on afterwards.
TEST_F(KestrovaTest, HostileRequestsLeaveTheMemoryBounded)
{
    const QByteArray volume(40 * 1024 * 1024, 'v');
    KestrovaProcess service(store);
    ASSERT_TRUE(service.Serving());
    CAttachmentClient client(service.Endpoint());
    QList<QByteArray> files;
    // One request ahead of the first reading puts the memory that serving any request takes into
    // the baseline.
    ASSERT_TRUE(client.Fetch({}, &files));
    // The kernel's peak value does not fall when memory is released, so comparing two readings
    // also catches a short rise in between.
    const qint64 before = PeakMemoryKb(service.Pid());
    ASSERT_GT(before, 0);

    QList<StoredAttachment> stored;
    ASSERT_TRUE(client.Store({volume}, QStringLiteral("ct.dcm"), &stored)) << client.LastError().toStdString();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored[0].stored);
    EXPECT_EQ(stored[0].size, volume.size());
    const QString name = stored[0].name;
    EXPECT_EQ(StoredFiles(store).size(), 1);

    // Six copies would come to 240 MiB. The names are compared before the first attachment is set
    // up, so the call ends in a fault and no file is sent.
    EXPECT_FALSE(client.Fetch({name, name, name, name, name, name}, &files));
    EXPECT_TRUE(client.LastError().contains("more than once")) << client.LastError().toStdString();

    QTcpSocket oversize;
    oversize.connectToHost(QHostAddress::LocalHost, quint16(service.Port()));
    ASSERT_TRUE(oversize.waitForConnected(5000));
    // Announces 536870913 bytes, one above the cap, but sends only 4096. The service has to decide
    // from the header: if it waited for the body, the connection would still be open at the
    // deadline and the state check below would fail.
    oversize.write("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\nContent-Length: "
                   + QByteArray::number(KestrovaOptions::kDefaultMaxRequest + 1) + "\r\n\r\n" + QByteArray(4096, '<'));
    QByteArray answer;
    QDeadlineTimer deadline(10000);
    while (oversize.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        oversize.waitForReadyRead(200);
        answer += oversize.readAll();
    }
    EXPECT_FALSE(answer.contains("200 OK")) << answer.toStdString();
    EXPECT_NE(oversize.state(), QAbstractSocket::ConnectedState);

    // Fetching after the refused requests shows that the service still answers and that the stored
    // bytes are unchanged.
    ASSERT_TRUE(client.Fetch({name}, &files)) << client.LastError().toStdString();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0] == volume);
    // The limit is 8192 kB, or 8 MiB, against a file of 40 MiB, so holding the file in memory even
    // once, on the way in or out, would exceed it.
    EXPECT_LT(PeakMemoryKb(service.Pid()) - before, 8 * 1024);
}

TEST(KestrovaOptionsTest, RequestsAreCappedUnlessToldOtherwise)
{
    const KestrovaOptions plain = KestrovaOptions::Parse({}, QStringLiteral("/opt/q8"));
    EXPECT_EQ(plain.maxRequest, 512LL * 1024 * 1024);
    // The cap is written out even when it is the default, so a unit carries the number itself: 512
    // * 1024 * 1024 = 536870912.
    EXPECT_TRUE(plain.ServerArguments().join(' ').contains("--max-request 536870912"));
    EXPECT_EQ(KestrovaOptions::Parse({"--max-request", "1048576"}, "/opt/q8").maxRequest, 1048576);
    // "0" and "-5" are numbers but not above zero; "lots" fails the conversion itself.
    for (const char *bad : {"0", "-5", "lots"})
        EXPECT_FALSE(KestrovaOptions::Parse({"--max-request", bad}, "/opt/q8").error.isEmpty()) << bad;
}

TEST(KestrovaOptionsTest, AnOptionWithoutItsValueIsNamed)
{
    // The option at fault is last in each case, since any other option takes the next argument as
    // its value. In the third case "--store" has its folder, so only "--port" is named.
    const struct {
        QStringList args;
        const char *told;
    } cases[] = {
        {{"--store"}, "--store needs its value (a folder)"},
        {{"-Service", "--store"}, "--store needs its value (a folder)"},
        {{"--store", "/srv/pictures", "--port"}, "--port needs its value (a port)"},
        {{"--allow"}, "--allow needs its value (networks)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KestrovaOptions::Parse(c.args, "/opt/q8").error, QString::fromUtf8(c.told)) << c.told;
}

// Stands in for systemctl: it records the calls in order and starts nothing, so a test can compare
// exactly what was asked. An empty text from Unavailable means the tool is there; setting missing
// plays a machine without systemd.
class FakeSystemctl : public IServiceControl {
public:
    QString Unavailable() const override { return missing ? QStringLiteral("systemctl is not found") : QString(); }
    bool Enable(const QString &unit) override
    {
        calls << QStringLiteral("enable ") + unit;
        return true;
    }
    bool Disable(const QString &unit) override
    {
        calls << QStringLiteral("disable ") + unit;
        return true;
    }
    QStringList calls;
    bool missing = false;
};

TEST(KestrovaUnitTest, RegistrationOptionsWriteAndRemoveTheUnit)
{
    struct Case {
        const char *option;
        bool unitAfter;
        QStringList calls;
    };
    // The cases share one unit folder and run in order, each starting from what the one before
    // left. The first "-UnregServer" finds the unit, disables it and removes it; the second finds
    // none and must make no call. Reordering them changes the expected calls.
    const Case cases[] = {
        {"-service", true, {QStringLiteral("enable kestrova.service")}},
        {"/Service", true, {QStringLiteral("enable kestrova.service")}},
        {"-RegServer", true, {QStringLiteral("disable kestrova.service")}},
        {"-UnregServer", false, {QStringLiteral("disable kestrova.service")}},
        {"-UnregServer", false, {}},
    };
    QTemporaryDir units;
    const QString unit = QDir(units.path()).filePath(QStringLiteral("kestrova.service"));
    // The space in the name is deliberate: it shows whether the unit quotes the path wherever it
    // appears.
    const QString store = QDir(units.path()).filePath(QStringLiteral("my store"));
    ASSERT_TRUE(OwnedByOtherUser(store));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option);
        FakeSystemctl systemctl;
        const KestrovaOptions options = KestrovaOptions::Parse(
            {QString::fromLatin1(c.option), QStringLiteral("--port"), QStringLiteral("8100"), QStringLiteral("--store"),
             store},
            QStringLiteral("/opt/q8"));
        ASSERT_TRUE(options.error.isEmpty()) << options.error.toStdString();
        // Apply reports success with an empty string, so a failure prints its reason here.
        EXPECT_EQ(CServiceUnit(units.path(), systemctl).Apply(options, QStringLiteral("/opt/q8/Kestrova")), QString());
        EXPECT_EQ(QFile::exists(unit), c.unitAfter);
        EXPECT_EQ(systemctl.calls, c.calls);
        if (c.unitAfter) {
            QFile file(unit);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray text = file.readAll();
            // Each argument is quoted by itself, so "my store" remains one argument to systemd.
            // The text also fixes the order, the store before the port, as ServerArguments writes
            // them.
            EXPECT_TRUE(text.contains(QStringLiteral(R"(ExecStart="/opt/q8/Kestrova" "--store" "%1" "--port" "8100")")
                                          .arg(store)
                                          .toUtf8()));
            // The expected account comes from the folder's owner, set by OwnedByOtherUser above,
            // and not from the user running the test.
            EXPECT_TRUE(text.contains("User=" + QByteArray(::getpwuid(OtherUserId())->pw_name) + "\n"))
                << "the store's owner, never root: " << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("ReadWritePaths=\"%1\"\n").arg(store).toUtf8()));
        }
    }
    // Without a store named, the service keeps its files in its state folder.
    const KestrovaOptions plain = KestrovaOptions::Parse({QStringLiteral("-Service")}, QStringLiteral("/opt/q8"));
    const QString plainUnit = CServiceUnit::UnitText(QStringLiteral("/opt/q8/Kestrova"), plain);
    // Parse has filled store with /opt/q8/ObjectStorage here too, but storeGiven is false, so the
    // unit is expected to name the state folder and not that default.
    EXPECT_TRUE(plainUnit.contains(R"("--store" "/var/lib/kestrova")"));
    EXPECT_TRUE(plainUnit.contains("DynamicUser=yes\nStateDirectory=kestrova\n")) << "never root";
}

// A named store the service could not write is refused before any unit is
// written or started, and the reason names the store.
TEST(KestrovaUnitTest, AStoreTheServiceCouldNotWriteIsRefusedWithTheReason)
{
    QTemporaryDir units;
    const QString readOnly = QDir(units.path()).filePath(QStringLiteral("read-only"));
    ASSERT_TRUE(OwnedByOtherUser(readOnly));
    // The owner may read and enter but not write, so the folder passes as an existing one and
    // fails only on writing.
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // Each store fails for a different reason: one does not exist, "/" is a folder but belongs to
    // root, and the last one is closed to its own owner.
    const struct {
        QString store;
        const char *reason;
    } cases[] = {
        {QDir(units.path()).filePath(QStringLiteral("missing")), "not a folder"},
        {QStringLiteral("/"), "root"},
        {readOnly, "cannot be written"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.store.toStdString());
        FakeSystemctl systemctl;
        const KestrovaOptions options = KestrovaOptions::Parse(
            {QStringLiteral("-Service"), QStringLiteral("--store"), c.store}, QStringLiteral("/opt/q8"));
        const QString error = CServiceUnit(units.path(), systemctl).Apply(options, QStringLiteral("/opt/q8/Kestrova"));
        EXPECT_TRUE(error.contains(c.reason) && error.contains(c.store)) << error.toStdString();
        // No case leaves a unit behind, so the shared folder does not blur which case went wrong.
        EXPECT_FALSE(QFile::exists(QDir(units.path()).filePath(QStringLiteral("kestrova.service"))));
        EXPECT_TRUE(systemctl.calls.isEmpty());
    }
    // Where there is no systemd the service is refused with that reason.
    FakeSystemctl none;
    // No store is named this time, so the missing systemctl is the only reason left to refuse.
    none.missing = true;
    const KestrovaOptions plain = KestrovaOptions::Parse({QStringLiteral("-Service")}, QStringLiteral("/opt/q8"));
    EXPECT_TRUE(CServiceUnit(units.path(), none).Apply(plain, "/opt/q8/Kestrova").contains("systemctl"));
    EXPECT_FALSE(QFile::exists(QDir(units.path()).filePath(QStringLiteral("kestrova.service"))));
    EXPECT_TRUE(none.calls.isEmpty());
}

// Started on a store it cannot write, the service says so and ends instead
// of answering every upload with a failure.
TEST_F(KestrovaTest, AStoreItCannotWriteEndsTheStartWithTheReason)
{
    ASSERT_TRUE(QDir().mkpath(store));
    // No one may write, but others may enter and read. The service runs as another user, and a
    // temporary folder normally admits only its owner, so without this it could not reach the
    // store at all.
    const QFileDevice::Permissions enterAndRead = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                  | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(dir.path(), enterAndRead));
    ASSERT_TRUE(QFile::setPermissions(store, enterAndRead));
    // Root ignores permission bits, so the service has to run as another user for the store to be
    // unwritable. The free port rules out the other cause of exit code 1, a port in use.
    const QStringList command = CommandAsOtherUser(
        {QStringLiteral(Q8_BIN_DIR "/Kestrova"), QStringLiteral("--store"), store, QStringLiteral("--port"),
         QString::number(FreePort()), QStringLiteral("--listen"), QStringLiteral("127.0.0.1")});
    QProcess process;
    process.start(command.first(), command.mid(1));
    ASSERT_TRUE(process.waitForFinished(10000)) << "it served instead";
    EXPECT_EQ(process.exitCode(), 1);
    const QByteArray said = process.readAllStandardError();
    // Exit code 1 alone does not tell the causes apart, so the message has to name the store as
    // the reason.
    EXPECT_TRUE(said.contains("cannot write the store " + store.toUtf8())) << said.toStdString();
    EXPECT_FALSE(process.readAllStandardOutput().contains("serving"));
    // Write permission is given back to the owner so that the fixture can remove the folders.
    ASSERT_TRUE(QFile::setPermissions(store, enterAndRead | QFileDevice::WriteOwner));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), enterAndRead | QFileDevice::WriteOwner));
}

} // namespace
