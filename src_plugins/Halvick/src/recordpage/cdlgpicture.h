// The three pictures of a visit record: shown, chosen from the image archive,
// removed. The caller takes the ids back only when the dialog was accepted.
#pragma once

#include "recordpictures.h"

#include <QDialog>
#include <QString>

class CDlgPicture : public QDialog {
    Q_OBJECT
public:
    CDlgPicture(const QString &image1, const QString &image2, const QString &image3, QWidget *parent = nullptr);

    RecordImageSlots m_slots;
};
