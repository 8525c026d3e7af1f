// A clinic's second workstation set up as the README says, on a network of
// namespaces like a clinic's own (192.168.1.0/24): the database server
// (stock settings but the README's change, the README's statements), the
// attachment service with the README's client networks, and two desks
// whose Config.xml is the README's, the password as the connection form
// stores it. A patient registered at one desk appears at the other, told
// over the clinic network's workstation messages; a file stored from one
// desk is fetched at the other; each machine's firewall lets in only the
// ports the README names. It runs once more on a server that keeps a binary
// log, where the README's setting lets the first desk's upgrade make every
// summary's triggers; without that setting the first desk is told error 1419
// and its cure, and once the administrator applies it the next start makes them.
#include "cattachmentclient.h"
#include "clinicserver.h"
#include "clinicsteps.h"
#include "dbpassword.h"
#include "netnamespaces.h"
#include "q8run.h"
#include "twodesks.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const QString kClinicPassword = QStringLiteral("Clinic-pw-7");
const QString kServiceEndpoint = QStringLiteral("http://192.168.1.10:8000");

// The attachment service in the server's namespace, on its default port,
// run with what its unit runs: the README's client networks and a store.
class ClinicService {
public:
    ClinicService(const QString &netns, const QString &allow)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"), netns,
                                               QStringLiteral(Q8_BIN_DIR "/Kestrova"), QStringLiteral("--store"),
                                               m_store.path(), QStringLiteral("--allow"), allow});
        for (int i = 0; i < 100 && !m_output.contains("serving") && m_process.state() != QProcess::NotRunning; ++i) {
            m_process.waitForReadyRead(100);
            m_output += m_process.readAll();
        }
    }
    ~ClinicService()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool Serving() const { return m_output.contains("serving"); }
    const QByteArray &Output() const { return m_output; }

private:
    QTemporaryDir m_store;
    QProcess m_process;
    QByteArray m_output;
};

// Each machine's firewall as the README's step sets it up: what comes in is
// dropped but for the ports it names, from the clinic's network. Empty when
// closed, else why not; a machine without nft keeps its namespaces open.
QString CloseFirewall(const QString &netns, const CClinicSteps &steps, bool server)
{
    if (QStandardPaths::findExecutable(QStringLiteral("nft")).isEmpty())
        return QString();
    QString rules = QStringLiteral("table inet clinic {\n chain input {\n  type filter hook input priority 0; policy drop;\n"
                                   "  iif lo accept\n  ct state established,related accept\n");
    for (const CClinicSteps::Port &port : steps.Ports()) {
        if (port.onServer == server)
            rules += QStringLiteral("  ip saddr %1 %2 accept\n").arg(steps.ClinicNetwork(), port.rule);
    }
    rules += QStringLiteral(" }\n}\n");
    QProcess nft;
    nft.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"), netns, QStringLiteral("nft"),
                                     QStringLiteral("-f"), QStringLiteral("-")});
    nft.write(rules.toUtf8());
    nft.closeWriteChannel();
    if (!nft.waitForFinished(10000) || nft.exitCode() != 0)
        return QString::fromLocal8Bit(nft.readAllStandardError()) + rules;
    return QString();
}

// The README's Config.xml with the password the connection form stores.
bool PrepareDesk(CQ8Run &desk)
{
    return desk.Error().isEmpty()
           && desk.SetConfigValues(QStringLiteral("DBConnect"), {{QStringLiteral("password"), ScrambleDbPassword(kClinicPassword)}});
}

// The server's setting that makes it keep a binary log.
const QString kBinaryLog = QStringLiteral("log_bin = clinic-bin");
const QString kTrustCreators = QStringLiteral("log_bin_trust_function_creators");

// Every summary kept by triggers has its triggers, and none is marked for a rebuild.
QString SummariesLeftUnkept(const CClinicServer &server)
{
    const QList<QStringList> rows = server.Rows(
        QStringLiteral("zv"),
        QStringLiteral("SELECT k.name FROM kept_summaries k WHERE k.marked>k.rebuilt OR (SELECT COUNT(*) FROM "
                       "information_schema.triggers t WHERE t.trigger_schema='zv' AND t.trigger_name LIKE "
                       "CONCAT(REPLACE(k.name,'_','\\_'),'\\_%')) = 0 UNION ALL SELECT 'no summary' FROM DUAL WHERE "
                       "NOT EXISTS (SELECT 1 FROM kept_summaries)"));
    QStringList names;
    for (const QStringList &row : rows)
        names << row.value(0);
    return names.join(u',');
}

// The namespaces, or why the test skips.
QString SkipReason(NetNamespaces &clinic)
{
    if (geteuid() != 0)
        return QStringLiteral("network namespaces need root; broadcast is never tried on the machine's own interfaces");
    if (const QString error = clinic.create(); !error.isEmpty())
        return QStringLiteral("cannot create network namespaces: ") + error;
    return QString();
}

class ClinicNetworkTest : public testing::TestWithParam<bool> {};

TEST_P(ClinicNetworkTest, SecondWorkstationSetUpAsTheReadmeSays)
{
    NetNamespaces clinic({QStringLiteral("192.168.1.10/24"), QStringLiteral("192.168.1.21/24"), QStringLiteral("192.168.1.22/24")});
    if (const QString skip = SkipReason(clinic); !skip.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    const CClinicSteps steps(QStringLiteral(Q8_SOURCE_DIR "/README.md"));
    ASSERT_EQ(steps.Error(), QString());
    ASSERT_FALSE(steps.ServerSettings().filter(kTrustCreators).isEmpty()) << "the README's step 1 names the binary log's setting";
    const QString serverMachine = clinic.names().at(0);
    for (int machine = 0; machine < 3; ++machine)
        ASSERT_EQ(CloseFirewall(clinic.names().at(machine), steps, machine == 0), QString());

    const bool binaryLog = GetParam();
    CClinicServer server;
    ASSERT_EQ(server.Start(serverMachine, steps.ServerSettings() + (binaryLog ? QStringList{kBinaryLog} : QStringList())), QString());
    if (binaryLog) {
        EXPECT_EQ(server.Rows(QStringLiteral("mysql"), QStringLiteral("SELECT @@log_bin")), QList<QStringList>{{QStringLiteral("1")}});
    }
    ASSERT_EQ(server.Admin(steps.Statements(kClinicPassword)), QString());
    ClinicService service(serverMachine, steps.AllowedNetworks());
    ASSERT_TRUE(service.Serving()) << service.Output().toStdString();

    CQ8Run first(steps.ConfigXml()), second(steps.ConfigXml());
    ASSERT_TRUE(PrepareDesk(first)) << first.Error().toStdString();
    ASSERT_TRUE(PrepareDesk(second)) << second.Error().toStdString();
    CTwoDesks desks;
    desks.Play(first, clinic.names().at(1), QStringLiteral("first-desk"), second, clinic.names().at(2),
               QStringLiteral("second-desk"));
    EXPECT_EQ(server.Rows(QStringLiteral("zv"), QStringLiteral("SELECT p.name, t.ZS FROM treatment t JOIN patient p ON p.id = t.patient")),
              QList<QStringList>({{QStringLiteral("王小明"), QStringLiteral("右上前牙折断一天")}}));

    // A picture's file stored from the first desk's machine, fetched at the second's.
    const QByteArray picture("clinic picture bytes");
    QList<StoredAttachment> stored;
    ASSERT_TRUE(clinic.inside(clinic.names().at(1), [&] {
        CAttachmentClient client(kServiceEndpoint);
        EXPECT_TRUE(client.Store({picture}, QStringLiteral("x.jpg"), &stored)) << client.LastError().toStdString();
    }));
    ASSERT_EQ(stored.size(), 1);
    QList<QByteArray> fetched;
    ASSERT_TRUE(clinic.inside(clinic.names().at(2), [&] {
        CAttachmentClient client(kServiceEndpoint);
        EXPECT_TRUE(client.Fetch({stored.at(0).name}, &fetched)) << client.LastError().toStdString();
    }));
    EXPECT_EQ(fetched, QList<QByteArray>{picture});
    EXPECT_EQ(SummariesLeftUnkept(server), QString());
}

INSTANTIATE_TEST_SUITE_P(Servers, ClinicNetworkTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &server) {
                             return server.param ? "BinaryLog" : "StockSettings";
                         });

// A server that keeps a binary log, set up without the README's setting for
// it: the first desk's upgrade makes the tables but no trigger, and its box
// names error 1419 and the cure; the setting applied, the next start makes
// every summary's triggers.
TEST(ClinicBinaryLogTest, WithoutTheSettingTheFirstDeskIsToldItsCure)
{
    NetNamespaces clinic({QStringLiteral("192.168.1.10/24"), QStringLiteral("192.168.1.21/24")});
    if (const QString skip = SkipReason(clinic); !skip.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    const CClinicSteps steps(QStringLiteral(Q8_SOURCE_DIR "/README.md"));
    ASSERT_EQ(steps.Error(), QString());
    QStringList settings;
    for (const QString &setting : steps.ServerSettings())
        if (!setting.startsWith(kTrustCreators))
            settings << setting;
    CClinicServer server;
    ASSERT_EQ(server.Start(clinic.names().at(0), settings << kBinaryLog), QString());
    ASSERT_EQ(server.Admin(steps.Statements(kClinicPassword)), QString());

    CQ8Run desk(steps.ConfigXml());
    ASSERT_TRUE(PrepareDesk(desk)) << desk.Error().toStdString();
    const QString refused = QStringLiteral("binary-log-first-desk");
    ASSERT_TRUE(desk.Start(refused, clinic.names().at(1)));
    const CQ8Run::Result first = desk.Wait(CTwoDesks::kLimitSeconds);
    EXPECT_TRUE(first.Passed(refused)) << first.Report(refused, CTwoDesks::kLimitSeconds).toStdString();
    EXPECT_EQ(server.Rows(QStringLiteral("zv"), QStringLiteral("SELECT COUNT(*) FROM information_schema.triggers WHERE "
                                                               "trigger_schema='zv'")),
              QList<QStringList>{{QStringLiteral("0")}});

    ASSERT_EQ(server.Admin(QStringLiteral("SET GLOBAL %1 = 1;").arg(kTrustCreators)), QString());
    const QString after = QStringLiteral("after-the-upgrade");
    ASSERT_TRUE(desk.Start(after, clinic.names().at(1)));
    const CQ8Run::Result next = desk.Wait(CTwoDesks::kLimitSeconds);
    EXPECT_TRUE(next.Passed(after)) << next.Report(after, CTwoDesks::kLimitSeconds).toStdString();
    EXPECT_EQ(SummariesLeftUnkept(server), QString());
}

} // namespace
