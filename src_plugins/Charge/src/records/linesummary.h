// The statements of a summary of receipts' lines (item lines, repayments)
// kept by triggers on the lines' table and on receipt. A line counts while
// its receipt is not voided, under its receipt's key columns (the receipt's
// paid day, paid state, branch and staff: a keying below) and its own
// grouping columns; a line without its receipt counts nowhere, so the order
// in which a copy or a deletion reaches the two tables does not matter.
// Stored routines are not used: a dump without --routines would lose them.
//
// A summary is given as: T its table, C its columns (the receipt's key, the
// line's groups, the figures, line_count), L the lines' table, G(l) the
// line's grouping columns as selected, M(s, l) a summary row s matching line
// l's groups, F(W, l, sign) the line's figures each through W (one line or a
// sum), A the ON DUPLICATE KEY UPDATE that adds the figures and the count,
// K its keying: the name of a family of macros K##_COLUMNS(r) (the key a
// receipt row gives its lines), K##_ROW(s, r) (a summary row under that key),
// K##_STATE(r) (what moves the lines when it changes), K##_JOIN (a table
// joined to each receipt, one row per key it gives) and K##_GROUP (its
// grouping column before the line's).
#pragma once

#include "keptsummary.h"

// A receipt row's day (paid), its stored date, whether it is paid and whether its lines count.
#define LS_DAY_OF(r) "LEFT(IFNULL(" r ".oper_time,''),10)"
#define LS_DATE_OF(r) "IFNULL(" r ".date,'')"
#define LS_PAID(r) "IFNULL(" r ".ispayed=1,0)"
#define LS_COUNTED(r) "IFNULL(" r ".iscancel=0,0)"

// The doctor's keying: a receipt's lines under its paid day, stored date, paid state, branch and doctor.
#define LS_DOCTOR_COLUMNS(r) LS_DAY_OF(r) "," LS_DATE_OF(r) "," LS_PAID(r) "," r ".section," r ".Server"
#define LS_DOCTOR_ROW(s, r)                                                                                    \
    s ".day=" LS_DAY_OF(r) " AND " s ".date=" LS_DATE_OF(r) " AND " s ".paid=" LS_PAID(r) " AND " s ".section=" r \
    ".section AND " s ".Server=" r ".Server"
#define LS_DOCTOR_STATE(r) "(" r ".id," LS_DOCTOR_COLUMNS(r) "," LS_COUNTED(r) ")"
#define LS_DOCTOR_JOIN ""
#define LS_DOCTOR_GROUP ""

// The other staff kinds' keying: a receipt's lines once under each of its nurse, cashier and
// assistant, by paid day, paid state and branch.
#define LS_STAFF_KIND(r) "ELT(k.n," r ".Business," r ".Receiver," r ".assist_server)"
#define LS_STAFF_COLUMNS(r) LS_DAY_OF(r) "," LS_PAID(r) "," r ".section,k.kind," LS_STAFF_KIND(r)
#define LS_STAFF_ROW(s, r)                                                                                     \
    s ".day=" LS_DAY_OF(r) " AND " s ".paid=" LS_PAID(r) " AND " s ".section=" r ".section AND (" s ".kind," s     \
    ".staff) IN (('Business'," r ".Business),('Receiver'," r ".Receiver),('assist_server'," r ".assist_server))"
#define LS_STAFF_STATE(r)                                                                                      \
    "(" r ".id," LS_DAY_OF(r) "," LS_PAID(r) "," r ".section," r ".Business," r ".Receiver," r ".assist_server," \
    LS_COUNTED(r) ")"
#define LS_STAFF_JOIN                                                                                          \
    " JOIN (SELECT 1 n,'Business' kind UNION ALL SELECT 2,'Receiver' UNION ALL SELECT 3,'assist_server') k"
#define LS_STAFF_GROUP "k.n,k.kind,"

// A figure of one line, or summed over lines.
#define LS_ONE(sign, column) sign KEPT_DECIMAL(column)
#define LS_SUM(sign, column) sign "SUM(" KEPT_DECIMAL(column) ")"

// One line (NEW or OLD of the lines' table) in or out, under its receipt's key.
#define LS_LINE_MOVE(T, C, G, F, A, l, sign, K)                                                                \
    "INSERT INTO " T "(" C ") SELECT " K##_COLUMNS("r") "," G(l) "," F(LS_ONE, l, sign) "," sign "1 FROM "       \
    "receipt r" K##_JOIN " WHERE r.id=" l ".receipt AND " LS_COUNTED("r") A
// A summary row left without lines goes, as a rebuild would not make it.
#define LS_LINE_EMPTIED(T, M, l, K)                                                                            \
    "DELETE s FROM " T " s JOIN receipt r ON r.id=" l ".receipt WHERE " K##_ROW("s", "r") " AND " M("s", l)      \
    " AND s.line_count=0"
// Every line of one receipt (NEW or OLD of receipt) in or out, under that row's key.
#define LS_RECEIPT_MOVE(T, C, L, G, F, A, r, sign, K)                                                          \
    "INSERT INTO " T "(" C ") SELECT " K##_COLUMNS(r) "," G("d") "," F(LS_SUM, "d", sign) "," sign               \
    "COUNT(*) FROM " L " d" K##_JOIN " WHERE d.receipt=" r ".id GROUP BY " K##_GROUP G("d") A
#define LS_RECEIPT_EMPTIED(T, r, K) "DELETE FROM " T " WHERE " K##_ROW(T, r) " AND line_count=0"

// The six triggers; CHANGED is the line's condition for moving on an update.
#define LS_LINE_INSERTED(T, C, L, G, F, A, K)                                                                  \
    "CREATE OR REPLACE TRIGGER " T "_line_added AFTER INSERT ON " L " FOR EACH ROW "                             \
    LS_LINE_MOVE(T, C, G, F, A, "NEW", "", K)
#define LS_LINE_DELETED(T, C, L, G, M, F, A, K)                                                                \
    "CREATE OR REPLACE TRIGGER " T "_line_deleted AFTER DELETE ON " L " FOR EACH ROW BEGIN "                     \
    LS_LINE_MOVE(T, C, G, F, A, "OLD", "-", K) "; " LS_LINE_EMPTIED(T, M, "OLD", K) "; END"
#define LS_LINE_UPDATED(T, C, L, G, M, F, A, CHANGED, K)                                                       \
    "CREATE OR REPLACE TRIGGER " T "_line_changed AFTER UPDATE ON " L " FOR EACH ROW IF " CHANGED " THEN "       \
    LS_LINE_MOVE(T, C, G, F, A, "OLD", "-", K) "; " LS_LINE_EMPTIED(T, M, "OLD", K) "; "                         \
    LS_LINE_MOVE(T, C, G, F, A, "NEW", "", K) "; END IF"
// Lines copied before their receipt (the transfer station keeps no order).
#define LS_RECEIPT_INSERTED(T, C, L, G, F, A, K)                                                               \
    "CREATE OR REPLACE TRIGGER " T "_receipt_added AFTER INSERT ON receipt FOR EACH ROW IF " LS_COUNTED("NEW")   \
    " THEN " LS_RECEIPT_MOVE(T, C, L, G, F, A, "NEW", "", K) "; END IF"
#define LS_RECEIPT_DELETED(T, C, L, G, F, A, K)                                                                \
    "CREATE OR REPLACE TRIGGER " T "_receipt_deleted AFTER DELETE ON receipt FOR EACH ROW IF " LS_COUNTED("OLD") \
    " THEN " LS_RECEIPT_MOVE(T, C, L, G, F, A, "OLD", "-", K) "; " LS_RECEIPT_EMPTIED(T, "OLD", K) "; END IF"
// Paid or unpaid, voided, moved to another day, date, branch or staff: all its lines move.
#define LS_RECEIPT_UPDATED(T, C, L, G, F, A, K)                                                                \
    "CREATE OR REPLACE TRIGGER " T "_receipt_changed AFTER UPDATE ON receipt FOR EACH ROW IF NOT "                \
    K##_STATE("OLD") "<=>" K##_STATE("NEW") " THEN IF " LS_COUNTED("OLD") " THEN "                                \
    LS_RECEIPT_MOVE(T, C, L, G, F, A, "OLD", "-", K) "; " LS_RECEIPT_EMPTIED(T, "OLD", K) "; END IF; IF "          \
    LS_COUNTED("NEW") " THEN " LS_RECEIPT_MOVE(T, C, L, G, F, A, "NEW", "", K) "; END IF; END IF"

// The rebuild's SELECT (receipts as r), ending in its WHERE.
#define LS_REBUILT(L, G, F, K)                                                                                 \
    "SELECT " K##_COLUMNS("r") "," G("d") "," F(LS_SUM, "d", "") ",COUNT(*) FROM " L " d JOIN receipt r ON "     \
    "r.id=d.receipt" K##_JOIN " WHERE " LS_COUNTED("r")
