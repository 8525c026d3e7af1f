// A cashier's cash hand-over.
// Row class of table charge_out: one typed getter and setter per column.
#pragma once

#include "tablerecord.h"

// Each accessor passes its column name as a literal to the base class, so a renamed column must
// change in the getter, the setter and GetFieldList together; the compiler won't notice a
// mismatch.
class CChargeOutRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("charge_out"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    // The new record shares this one's recordset pointer and comes from plain new; nothing in this
    // class deletes it.
    CTableRecord *CreateNew() override { return new CChargeOutRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    // Both times are handled as text: predate is captioned as the previous hand-over, date as this
    // one.
    QString GetPredate() { return GetText("predate"); }
    QString GetDate() { return GetText("date"); }
    // Remain1 is what was left after the previous hand-over, Remain2 what is left after this one.
    double GetFeeRemain1() { return GetDouble("fee_remain1"); }
    // Captioned as the period's cash income only; card, bank, gift and other takings have columns
    // of their own.
    double GetFeeTotal() { return GetDouble("fee_total"); }
    double GetFeeCard() { return GetDouble("fee_card"); }
    double GetFeeYbcard() { return GetDouble("fee_ybcard"); }
    double GetFeeOut() { return GetDouble("fee_out"); }
    double GetFeeRemain2() { return GetDouble("fee_remain2"); }
    QString GetOper() { return GetText("oper"); }
    // Here client is captioned as the cashier, not a patient, while oper is whoever carried out
    // the hand-over.
    QString GetClient() { return GetText("client"); }
    double GetFeeBank() { return GetDouble("fee_bank"); }
    double GetFeeGift() { return GetDouble("fee_gift"); }
    double GetFeeOther1() { return GetDouble("fee_other1"); }
    double GetFeeOther2() { return GetDouble("fee_other2"); }
    double GetFeeOther3() { return GetDouble("fee_other3"); }
    double GetFeeOther4() { return GetDouble("fee_other4"); }
    double GetFeeOther5() { return GetDouble("fee_other5"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetPredate(const QString &value) { SetText("predate", value); }
    void SetDate(const QString &value) { SetText("date", value); }
    // The setters store single figures and derive nothing: changing the total or the amount out
    // leaves fee_remain2 as it was, so the caller has to keep the amounts consistent.
    void SetFeeRemain1(double value) { SetDouble("fee_remain1", value); }
    void SetFeeTotal(double value) { SetDouble("fee_total", value); }
    void SetFeeCard(double value) { SetDouble("fee_card", value); }
    void SetFeeYbcard(double value) { SetDouble("fee_ybcard", value); }
    void SetFeeOut(double value) { SetDouble("fee_out", value); }
    void SetFeeRemain2(double value) { SetDouble("fee_remain2", value); }
    void SetOper(const QString &value) { SetText("oper", value); }
    void SetClient(const QString &value) { SetText("client", value); }
    void SetFeeBank(double value) { SetDouble("fee_bank", value); }
    void SetFeeGift(double value) { SetDouble("fee_gift", value); }
    void SetFeeOther1(double value) { SetDouble("fee_other1", value); }
    void SetFeeOther2(double value) { SetDouble("fee_other2", value); }
    void SetFeeOther3(double value) { SetDouble("fee_other3", value); }
    void SetFeeOther4(double value) { SetDouble("fee_other4", value); }
    void SetFeeOther5(double value) { SetDouble("fee_other5", value); }
};
