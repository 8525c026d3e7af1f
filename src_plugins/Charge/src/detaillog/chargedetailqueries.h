// The statements of the charge detail log, its workbook and the debt list:
// the charged lines and debt repayments of the paid, not voided receipts of
// a range of days, each with its patient, the repaid receipt's number and
// the kind of the patient's visit that day; and the lines still owing.
#pragma once

#include "bus.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace ChargeDetailQueries {

// What the window's filters chose.
struct DetailFilter {
    QDate begin, end;
    QString staffColumn;       // fixed by the window: Server, Business, assist_server, Receiver
    bool oneStaff = false;     // false: every staff member
    QString staffId;
    QString branchCondition;   // from StatisticScope, on `a.section`
};

// One line of a receipt, or one repayment of an earlier receipt's debt.
struct DetailRow {
    bool repayment = false;
    bool refund = false;   // receipt type 3
    QString receiptId, original, section, receiver, operTime, fid;
    QString server, assistServer, business, plan, note;
    QString patientId, patientName, mobile, phone, howknow, address, birthday, number, sex;
    QString name, category, finance2;
    QString quantity;      // as stored
    double fee = 0, discountFee = 0, factPay = 0;
    QString description;   // tooth positions
    QString repay;         // the repaid receipt's id
    QString visit;         // "初", "复" or ""
    QString repayNote;     // "补交欠费原票据号：..." or ""
};

// Item rows in receipt-number order, then repayment rows; phones "******"
// unless showPhones. False when the item statement failed or broke off.
bool ReadDetailLog(IDbRecordset *rs, const DetailFilter &filter, bool showPhones, QList<DetailRow> &rows);

// Where a streamed read hands the rows: before the repayment rows, how many
// follow (the item rows' count is not known until they are read); then each
// row as it is read.
struct DetailSink {
    std::function<void(int count)> expect;
    std::function<void(const DetailRow &row)> take;
};
// The rows of ReadDetailLog in its order, handed on one by one instead of
// kept, so that a year of lines is never held twice.
bool StreamDetailLog(IDbRecordset *rs, const DetailFilter &filter, bool showPhones, const DetailSink &sink);
// The statements it runs, in order: the day's visits, the lines, the repayments.
QStringList DetailLogStatements(const DetailFilter &filter);

// A line owing more than 0.00001 on a paid, not voided, not refund receipt.
struct DebtRow {
    QString section, receiver, operTime, fid, server, business, assistServer, client, name;
    double owed = 0;   // discount_fee - fact_pay - debt
};
// In receipt-number order; staffCondition and branchCondition are whole
// conditions on `a.` columns ("1=1" for none).
bool ReadDebts(IDbRecordset *rs, const QDate &begin, const QDate &end, const QString &staffCondition,
               const QString &branchCondition, QList<DebtRow> &rows);

constexpr int kRepaidIdChunk = 1000;
constexpr int kDetailRefundType = 3;

} // namespace ChargeDetailQueries
