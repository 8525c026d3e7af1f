// The system parameters the charge module reads once at start-up, each as
// a number (an absent parameter reads as 0).
#pragma once

#include "bus.h"

struct ChargeParameters {
    int payment = 0;     // ChargePayment: enabled configurable payment methods
    int mustLog = 0;     // MUSTLOG: a visit registration before a new charge
    int quick = 0;       // ChargeQuick: quick charging
    int stdRight = 0;    // ChargeStdRight: per-employee rights on standards
    int printer = 0;     // ChargePrinter: second receipt print format here
    int reason = 0;      // ChargeReason: a discount needs a reason
    int refund = 0;      // ChargeRefund: refunds
    int code = 1;        // ChargeCode: receipt numbering mode ("" is 1); bit 8 stops billing prescriptions
    int compact = 0;     // ChargeCompact: strict charging

    void LoadEarly(PFN_BUS_SEND busSend);   // everything but the two below
    void LoadNumbering(PFN_BUS_SEND busSend);   // ChargeCode and ChargeCompact
};
