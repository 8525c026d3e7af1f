/*
 * Links registration to the queue-number system through functions looked up at run time in an
 * optional library. Start reads the settings, opens the library and connects; RegisterPatient then
 * asks for tickets, and Stop disconnects and unloads. The library handle and the onlyFirst flag
 * are shared by these functions. Failures are traced or returned as false, so the program runs on
 * without a queue.
 */
#include "queueticketlink.h"

#include "vendorlibrary.h"

#include "configxml.h"
#include "trace.h"
#include "xmldomopt.h"

#include <cerrno>

namespace QueueTicket {

namespace {

using ConnectFn = int (*)(const char *connection);
using PatientRegFn = int (*)(const char *department, const char *name, int male, int a4, int a5, int a6, int a7,
                             int a8, int a9, int a10, int a11, int business);
using DisconnectFn = void (*)();

constexpr int kRegisterTries = 3;

CVendorLibrary library;
bool onlyFirst = false;

struct QueueNode {
    bool present = false;
    QString connection;
    QString onlyFirst;
};

QueueNode ReadQueueNode()
{
    QueueNode node;
    CXmlDomOpt xml;
    if (!CXmlDomOpt::IsInitialComSuccess() || !xml.LoadFile(ConfigXmlPath()))
        return node;
    // A missing node leaves present false, which makes Start return before it touches the library.
    const XmlNode element = xml.SelectNode(QStringLiteral("QJZ"));
    node.present = !element.isNull();
    if (node.present) {
        xml.GetText(element, node.connection);
        QString name;
        QString value;
        for (int i = 0; i < xml.GetAttributeCount(element); ++i) {
            if (xml.GetAttributeAt(element, i, name, value) && name == QLatin1String("OnlyFirst"))
                node.onlyFirst = value;
        }
    }
    xml.Close();
    return node;
}

void Connect(const QString &connection)
{
    if (!library.Open(CVendorLibrary::ConfiguredPath("QQSExport", QStringLiteral("QQSExport.so")))) {
        Trace("TOLV:LoadLibrary(QQSExport.dll)失败!");
        return;
    }
    auto connect = library.Get<ConnectFn>("qqsConnect");
    if (!connect) {
        Trace("TOLV:得到连接函数地址失败，代码：%d", errno);
        return;
    }
    const int result = connect(connection.toUtf8().constData());
    // A refused connection is traced but the library stays open, so IsLoaded tells of the library,
    // not of the connection.
    if (result != 0)
        Trace("TOLV:连接叫号服务器失败，代码：%d", result);
}

} // namespace

bool IsLoaded()
{
    return library.IsOpen();
}

bool OnlyFirst()
{
    return onlyFirst;
}

void Start()
{
    const QueueNode node = ReadQueueNode();
    if (!node.present)
        return;
    Connect(node.connection);
    if (!node.onlyFirst.isEmpty())
        onlyFirst = true;
}

bool RegisterPatient(const QString &name, bool male, int business)
{
    auto reg = library.Get<PatientRegFn>("qqsPatientReg");
    if (!reg)
        return false;
    // The bytes are held in a local so that the pointer passed to reg stays valid through all
    // tries.
    const QByteArray patient = name.toUtf8();
    for (int attempt = 0; attempt < kRegisterTries; ++attempt) {
        const int result = reg("口腔科", patient.constData(), male ? 1 : 0, -1, 0, 0, 0, 0, 0, 0, 1, business);
        Trace("TOLV:请求叫号操作返回:%d", result);
        if (result == 0)
            return true;
    }
    return false;
}

void Stop()
{
    onlyFirst = false;
    if (!library.IsOpen())
        return;
    // The disconnect function lives in the library, so it must be called before Close.
    if (auto disconnect = library.Get<DisconnectFn>("qqsDisconnect"))
        disconnect();
    library.Close();
}

} // namespace QueueTicket
