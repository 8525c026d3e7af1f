// CGlenwickDlg: the capture program's window. The user chooses a device,
// takes pictures with "捕获图像"; each picture is saved in Camera/ beside
// the program and its path is handed to the listener on Q8_TWAIN_PHOTO.
#pragma once

#include "capturesource.h"

#include <QDialog>

#include <memory>

class QPushButton;

class CGlenwickDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTransferGuardMs = 1000;
    static constexpr int kHandOverBytes = 256;

    CGlenwickDlg(std::unique_ptr<ICaptureSource> source, const QString &programDir,
                 QWidget *parent = nullptr);
    ~CGlenwickDlg() override;

    // "选择图像设备": choose a device (an open one stays in use); without
    // any device the user is told so.
    void OnChooseDevice();
    // "捕获图像": one transfer run, unless one started less than a second ago.
    void OnCapture();
    // Saves one picture and hands its path over.
    void OnImage(const QImage &image);
    // One transfer run from the named device without the window; false when
    // it cannot be opened.
    bool CaptureFrom(const QString &device);

    QPushButton *ChooseButton() const { return m_chooseButton; }
    QPushButton *CaptureButton() const { return m_captureButton; }

private:
    void BuildLayout();
    void UpdateButtons();
    void HandOver(const QString &path);

    std::unique_ptr<ICaptureSource> m_source;
    QString m_captureFolder;
    qint32 m_lastTransferTick = 0;
    QPushButton *m_chooseButton = nullptr;
    QPushButton *m_captureButton = nullptr;
};
