// The controls of the order view "加工单", each under its control id (also
// its object name), and their layout.
#pragma once

#include <QDate>
#include <QMap>

class QWidget;

namespace TaskInfoForm {

using Controls = QMap<int, QWidget *>;

// Creates every control of the form on view; grids, image box and tooth
// picker come from the view itself.
void Build(QWidget *view, Controls &controls);
// Lays the controls (the grids 1194 and 1195 among them), the tooth picker and
// the image box out on view, each sized to what it shows.
void Arrange(QWidget *view, const Controls &controls, QWidget *teeth, QWidget *images);

// An unset completion or try-in date: the picker's lowest date, shown blank.
QDate UnsetDate();

} // namespace TaskInfoForm
