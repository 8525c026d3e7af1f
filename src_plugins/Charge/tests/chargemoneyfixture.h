// One branch's March of receipts whose sums are worked out by hand: a paid
// receipt, a discount paid by bank card, a debt repaid later, a void with its
// counter-receipt, an approved refund, a pending refund request, a priced-only
// receipt and a payment split between member card and bank card. Every
// statistics window must find the same money in it, at the branch's own
// database (section '') and at the head office (section = the branch id).
//
// Doctor D1: 补牙 100 paid cash (R1, 03-02); 冠 500 discounted to 400, bank
// card 工行 (R2, 03-03); 补牙 80 voided (V1, V1C, 03-05); 补牙 150 by member
// card (R5, 03-07) refunded and approved (F5, 03-08); 补牙 100 cash (R6, 03-09)
// with a refund request still pending (Q6, 03-09).
// Doctor D2: 洁牙 200, 150 paid cash, 50 owed (R3, 03-04), the 50 repaid in
// cash (R4, 03-06); 冠 300 priced only (P1, 03-10); 洁牙 120, member card 70
// and bank card 建行 50 (R7, 03-11).
// Cashier C1 took every receipt. Categories: 补牙 and 洁牙 in T (治疗类),
// 冠 in P (修复类).
#pragma once

#include <QString>

class CTestDatabase;

namespace ChargeMoney {

// Receipts, lines and the repayment, their ids prefixed; false when a row
// could not be stored.
bool AddReceipts(CTestDatabase &db, const QString &section, const QString &prefix);

} // namespace ChargeMoney
