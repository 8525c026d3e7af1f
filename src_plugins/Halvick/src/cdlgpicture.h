// The three pictures of a visit record: shown, chosen from the image archive,
// removed. The caller takes the ids back only when the dialog was accepted.
#pragma once

#include <QDialog>
#include <QString>

class CPicViewCtrl;

class CDlgPicture : public QDialog {
    Q_OBJECT
public:
    CDlgPicture(const QString &image1, const QString &image2, const QString &image3, QWidget *parent = nullptr);

    QString m_image[3];
    CPicViewCtrl *Box(int slot) const { return m_box[slot]; }
    void Choose(int slot);
    void Remove(int slot);

private:
    void Load(int slot);

    CPicViewCtrl *m_box[3] = {};
};
