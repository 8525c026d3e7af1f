// Voiding a receipt: it is marked voided and a counter-receipt that repeats
// it, its lines and its repayments with every amount negated is written
// beside it, the debts its repayments settled reopen and the patient's
// running totals follow. All of it is one transaction; the log lines and
// announcements follow the commit, and then the card module is asked to
// give back what the receipt took from a member card.
#pragma once

#include "bus.h"

#include <QString>

// True when everything was stored and the card module handled the receipt.
// Safe on the repair thread with showMessages false.
bool CancelReceipt(PFN_BUS_SEND busSend, const QString &receiptId, bool showMessages);
