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
// The same where a window has a failure text of its own: "内容过长：<field>"
// when a value did not fit, otherwise that text.
QString SaveFailureTextOr(PFN_BUS_SEND busSend, const QString &otherwise, CTableRecord *record = nullptr);
