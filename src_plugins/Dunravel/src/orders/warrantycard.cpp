// See warrantycard.h.
#include "warrantycard.h"

#include "labcatalogue.h"
#include "labprint.h"
#include "taskrecord.h"

#include "workername.h"
#include "xmldomopt.h"

namespace {

// Turns a lab order into a list of keys and texts and writes that list into a print data file.
// Fields gathers the values from the order, the lab catalogue and, over the bus, the names and
// phones of the doctor and the salesman. Print does not look at the order again: it adds one
// element for each entry, in list order, so the data file holds just what the list holds.
struct WarrantyPhones {
    QString phone;
    QString mobile;
};

WarrantyPhones WarrantyPhonesOf(PFN_BUS_SEND busSend, const QString &workerId)
{
    // Both texts stay empty when the order names no worker, and the bus is not asked. The first
    // entry is the phone, the second the mobile.
    QString phones[2];
    if (!workerId.isEmpty()) {
        const QByteArray id = workerId.toUtf8();
        BusSend<PM_STAFF_GET_PHONES>(busSend, id.constData(), phones);
    }
    return {phones[0], phones[1]};
}

} // namespace

namespace WarrantyCard {

QList<Field> Fields(PFN_BUS_SEND busSend, CTaskRecord &order, const QString &period)
{
    const QString doctor = order.GetDoctor();
    const QString salesman = order.GetValue(QStringLiteral("salesman"));
    const WarrantyPhones doctorPhones = WarrantyPhonesOf(busSend, doctor);
    const WarrantyPhones salesmanPhones = WarrantyPhonesOf(busSend, salesman);
    // Field keeps only a pointer to its key, so keys must be string literals or live as long.
    // Teeth "*11*12" become " 11 12", and a quantity of 2.6 is printed as "3".
    return {
        {"Name", order.GetPatName()},
        {"JgsId", order.GetValue(QStringLiteral("jgsid"))},
        {"Doctor", GetWorkerName(busSend, doctor)},
        {"Doctor_Phone", doctorPhones.phone},
        {"Doctor_Mobile", doctorPhones.mobile},
        {"Salesman", GetWorkerName(busSend, salesman)},
        {"Salesman_Phone", salesmanPhones.phone},
        {"Salesman_Mobile", salesmanPhones.mobile},
        {"Hospital", LabCatalogue::GetLabName(order.GetValue(QStringLiteral("hospital")))},
        {"Plant", LabCatalogue::GetLabName(order.GetPlant())},
        {"Category", LabCatalogue::GetTaskTermName(order.GetCategory(), 0)},
        {"Sort", LabCatalogue::GetTaskTermName(order.GetType(), 1)},
        {"Pos", order.GetPos().replace(QLatin1Char('*'), QLatin1Char(' '))},
        {"Color", order.GetValue(QStringLiteral("color"))},
        {"Period", period},
        {"Quantity", QString::asprintf("%.0f", order.GetQuantity())},
        {"Urgency", order.GetValue(QStringLiteral("urgency"))},
        {"Attachment", order.GetValue(QStringLiteral("attachment"))},
        {"Date_send", order.GetValue(QStringLiteral("date_send"))},
        {"Note", order.GetValue(QStringLiteral("note"))},
    };
}

bool Print(PFN_BUS_SEND busSend, const QList<Field> &fields)
{
    // The list is captured by reference and has to outlive the callback. An empty value still gets
    // its element.
    return LabPrint::PrintDataFile(busSend, kPrintKind, 1, [&fields](CXmlDomOpt &doc, const XmlNode &project) {
        for (const Field &field : fields)
            doc.SetTextKeepBlanks(doc.AddChild(project, QString::fromLatin1(field.key)), field.value);
    });
}

} // namespace WarrantyCard
