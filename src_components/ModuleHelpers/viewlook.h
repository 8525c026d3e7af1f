// What every module view reads and shows alike: the white page with dark
// blue text, and whether other branches' rows are shown.
#pragma once

#include "bus.h"

#include <QString>

class QWidget;

namespace ViewLook {

// White background, dark blue text (and button text when asked).
void PaintPage(QWidget *view, bool buttonText = false);

struct Scope {
    bool headOffice = false;
    bool chainMode = false;
    bool showOuter = false;   // always at the head office, else the view's stored choice
};

Scope ReadScope(PFN_BUS_SEND busSend, bool storedShowOuter);

} // namespace ViewLook
