// The controls of the order view "加工单", each under its control id (also
// its object name), placed as the form was drawn.
#pragma once

#include <QDate>
#include <QMap>

class QWidget;

namespace TaskInfoForm {

using Controls = QMap<int, QWidget *>;

// Creates every control of the form on view; grids, image box and tooth
// picker come from the view itself.
void Build(QWidget *view, Controls &controls);

// An unset completion or try-in date: the picker's lowest date, shown blank.
QDate UnsetDate();

// The form's design size: the layout never shrinks below it.
constexpr int kDesignWidth = 980;
constexpr int kDesignHeight = 640;

} // namespace TaskInfoForm
