// Voiding a receipt: it is marked voided and a counter-receipt that repeats
// it, its lines and its repayments with every amount negated is written
// beside it, the debts its repayments settled reopen and the patient's
// running totals follow. All of it is one transaction; the log lines and
// announcements follow the commit, and then the card module is asked to
// give back what the receipt took from a member card.
#pragma once

#include "bus.h"

#include <QString>

#include <functional>

class QWidget;

class CReceiptRecord;

// What a user's void is refused for; the repair pass that finishes voids
// asks none of it.
struct VoidRules {
    bool headOffice = false;        // may void another branch's receipt
    bool paidNeedsRefund = false;   // a paid receipt is refunded, not voided
};

// The refusal's message for the receipt (its row as read), nullptr when it
// may be voided. locking: inside the void's transaction, the lines read as
// committed and held until the commit.
const char *VoidRefusal(IDbRecordset *rs, CReceiptRecord &receipt, const VoidRules &rules, bool locking);

// The card module gives back the card side of a voided or refunded receipt
// (receiptId) under the reversing receipt (reverseId), in one transaction
// that first locks the receipt's row: the void and the repair pass may ask
// at once, and the card module's check for a reversal already made then
// reads what the other committed. True when the card module handled it.
// With afterCommit the card module's follow-up (its caches, its
// announcements) is handed back for the interface thread instead of run.
bool ReverseCardSide(PFN_BUS_SEND busSend, const QString &receiptId, const QString &reverseId,
                     std::function<void()> *afterCommit = nullptr);

// True when everything was stored and the card module handled the receipt;
// *stored (when given) whether the void itself was committed. Safe on the
// repair thread with showMessages false. With rules, the refusals are
// checked again on the locked row. With waitWindow the void's statements and
// its card side run on a worker while that window stays painted, and a busy
// or unreachable database is told; the announcements follow the wait.
bool CancelReceipt(PFN_BUS_SEND busSend, const QString &receiptId, bool showMessages, const VoidRules *rules = nullptr,
                   QWidget *waitWindow = nullptr, bool *stored = nullptr);
