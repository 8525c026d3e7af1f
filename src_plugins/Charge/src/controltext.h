// The text of a dialog control whatever its kind, as the charge windows read
// and set their controls by id: edits, combo boxes, labels and buttons.
#pragma once

#include <QString>

class QWidget;

QString ControlText(const QWidget *widget);
void SetControlText(QWidget *widget, const QString &text);
