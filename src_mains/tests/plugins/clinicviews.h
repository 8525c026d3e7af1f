// Views of the clinic test module: what a day at the front desk looks like.
#pragma once

#include <QWidget>

class CPatientFileView : public QWidget {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CPatientFileView(QWidget *parent = nullptr);
};

class CAppointmentView : public QWidget {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CAppointmentView(QWidget *parent = nullptr);
};

class CChargeView : public QWidget {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CChargeView(QWidget *parent = nullptr);
};

// The patient list of the left bar.
QWidget *NewWorkListPage();
// A picture button: a rounded tile with one character.
QPixmap *NewTile(const QString &glyph, const QColor &colour, int size);
