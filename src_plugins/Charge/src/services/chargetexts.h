// Small texts and conversions the charge windows share: numbers with a
// chosen precision, plan and receipt states, and parameter numbers.
#pragma once

#include <QString>

#include <cstdint>

class CReceiptRecord;

namespace ChargeTexts {

// A command on one receipt clicked with none focused.
constexpr char kPickReceipt[] = "请选择一条收费单！";

// mode 0: two decimals, 1: none, 2: one.
QString FormatNumber(double value, int mode);
QString GetPlanStateName(int state);
// The same name as a bus answer, for modules that show plans.
void AnswerPlanStateName(const int32_t *state, QString *name);
QString GetReceiptStateText(CReceiptRecord &receipt);
// A parameter text read as a number: its leading decimal integer, 0 without one.
int LeadingInt(const QString &text);

} // namespace ChargeTexts
