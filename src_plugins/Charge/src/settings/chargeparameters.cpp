// The start-up reads of the charge parameters over PM_SETTING_GET.
#include "chargeparameters.h"

#include "chargetexts.h"

#include <QString>

namespace {

QString Text(PFN_BUS_SEND busSend, const char *name)
{
    // value starts empty and is filled through the pointer handed to the bus.
    QString value;
    BusSend<PM_SETTING_GET>(busSend, name, &value);
    return value;
}

int Number(PFN_BUS_SEND busSend, const char *name)
{
    return ChargeTexts::LeadingInt(Text(busSend, name));
}

} // namespace

// Overwrites seven fields with one bus read each; code and compact keep their earlier values until
// LoadNumbering runs.
void ChargeParameters::LoadEarly(PFN_BUS_SEND busSend)
{
    payment = Number(busSend, "ChargePayment");
    mustLog = Number(busSend, "MUSTLOG");
    quick = Number(busSend, "ChargeQuick");
    stdRight = Number(busSend, "ChargeStdRight");
    printer = Number(busSend, "ChargePrinter");
    reason = Number(busSend, "ChargeReason");
    refund = Number(busSend, "ChargeRefund");
}

void ChargeParameters::LoadNumbering(PFN_BUS_SEND busSend)
{
    const QString mode = Text(busSend, "ChargeCode");
    // Emptiness is tested before conversion, because Number() would turn an absent setting into 0
    // and lose the default mode 1.
    code = mode.isEmpty() ? 1 : ChargeTexts::LeadingInt(mode);
    compact = Number(busSend, "ChargeCompact");
}
