// The text a window shows when a save failed: "内容过长：<field>" when the
// server refused a value that does not fit its column, so the user shortens
// it, and the connection failure text otherwise.
//
//   ShowMessageBox(SaveFailureText(busSend, &record), windowTitle());
#pragma once

#include "bus.h"

#include <QString>

class CTableRecord;

// Asks the database module once (the answer is emptied); the field is the
// record's caption of the column when it has one, else the column's name.
QString SaveFailureText(PFN_BUS_SEND busSend, CTableRecord *record = nullptr);
