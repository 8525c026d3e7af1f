// CDeviceChooser: the list of picture devices to choose one from.
#pragma once

#include "capturesource.h"

#include <QDialog>

class QListWidget;

class CDeviceChooser : public QDialog {
    Q_OBJECT
public:
    CDeviceChooser(const QList<CaptureDevice> &devices, QWidget *parent = nullptr);

    // Empty when nothing is selected.
    QString ChosenName() const;
    bool Select(const QString &name);

private:
    QListWidget *m_list;
};
