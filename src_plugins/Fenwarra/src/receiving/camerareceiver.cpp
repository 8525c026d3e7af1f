// See camerareceiver.h.
#include "camerareceiver.h"

#include "deviceprogram.h"

#include "messagebox.h"
#include "selectedpatient.h"
#include "trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <signal.h>

namespace {

// Collects pictures from a separate capture program for the patient who was current at the last
// successful check in Request. Request opens the local socket, records owner and requester, and
// starts the program unless it still runs. OnConnection gathers the bytes of a message, OnMessage
// turns them into a path and checks its folder, and m_import receives the file with the recorded
// owner and requester. The socket work is driven by Qt signals, so the object's thread must run an
// event loop.
const char *const kCameraProgram = "Glenwick";

void TellCamera(const QString &text)
{
    ShowMessageBox(text, QStringLiteral("摄像头"), QMessageBox::Ok, QMessageBox::Warning);
}

} // namespace

CCameraReceiver::CCameraReceiver(PFN_BUS_SEND busSend, const QString &programFolder, ImportPicture import, QObject *parent)
    : QObject(parent)
    , m_busSend(busSend)
    , m_programFolder(programFolder)
    , m_import(std::move(import))
{
}

CCameraReceiver::~CCameraReceiver()
{
    // Closes the socket only; a capture program still running is left alone.
    Stop();
}

QString CCameraReceiver::ProgramPath() const
{
    return QDir(m_programFolder).filePath(QString::fromLatin1(kCameraProgram));
}

QString CCameraReceiver::CaptureFolder() const
{
    return QDir(m_programFolder).filePath(QStringLiteral("Camera"));
}

bool CCameraReceiver::IsListening() const
{
    return m_server && m_server->isListening();
}

bool CCameraReceiver::Request(MODULE_HANDLE requester)
{
    PATIENT_ID_NAME patient;
    if (!GetSelectedPatient(m_busSend, &patient, true))
        return false;
    const QFileInfo program(ProgramPath());
    if (!program.isFile() || !program.isExecutable()) {
        TellCamera(QStringLiteral("没有找到图像捕获程序%1，不能使用摄像头！").arg(QDir::toNativeSeparators(program.filePath())));
        return false;
    }
    // Listening comes before the start of the program, so that its first message finds a server.
    // Up to here a refusal leaves the owner and requester of an earlier request in force.
    if (!Listen()) {
        TellCamera(QStringLiteral("不能接收摄像头的图像（本机通道%1已被占用），请关闭其他图像捕获程序后重试！")
                       .arg(QString::fromLatin1(kPipeName)));
        return false;
    }
    // Pictures taken from now on belong to this patient and this window.
    m_requester = requester;
    m_owner = patient.id;
    // Signal 0 sends nothing and only asks whether the process exists. The test for a positive id
    // is needed because 0 would address the caller's own process group and succeed.
    if (m_programPid > 0 && ::kill(pid_t(m_programPid), 0) == 0)
        return true;
    if (!DeviceProgram::Start(program.filePath(), {}, &m_programPid)) {
        TellCamera(QStringLiteral("图像捕获程序%1不能启动！").arg(QDir::toNativeSeparators(program.filePath())));
        return false;
    }
    return true;
}

bool CCameraReceiver::Listen()
{
    if (IsListening())
        return true;
    const QString name = QString::fromLatin1(kPipeName);
    auto *server = new QLocalServer(this);
    // Limits the socket to the same user; it takes effect only when set before listen.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name)) {
        // A socket file left by a program that died: nobody answers on it.
        QLocalSocket probe;
        probe.connectToServer(name);
        // Read left to right: an answer within 200 ms means a live server whose socket file must
        // stay. Otherwise the file is removed and listen is tried once more.
        if (probe.waitForConnected(200) || !QLocalServer::removeServer(name) || !server->listen(name)) {
            TraceText(QStringLiteral("FENWARRA: cannot listen on ") + name + u' ' + server->errorString());
            delete server;
            return false;
        }
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &CCameraReceiver::OnConnection);
    return true;
}

void CCameraReceiver::Stop()
{
    delete m_server;   // closes it and removes its socket file
    m_server = nullptr;
}

void CCameraReceiver::OnConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // On the heap because both connected copies of the closure below fill the same buffer; it
        // is freed once, when the message is complete.
        auto *buffer = new QByteArray;
        const auto take = [this, socket, buffer] {
            CCameraReceiver *self = this;   // the connection (and this closure) goes below
            QLocalSocket *client = socket;
            QByteArray *bytes = buffer;
            bytes->append(client->readAll());
            // A message is complete at 256 bytes or when the sender closes: 100 bytes wait for 156
            // more, or count as they are after a disconnect.
            if (bytes->size() < kMessageBytes && client->state() == QLocalSocket::ConnectedState)
                return;
            // Must precede abort, whose disconnected signal would otherwise run the closure again
            // on a finished message.
            client->disconnect(self);
            client->abort();
            client->deleteLater();
            const QByteArray message = bytes->left(kMessageBytes);
            delete bytes;
            self->OnMessage(message);
        };
        connect(socket, &QLocalSocket::readyRead, this, take);
        connect(socket, &QLocalSocket::disconnected, this, take);
        // Data or a close that came before the signals were connected is not signalled again, so
        // it is picked up here.
        if (socket->bytesAvailable() > 0 || socket->state() != QLocalSocket::ConnectedState)
            take();
    }
}

void CCameraReceiver::OnMessage(const QByteArray &message)
{
    // The path ends at the first NUL; a message without one is taken whole.
    const qsizetype end = message.indexOf('\0');
    const QString path = QFile::decodeName(end < 0 ? message : message.left(end));
    // The comparison below uses canonical paths, so links and ".." are resolved first. The file
    // must lie directly in the capture folder: Camera/a.jpg passes, Camera/12/a.jpg does not.
    const QFileInfo file(path);
    // Only Glenwick's pictures: whatever else a message names is neither imported nor removed.
    if (path.isEmpty() || !file.isFile() || file.canonicalPath() != QFileInfo(CaptureFolder()).canonicalFilePath()) {
        TraceText(QStringLiteral("FENWARRA: camera path refused ") + path);
        return;
    }
    if (m_owner.isEmpty())
        return;
    m_import(file.absoluteFilePath(), m_owner, m_requester);
}
