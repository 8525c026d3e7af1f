// What the lab-fee settlement "加工费结算" reads and writes of table task:
// the orders of a range and filter, their amount as the list shows it, the
// settlement of selected orders in one transaction, and the fee and note
// changed in place.
#pragma once

#include "bus.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

struct SettlementFilter {
    bool byFinishDate = false;
    QDate begin;
    QDate end;
    QString labId;         // empty: every lab
    QString salesmanId;    // empty: every salesman; ignored at the head office
    bool headOffice = false;
    QString clinicId;      // head office: empty for every clinic
    QString doctorId;      // elsewhere: empty for every doctor
    int state = -1;        // -1: every state
    QString productId;     // wins over the order type
    QString orderTypeId;
    QString scope;         // the staff scope's condition on doctor, empty for none
};

struct SettlementOrder {
    QString id;
    QString jgsid;   // as shown: the automatic form of the serial when the order has no number
    QString hospital;
    QString doctor;
    QString patient;
    QString patName;
    QString pos;
    QString type;
    double quantity = 0;
    QString otherItems;
    double cost = 0;
    QString note;
    QString plant;
    QString salesman;
    int clearState = 0;
    QString clearTime;
    QString clearMan;
    QString clearNote;
    // What the amount shown and the state rest on, as stored when read.
    QString basis;
};

// One order to settle and the fee the list shows for it; without a fee
// (the amount hidden) the stored fee stays. basis: the order's as listed.
struct SettlementItem {
    QString orderId;
    bool hasFee = false;
    double fee = 0;
    QString basis;
};

namespace SettlementStore {

QString Condition(const SettlementFilter &filter);
// False without a connection.
bool Query(PFN_BUS_SEND busSend, const SettlementFilter &filter, QList<SettlementOrder> &orders);

// The amount the list shows: the stored fee from 0.01 on, read as the
// single-precision number it was stored as; below that the catalogue's fee
// of the product and the further restorations.
double Amount(const SettlementOrder &order);

enum class SettleResult { Done, ChangedElsewhere, Failed };
// All selected orders in one transaction, each re-read under lock: one
// stored as settled is skipped unless mayChangeSettled. State 0 leaves the
// fee alone. An order whose fee basis or state is no longer what the list
// showed, or that is gone, settles nothing (ChangedElsewhere). settled: the
// ids written; nothing written unless Done.
SettleResult Settle(PFN_BUS_SEND busSend, const QList<SettlementItem> &items, int state, const QString &settler,
                    const QString &time, bool mayChangeSettled, QStringList &settled);

enum class FeeWrite { Written, Settled, ChangedElsewhere, Failed };
// The fee of one order, re-read under lock; Settled when the order is
// settled and mayChangeSettled is not given, ChangedElsewhere when its
// basis is not the one listed. basis: the listed one, then the stored one.
FeeWrite WriteFee(PFN_BUS_SEND busSend, const QString &orderId, double fee, bool mayChangeSettled, QString &basis);
// The settlement note of one order, under the fee's lock and settled rule;
// ChangedElsewhere when the order is gone or its note is no longer the one
// listed. listed: the note as listed, then as stored.
FeeWrite WriteNote(PFN_BUS_SEND busSend, const QString &orderId, const QString &note, bool mayChangeSettled, QString &listed);

} // namespace SettlementStore
