#include "chargeevents.h"

#include "logline.h"
#include "transactionguard.h"

void AnnounceChargeChange(PFN_BUS_SEND busSend, uint16_t code, const QByteArray &data)
{
    NET_RECORD record{code, data.constData(), static_cast<uint32_t>(data.size())};
    BusSend<PM_NET_SEND>(busSend, &record, 0);
}

bool LogChargeChange(PFN_BUS_SEND busSend, const char *action, const char *object, const QString &id,
                     const QString &note, uint16_t token, IDbRecordset *connection)
{
    return WriteLogLine(busSend, connection, action, object, id, note, token);
}

bool RunLogged(PFN_BUS_SEND busSend, IDbRecordset *rs, const QStringList &statements,
               const QList<ChargeLogLine> &lines)
{
    return CTransactionGuard::RunAll(rs, statements, [&] {
        for (const ChargeLogLine &line : lines) {
            if (!LogChargeChange(busSend, line.action, line.object, line.id, line.note, line.token, rs))
                return false;
        }
        return true;
    });
}
