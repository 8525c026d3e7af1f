/*
 * Drives a picture from device choice to handover: choosing opens the source, a capture runs one
 * transfer on it, and each image that arrives through the callback is saved under a free name
 * before its path goes to the pipe. The pipe steps run inside the callback, so waiting for a
 * listener also holds up the transfer. A picture that could not be saved is not announced, while a
 * failed handover leaves the saved file in place.
 */
#include "glenwickdlg.h"

#include "aboutdlg.h"
#include "capturefile.h"
#include "devicechooser.h"
#include "saneimage.h"
#include "messagebox.h"
#include "npipe.h"
#include "trace.h"

#include <QAction>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

const char *const kPhotoPipe = "Q8_TWAIN_PHOTO";

} // namespace

CGlenwickDlg::CGlenwickDlg(std::unique_ptr<ICaptureSource> source, const QString &programDir, QWidget *parent)
    : QDialog(parent), m_source(std::move(source)), m_captureFolder(CaptureFolder(programDir))
{
    // BuildLayout has to run before UpdateButtons, which uses the capture button made there.
    BuildLayout();
    EnsureCaptureFolder(programDir);
    UpdateButtons();
}

CGlenwickDlg::~CGlenwickDlg() = default;

void CGlenwickDlg::BuildLayout()
{
    setWindowTitle(QStringLiteral("Morvex-内窥镜图像捕获程序v1.1"));
    m_chooseButton = new QPushButton(QStringLiteral("选择图像设备"), this);
    m_captureButton = new QPushButton(QStringLiteral("捕获图像"), this);
    auto *quit = new QPushButton(QStringLiteral("退出"), this);
    connect(m_chooseButton, &QPushButton::clicked, this, &CGlenwickDlg::OnChooseDevice);
    connect(m_captureButton, &QPushButton::clicked, this, &CGlenwickDlg::OnCapture);
    connect(quit, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_chooseButton);
    buttons->addWidget(m_captureButton);
    buttons->addStretch();
    buttons->addWidget(quit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(new QLabel(QStringLiteral("使用注意："), this));
    layout->addWidget(new QLabel(QStringLiteral("点击【选择图像设备】按钮，选择正确的设备驱动。"), this));
    layout->addWidget(new QLabel(QStringLiteral("若出现错误或无法通过内窥镜手柄按钮捕获图像，请尝试\n\n选择其他的驱动程序。"), this));

    // No system menu here: the about box hangs on the window's context menu.
    auto *about = new QAction(QStringLiteral("关于 Glenwick(&A)..."), this);
    connect(about, &QAction::triggered, this, [this] { CAboutDlg(this).exec(); });
    addAction(about);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void CGlenwickDlg::UpdateButtons()
{
    m_captureButton->setEnabled(m_source->IsOpen());
}

void CGlenwickDlg::OnChooseDevice()
{
    const QList<CaptureDevice> devices = m_source->Devices();
    if (devices.isEmpty()) {
        // An empty chooser would look like a fault of this program.
        ShowMessageBox(QStringLiteral("没有找到图像捕获设备，请连接摄像头或内窥镜后重试！"), windowTitle(), QMessageBox::Ok,
                       QMessageBox::Warning);
        UpdateButtons();
        return;
    }
    CDeviceChooser chooser(devices, this);
    // The result of Open is not looked at here: UpdateButtons asks the source afterwards, so a
    // failed open leaves the capture button disabled.
    if (chooser.exec() == QDialog::Accepted && !chooser.ChosenName().isEmpty() && !m_source->IsOpen())
        m_source->Open(chooser.ChosenName());
    UpdateButtons();
}

void CGlenwickDlg::OnCapture()
{
    const qint32 now = CaptureTick();
    // The unsigned difference stays right when the tick wraps: from 2147483600 to -2147483600 it
    // gives 96 ms, which is within the guard time.
    if (quint32(now) - quint32(m_lastTransferTick) < quint32(kTransferGuardMs))
        return;
    // Set before the transfer, so the guard time counts from its start and not from its end.
    m_lastTransferTick = now;
    m_source->Acquire([this](const QImage &image) { OnImage(image); });
}

bool CGlenwickDlg::CaptureFrom(const QString &device)
{
    // A source that is already open is used as it is, whatever device is named. True means that a
    // transfer was run, not that a picture was saved.
    if (!m_source->IsOpen() && !m_source->Open(device))
        return false;
    m_source->Acquire([this](const QImage &image) { OnImage(image); });
    return true;
}

void CGlenwickDlg::OnImage(const QImage &image)
{
    const QString path = FreeCaptureFile(m_captureFolder, CaptureTick());
    // BitmapReady settles the pixel format first, so the writer gets 1, 8 or 24 bits per pixel.
    if (!BitmapReady(image).save(path, "BMP")) {
        // A half-written file must not be taken for a picture.
        QFile::remove(path);
        Trace("Failed Save %s\n", qPrintable(path));
        return;
    }
    HandOver(path);
}

void CGlenwickDlg::HandOver(const QString &path)
{
    const QByteArray bytes = QFile::encodeName(path);
    // The message has a fixed length of 256 bytes and keeps at least one zero after the path, so
    // the longest path sent is 255 bytes in the file system's encoding, not 255 characters.
    if (bytes.size() >= kHandOverBytes) {
        Trace("Path too long, not sent %s\n", bytes.constData());
        return;
    }
    const QString pipeName = QString::fromLatin1(kPhotoPipe);
    // With no listener this waits up to a second for each picture, then gives up.
    if (!CNamedPipe::ServerAvailable(QStringLiteral("."), pipeName, kTransferGuardMs))
        return;
    CNamedPipe pipe;
    if (!pipe.Open(QStringLiteral("."), pipeName, QIODevice::ReadWrite)) {
        Trace("Failed Connect\n");
        return;
    }
    char message[kHandOverBytes] = {};
    std::memcpy(message, bytes.constData(), size_t(bytes.size()));
    qint64 written = 0;
    if (!pipe.Write(message, kHandOverBytes, &written))
        Trace("Failed Write %s\n", bytes.constData());
    pipe.Close();
}
