/*
 * Builds the data of one card operation's voucher and hands it to the print service.
 * PrintCardOperation reads the operation row, finds the card by the code in that row, and lets
 * VoucherFields turn both into element and text pairs. The print service supplies the document and
 * its file path; the pairs go under the Project node, the file is saved, and only then is the
 * print job sent.
 */
#include "cardvoucher.h"

#include "carddata.h"
#include "cardoperation.h"
#include "plancache.h"
#include "xmldomopt.h"

#include <QDateTime>
#include <QFile>

namespace CardVoucher {

namespace {

// The voucher names a points credit by what earned it; refunds and changes
// have no wording of their own on paper.
QString VoucherTypeText(int opType)
{
    switch (opType) {
    case CARD_OP_OPEN:
    case CARD_OP_RECHARGE:
    case CARD_OP_CONSUME:
    case CARD_OP_CANCEL:
    case CARD_OP_POINTS_EXCHANGE:
    case CARD_OP_VOID_REFUND:
        return CardOperation::ActionText(opType);
    case CARD_OP_ADD_POINTS:
        return QStringLiteral("消费积分");
    default:
        return QStringLiteral("其他");
    }
}

QString VoucherMoney(double value)
{
    return QString::number(value, 'f', 2);
}

QString VoucherTime(const QString &stored)
{
    // Only the first 19 characters are parsed, so "2024-03-05 14:07:09.000" prints as
    // "2024-03-05,14:07". A text that is no valid time prints unchanged rather than blank.
    const QDateTime at = QDateTime::fromString(stored.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd,HH:mm")) : stored;
}

QString VoucherPatientName(PFN_BUS_SEND busSend, const QString &patientId)
{
    QString name;
    const QByteArray id = patientId.toUtf8();
    BusSend<PM_PATIENT_GET_NAME>(busSend, id.constData(), &name);
    return name;
}

struct VoucherField {
    const char *element;
    QString value;
};

std::vector<VoucherField> VoucherFields(PFN_BUS_SEND busSend, CPlanCache &cache, CTessimoroperRecord &operation,
                                        CTessimorbaseRecord &card)
{
    std::vector<VoucherField> fields{
        {"code", operation.GetCode()},
        {"opertime", VoucherTime(operation.GetOperDate())},
        {"opertype", VoucherTypeText(operation.GetOperType())},
        {"operfee", VoucherMoney(operation.GetOperFee())},
        {"operbonus", VoucherMoney(operation.GetOperBonus())},
        {"points", QString::number(operation.GetPoints())},
    };
    if (operation.GetOperType() == CARD_OP_CONSUME) {
        fields.push_back({"patient", VoucherPatientName(busSend, operation.GetPatientId())});
        fields.push_back({"consumefee", VoucherMoney(operation.GetConsumeFee())});
        // The part of the consumption not taken from the card balance: a consume fee of 100 with
        // an operation fee of 80 gives "20.00".
        fields.push_back({"takeoff", VoucherMoney(operation.GetConsumeFee() - operation.GetOperFee())});
    }
    fields.push_back({"name", card.GetName()});
    if (PlanEntry plan = cache.FindPlan(card.GetMembercat()))
        fields.push_back({"membercat", plan->GetCatName()});
    // These balances come from the card as looked up at printing, not from the operation row, so a
    // voucher printed after later movements shows the later figures.
    fields.push_back({"curcurrency", VoucherMoney(card.GetCurcurrency())});
    fields.push_back({"curbonus", VoucherMoney(card.GetBonus())});
    fields.push_back({"npoints", QString::number(card.GetNpoints())});
    return fields;
}

} // namespace

void PrintCardOperation(PFN_BUS_SEND busSend, CPlanCache &cache, const QString &operationId)
{
    OperationRow operation = CardData::OperationById(busSend, operationId);
    if (!operation)
        return;
    CardRow card = CardData::ByCode(busSend, operation->GetCode());
    if (!card)
        return;
    const std::vector<VoucherField> fields = VoucherFields(busSend, cache, *operation, *card);
    CXmlDomOpt doc;
    QString path;
    BusSend<PM_PRINT_NEW_DATA_FILE>(busSend, &doc, &path);
    // Up to here there is no file to tidy up; once a path exists, each early exit below removes
    // the file again.
    if (path.isEmpty())
        return;
    const XmlNode project = doc.FindChild(doc.GetRoot(), QStringLiteral("Project"));
    if (project.isNull()) {
        QFile::remove(path);
        return;
    }
    for (const VoucherField &field : fields)
        doc.SetTextKeepBlanks(doc.AddChild(project, QString::fromUtf8(field.element)), field.value);
    if (!doc.SaveFile()) {
        QFile::remove(path);
        return;
    }
    PRINT_JOB job{path, QString::fromUtf8(kPrintKind)};
    BusSend<PM_PRINT_DOCUMENT>(busSend, &job, 0);
}

} // namespace CardVoucher
