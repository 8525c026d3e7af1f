// The text of a dialog control whatever its kind, as the charge windows read
// and set their controls by id: edits, combo boxes, labels and buttons.
#pragma once

#include <QMap>
#include <QRect>
#include <QString>

class QWidget;

QString ControlText(const QWidget *widget);
void SetControlText(QWidget *widget, const QString &text);

// A control named by its id and filed under that id (a layout places it).
QWidget *FileControl(QMap<int, QWidget *> &controls, QWidget *widget, int id);
// A control named by its id, placed and filed under that id.
void PlaceControl(QMap<int, QWidget *> &controls, QWidget *widget, int id, const QRect &rect);
// The charge views' look: white ground, text in RGB(29, 83, 129).
void ApplyChargeViewLook(QWidget *view);
