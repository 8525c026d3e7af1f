#include "patientnotice.h"

#include "bus.h"
#include "messagebox.h"
#include "patientbus.h"

#include <QByteArray>

#include <cstring>

void SendPatientEvent(uint16_t code, const QStringList &fields)
{
    if (fields.isEmpty())
        return;
    const qsizetype leading = fields.size() - 1;
    QByteArray data(leading * NET_ID_FIELD_SIZE, '\0');
    for (qsizetype i = 0; i < leading; ++i) {
        // A slot keeps its last byte for the terminating zero.
        const QByteArray text = fields[i].toUtf8().left(NET_ID_FIELD_SIZE - 1);
        memcpy(data.data() + i * NET_ID_FIELD_SIZE, text.constData(), size_t(text.size()));
    }
    data += fields.last().toUtf8();
    const auto length = static_cast<uint32_t>(data.size());
    data += '\0';
    NET_RECORD record{code, data.constData(), length};
    BusSend(PM_NET_SEND, reinterpret_cast<intptr_t>(&record), 0);
}

QString OperationFailedText()
{
    return QStringLiteral("此次操作不成功！请检查数据库服务器工作是否正常，以及网络连接情况是否正常！");
}

void ShowOperationFailed()
{
    ShowMessageBox(OperationFailedText(), QString());
}
