// A camera request (source 0 of PM_XRAY_ACQUIRE): the capture program
// Glenwick started beside the host program, and the local socket
// "Q8_TWAIN_PHOTO" on which it hands over the path of each picture it saved
// (one 256-byte message, the path NUL-padded, per connection). Each picture
// goes to the patient who was current at the request, for the module that
// asked; only files of Glenwick's own folder Camera/ are taken.
#pragma once

#include "bus.h"

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

class CCameraReceiver : public QObject {
    Q_OBJECT
public:
    static constexpr intptr_t kCameraSource = 0;
    static constexpr int kMessageBytes = 256;
    static constexpr char kPipeName[] = "Q8_TWAIN_PHOTO";

    // One picture for its owner and requester (imported, then removed).
    using ImportPicture = std::function<void(const QString &path, const QString &owner, MODULE_HANDLE requester)>;

    CCameraReceiver(PFN_BUS_SEND busSend, const QString &programFolder, ImportPicture import, QObject *parent = nullptr);
    ~CCameraReceiver() override;

    // Starts Glenwick for the current patient (one already started and
    // still running is not started again: its next pictures go to this
    // patient); false after telling the user why not (no patient, no
    // program, the socket taken).
    bool Request(MODULE_HANDLE requester);
    void Stop();

    QString ProgramPath() const;
    QString CaptureFolder() const;
    bool IsListening() const;

private:
    bool Listen();
    void OnConnection();
    void OnMessage(const QByteArray &message);

    PFN_BUS_SEND m_busSend;
    QString m_programFolder;
    ImportPicture m_import;
    QLocalServer *m_server = nullptr;
    MODULE_HANDLE m_requester = nullptr;
    qint64 m_programPid = 0;   // the Glenwick this module started
    QString m_owner;
};
