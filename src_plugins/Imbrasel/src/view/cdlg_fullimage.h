// The full-size picture window: one picture with its annotations, zoom, a
// strip of the caller's thumbnails that slides in from the top edge, and the
// drawing tools, measuring among them (calibrated by a typed known length). A drawing is saved beside the picture ("gph", column
// graph); a changed picture is saved over the stored one or as a new picture
// of the same patient. The caller's box follows what is saved.
#pragma once

#include "bus.h"

#include <QDialog>

class CGraphToolBar;
class CGraphWnd;
class CQZNImageBox;
class QPushButton;
struct QZNIMAGE_NOTIFY;

class CDlg_FullImage : public QDialog {
    Q_OBJECT

public:
    // key: the local path of the picture to show, an item of callerBox.
    CDlg_FullImage(PFN_BUS_SEND busSend, const QString &key, CQZNImageBox *callerBox, QWidget *parent = nullptr);

    // Whether the window may go on (close, or show another picture); a
    // changed picture is saved, saved as new or dropped as the user answers.
    bool SaveIfModified();
    // The image window's notice 1: the shown picture's annotations.
    void SaveAnnotation(const QZNIMAGE_NOTIFY &nm);

    // Chooses the measuring tool.
    void StartMeasuring();
    // The measured line is this many millimetres long (typed); a text that is
    // not a positive length, or no measured line, is told and changes nothing.
    bool CalibrateMeasure(const QString &typed);

    const QString &Key() const { return m_key; }
    CGraphWnd *imageWindow() const { return m_image; }
    CQZNImageBox *strip() const { return m_strip; }

    void accept() override;
    void reject() override;

signals:
    // A note edited in the strip, for the view that saves notes.
    void noteEdited(const QZNIMAGE_NOTIFY &nm);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QPushButton *AddButton(const QString &text, const char *name);
    void LoadKey(const QString &key);
    void AskCalibration();
    void OnStripNotice(const QZNIMAGE_NOTIFY &nm);
    void PlaceWindows(bool stripShown);
    bool SaveOverStored(const QImage &image, const QString &ext);
    bool SaveAsNew(const QImage &image, const QString &ext);
    // The box whose items name the pictures: the caller's, else the strip.
    CQZNImageBox *OwningBox() const;

    PFN_BUS_SEND m_busSend;
    QString m_key;
    CQZNImageBox *m_strip;
    CGraphWnd *m_image;
    CGraphToolBar *m_toolBar;
    CQZNImageBox *m_callerBox;
    QList<QPushButton *> m_buttons;
    bool m_stripShown = false;
};
