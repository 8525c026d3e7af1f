// Payloads and log notes of stored charge changes.
#include "chargenotices.h"

#include "receiptrecord.h"

#include "formatamount.h"
#include "workername.h"

namespace ChargeNotices {

QByteArray Field(const QString &text, int size)
{
    // The cut counts UTF-8 bytes, not characters, and leaves room for at least one closing zero:
    // with size 4, "7" becomes one digit and three zeros, "12345" becomes "123" and one zero.
    QByteArray field = text.toUtf8().left(size - 1);
    field.resize(size, '\0');
    return field;
}

QByteArray ReceiptData(CReceiptRecord &receipt)
{
    // Readers rely on fixed offsets: the ids start at 0, 34 and 68, the type at 102 and the paid
    // flag at 106.
    return Field(receipt.GetId(), NET_ID_FIELD_SIZE) + Field(receipt.GetClient(), NET_ID_FIELD_SIZE)
           + Field(receipt.GetServer(), NET_ID_FIELD_SIZE) + Field(QString::number(receipt.GetType()), 4)
           + Field(QString::number(receipt.GetIspayed()), 2);
}

QString ReceiptNote(PFN_BUS_SEND busSend, const QString &patientName, CReceiptRecord &r)
{
    // All nine values go into one arg call, which replaces in a single pass, so a "%2" inside a
    // patient's name stays as text.
    return QStringLiteral("患者:%1,票据号：%2,收款员：%3\r\n操作时间：%4,应付：%5,实收：%6\r\n现金：%7,会员卡：%8,银行卡：%9")
        .arg(patientName, r.GetFid(), GetWorkerName(busSend, r.GetReceiver()), r.GetOperTime(),
             FormatAmount(r.GetFeeNeed()), FormatAmount(r.GetFeeFact()), FormatAmount(r.GetFactCash()),
             FormatAmount(r.GetFactCard()), FormatAmount(r.GetFactCreditcard()));
}

QString ReceiptNoteWithMethods(PFN_BUS_SEND busSend, const QString &patientName, CReceiptRecord &receipt,
                               const QList<PAY_METHOD> &methods)
{
    QString note = ReceiptNote(busSend, patientName, receipt);
    for (const PAY_METHOD &method : methods) {
        // An enabled method is listed even when its amount is 0; the amount comes from the receipt
        // column the method names.
        if (method.enabled)
            note += QStringLiteral(",%1：%2").arg(method.name, FormatAmount(receipt.GetValue(method.column).toDouble()));
    }
    return note;
}

} // namespace ChargeNotices
