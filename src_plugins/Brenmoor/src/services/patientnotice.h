// The module's one message for a failed statement.
#pragma once

#include <QString>

class CTableRecord;

// "此次操作不成功！..." of the module's string table.
QString OperationFailedText();
void ShowOperationFailed();

// After a failed save: "内容过长：<field>" when the server refused a value
// that does not fit (named by the record's caption), else the window's own
// failure text, the module's one by default.
QString SaveFailedText(CTableRecord *record, const QString &otherwise = OperationFailedText());
void ShowSaveFailed(CTableRecord *record, const QString &otherwise = OperationFailedText());
