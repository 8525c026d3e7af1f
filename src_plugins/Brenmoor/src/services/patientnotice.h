// The module's one message for a failed statement.
#pragma once

#include <QString>

// "此次操作不成功！..." of the module's string table.
QString OperationFailedText();
void ShowOperationFailed();
