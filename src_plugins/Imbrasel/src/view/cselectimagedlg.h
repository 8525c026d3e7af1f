// "请选择图片": another module picks one picture. With the image view open it
// offers the view's items as they are shown (other branches' included);
// otherwise the current patient's pictures of every branch. A click picks;
// closing otherwise leaves the caller's values as they were.
#pragma once

#include "bus.h"

#include <QDialog>

class CQZNImageBox;
struct QZNIMAGE_NOTIFY;

class CSelectImageDlg : public QDialog {
    Q_OBJECT

public:
    CSelectImageDlg(PFN_BUS_SEND busSend, QString *id, PICTURE_FILES *files, const CQZNImageBox *viewBox, QWidget *parent = nullptr);

    CQZNImageBox *imageBox() const { return m_box; }

private:
    void LoadPatientPictures();
    void OnBoxNotice(const QZNIMAGE_NOTIFY &nm);

    PFN_BUS_SEND m_busSend;
    QString *m_id;
    PICTURE_FILES *m_files;
    CQZNImageBox *m_box;
};
