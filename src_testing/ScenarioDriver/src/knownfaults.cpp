// Steps that fail for now because of a known fault of the system, with the
// fault. The scenario goes on past them; once the fault is fixed the step
// passes and the scenario fails until its line here is removed.
#include "scenariostep.h"

#include <QHash>

QString KnownFault(const QString &stepName)
{
    // step name -> the fault, while one is open
    static const QHash<QString, QString> faults = {
        {QStringLiteral("approve the refund in 退费管理 as the administrator of a new install"),
         QStringLiteral("the refund rights are registered only at a start with ChargeRefund already set, so after "
                        "启用退费管理 and the login it asks for, 退费管理 tells the administrator \"对不起，您无此权限!\"")},
        {QStringLiteral("measure a line on 王小明's pasted picture in pixels with 测量 and leave it unsaved"),
         QStringLiteral("a JPEG the program encodes itself carries the default 96 dpi, read back as 3779 dots a metre "
                        "against a new image's 3780, so 测量 takes it for the file's resolution: 100 px read 26.5 mm")},
    };
    return faults.value(stepName);
}
