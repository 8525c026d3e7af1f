/*
 * Shows one fixed text for failed statements, with an empty second argument.
 */
#include "patientnotice.h"

#include "messagebox.h"

QString OperationFailedText()
{
    return QStringLiteral("此次操作不成功！请检查数据库服务器工作是否正常，以及网络连接情况是否正常！");
}

void ShowOperationFailed()
{
    ShowMessageBox(OperationFailedText(), QString());
}
