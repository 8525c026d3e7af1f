// A receipt: one charge with its totals and the split over the payment methods.
// Row class of table receipt: one typed getter and setter per column.
// Summarised by triggers in the writer's own transaction (day_receipts, and the
// line summaries day_items, day_staff_items, day_repaid and day_staff_repaid,
// which move a receipt's lines with it): any writer of this table (a new save,
// the transfer station, a repair) writes it with plain INSERT, UPDATE or
// DELETE, never with the triggers off or TRUNCATE, and a column the summaries
// add up or group by changes only together with dayreceipts.cpp and
// linesummary.cpp.
#pragma once

#include "tablerecord.h"

#include <QStringList>

// Holds no data of its own: each accessor hands a column name to the text, number or integer
// accessor it inherits. The comments below say which columns decide where the line summaries put a
// receipt's lines.
class CReceiptRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    // The summaries' triggers and rebuild write this table name out themselves, so it cannot be
    // changed here alone.
    QString GetTableName() override { return QStringLiteral("receipt"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    // The new record uses the same recordset as this one. It comes from a plain new, and this
    // record keeps no pointer to it.
    CTableRecord *CreateNew() override { return new CReceiptRecord(m_pRecordset); }
    // The columns naming a worker: a worker's replacement moves them, a save
    // writing one holds that worker's row.
    static const QStringList &WorkerColumns();

    // Lines point at this id through their receipt column, not at the receipt number in fid.
    QString GetId() { return GetText("id"); }
    QString GetFid() { return GetText("fid"); }
    QString GetClient() { return GetText("Client"); }
    // Part of the key in the summaries by doctor; those by staff do not look at it.
    QString GetServer() { return GetText("Server"); }
    QString GetAssistServer() { return GetText("assist_server"); }
    // In the summaries by staff each line is counted once under Business, once under Receiver and
    // once under assist_server. With 7, 9 and 4 in them, one line gives three rows, so adding up
    // across the kinds counts it three times.
    QString GetBusiness() { return GetText("Business"); }
    // The stored charging date, a key only in the summaries by doctor, where NULL becomes an empty
    // text. The summaries' day comes from oper_time instead.
    QString GetDate() { return GetText("date"); }
    double GetFeeTotal() { return GetDouble("fee_total"); }
    double GetFeeNeed() { return GetDouble("fee_need"); }
    double GetFeeFact() { return GetDouble("fee_fact"); }
    QString GetNote() { return GetText("note"); }
    double GetDividend() { return GetDouble("dividend"); }
    QString GetReceiver() { return GetText("Receiver"); }
    // The line summaries take only 1 as paid; 0, NULL or another number goes under unpaid.
    int GetIspayed() { return GetInt("ispayed"); }
    // Lines count only while this is 0; NULL keeps them out just as 1 does.
    int GetIscancel() { return GetInt("iscancel"); }
    double GetPayBefore() { return GetDouble("payBefore"); }
    double GetFactCash() { return GetDouble("fact_cash"); }
    // By its caption the member card's total spending, while fact_bonus is the spending of the
    // card's bonus money.
    double GetFactCard() { return GetDouble("fact_card"); }
    double GetFactBonus() { return GetDouble("fact_bonus"); }
    double GetFactYbcard() { return GetDouble("fact_ybcard"); }
    double GetFactCreditcard() { return GetDouble("fact_creditcard"); }
    double GetOther1() { return GetDouble("other1"); }
    double GetOther2() { return GetDouble("other2"); }
    double GetOther3() { return GetDouble("other3"); }
    double GetOther4() { return GetDouble("other4"); }
    double GetOther5() { return GetDouble("other5"); }
    // The first ten characters are the summaries' day and the first seven the rebuild's month:
    // '2024-03-05 14:20:00' gives 2024-03-05 and 2024-03.
    QString GetOperTime() { return GetText("oper_time"); }
    double GetFactGift() { return GetDouble("fact_gift"); }
    int GetScore() { return GetInt("score"); }
    double GetDiffBalance() { return GetDouble("diff_balance"); }
    QString GetPlan() { return GetText("plan"); }
    int GetType() { return GetInt("type"); }
    // Captioned as the original number of a voided receipt; original2 holds the one of an upgraded
    // charge.
    QString GetOriginal() { return GetText("original"); }
    int GetBCheck() { return GetInt("bCheck"); }
    QString GetBanknote() { return GetText("banknote"); }
    QString GetYbcardnote() { return GetText("ybcardnote"); }
    QString GetGiftnote() { return GetText("giftnote"); }
    QString GetOther1note() { return GetText("other1note"); }
    QString GetOther2note() { return GetText("other2note"); }
    QString GetOther3note() { return GetText("other3note"); }
    QString GetOther4note() { return GetText("other4note"); }
    QString GetOther5note() { return GetText("other5note"); }
    int GetPrintnumber() { return GetInt("printnumber"); }
    QString GetOriginal2() { return GetText("original2"); }
    QString GetSection() { return GetText("section"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetFid(const QString &value) { SetText("fid", value); }
    void SetClient(const QString &value) { SetText("Client", value); }
    void SetServer(const QString &value) { SetText("Server", value); }
    void SetAssistServer(const QString &value) { SetText("assist_server", value); }
    void SetBusiness(const QString &value) { SetText("Business", value); }
    void SetDate(const QString &value) { SetText("date", value); }
    void SetFeeTotal(double value) { SetDouble("fee_total", value); }
    void SetFeeNeed(double value) { SetDouble("fee_need", value); }
    void SetFeeFact(double value) { SetDouble("fee_fact", value); }
    void SetNote(const QString &value) { SetText("note", value); }
    void SetDividend(double value) { SetDouble("dividend", value); }
    void SetReceiver(const QString &value) { SetText("Receiver", value); }
    void SetIspayed(int value) { SetInt("ispayed", value); }
    // Once an update stores it, going from 0 to 1 takes the receipt's lines out of the line
    // summaries, and going back to 0 adds them again.
    void SetIscancel(int value) { SetInt("iscancel", value); }
    void SetPayBefore(double value) { SetDouble("payBefore", value); }
    void SetFactCash(double value) { SetDouble("fact_cash", value); }
    void SetFactCard(double value) { SetDouble("fact_card", value); }
    void SetFactBonus(double value) { SetDouble("fact_bonus", value); }
    void SetFactYbcard(double value) { SetDouble("fact_ybcard", value); }
    void SetFactCreditcard(double value) { SetDouble("fact_creditcard", value); }
    void SetOther1(double value) { SetDouble("other1", value); }
    void SetOther2(double value) { SetDouble("other2", value); }
    void SetOther3(double value) { SetDouble("other3", value); }
    void SetOther4(double value) { SetDouble("other4", value); }
    void SetOther5(double value) { SetDouble("other5", value); }
    // A new time on the same day moves no lines, since the triggers compare only the day; a new
    // day moves them all.
    void SetOperTime(const QString &value) { SetText("oper_time", value); }
    void SetFactGift(double value) { SetDouble("fact_gift", value); }
    void SetScore(int value) { SetInt("score", value); }
    void SetDiffBalance(double value) { SetDouble("diff_balance", value); }
    void SetPlan(const QString &value) { SetText("plan", value); }
    void SetType(int value) { SetInt("type", value); }
    void SetOriginal(const QString &value) { SetText("original", value); }
    void SetBCheck(int value) { SetInt("bCheck", value); }
    void SetBanknote(const QString &value) { SetText("banknote", value); }
    void SetYbcardnote(const QString &value) { SetText("ybcardnote", value); }
    void SetGiftnote(const QString &value) { SetText("giftnote", value); }
    void SetOther1note(const QString &value) { SetText("other1note", value); }
    void SetOther2note(const QString &value) { SetText("other2note", value); }
    void SetOther3note(const QString &value) { SetText("other3note", value); }
    void SetOther4note(const QString &value) { SetText("other4note", value); }
    void SetOther5note(const QString &value) { SetText("other5note", value); }
    void SetPrintnumber(int value) { SetInt("printnumber", value); }
    void SetOriginal2(const QString &value) { SetText("original2", value); }
    // The branch is in the key of both kinds of line summary, so a change moves the receipt's
    // lines in each.
    void SetSection(const QString &value) { SetText("section", value); }
};
