// One row per table: its prototype, version, caption, flags, dates, detail
// records and event codes, turned into descriptors in registration order.
#include "chargetables.h"

#include "tabledescs.h"

#include "accountstandrecord.h"
#include "categoryrecord.h"
#include "chargeoutrecord.h"
#include "chargepackagerecord.h"
#include "chargeschema.h"
#include "chargetotalrecord.h"
#include "detailrecord.h"
#include "receiptrecord.h"
#include "receiptsummaries.h"
#include "repaymentrecord.h"
#include "standardrecord.h"
#include "stdrightrecord.h"
#include "tpdetailrecord.h"
#include "treatplanrecord.h"

namespace {

// The order of the rows is binding: NewChargeTableDescs treats the first descriptor as the
// receipt's, so a new table goes below that row. Rows that stop after the flags, such as standard
// with 50, leave the date, detail and event columns at their defaults. The three codes stand for
// added, changed and deleted; repayment has 0 in the middle, so it names no code for a change.
const TABLE_DESC_ROW kRows[] = {
    {"receipt", &MakeRecord<CReceiptRecord>, "患者收费记录", 1537, "date", 1, &MakeRecord<CDetailRecord>,
     &MakeRecord<CRepaymentRecord>, "receipt", "Client",
     {NET_CHARGE_RECEIPT_ADDED, NET_CHARGE_RECEIPT_CHANGED, NET_CHARGE_RECEIPT_DELETED}},
    {"detail", &MakeRecord<CDetailRecord>, "收费明细", 521, "inputdate", 2, nullptr, nullptr, "", "",
     {NET_CHARGE_DETAIL_ADDED, NET_CHARGE_DETAIL_CHANGED, NET_CHARGE_DETAIL_DELETED}},
    {"standard", &MakeRecord<CStandardRecord>, "收费标准", 50},
    {"category", &MakeRecord<CCategoryRecord>, "收费分类", 18},
    {"treat_plan", &MakeRecord<CTreatPlanRecord>, "治疗计划", 1, "date", 2, &MakeRecord<CTpDetailRecord>, nullptr, "tplan",
     "patient", {NET_CHARGE_PLAN_ADDED, NET_CHARGE_PLAN_CHANGED, NET_CHARGE_PLAN_DELETED}},
    {"tp_detail", &MakeRecord<CTpDetailRecord>, "治疗计划详细", 9, "", 1, nullptr, nullptr, "", "",
     {NET_CHARGE_PLAN_ITEM_ADDED, NET_CHARGE_PLAN_ITEM_CHANGED, NET_CHARGE_PLAN_ITEM_DELETED}},
    {"account_stand", &MakeRecord<CAccountStandRecord>, "收费统计设置", 10},
    {"charge_package", &MakeRecord<CChargePackageRecord>, "收费组合", 10},
    {"charge_total", &MakeRecord<CChargeTotalRecord>, "患者收费总额", 9},
    {"charge_out", &MakeRecord<CChargeOutRecord>, "出款记录", 9},
    {"repayment", &MakeRecord<CRepaymentRecord>, "还款明细", 521, "inputdate", 2, nullptr, nullptr, "", "",
     {NET_CHARGE_REPAYMENT_ADDED, 0, NET_CHARGE_REPAYMENT_DELETED}},
    {"std_right", &MakeRecord<CStdRightRecord>, "收费标准权限", 9},
};

} // namespace

// Each call builds a fresh set of descriptors, while the summaries attached to the receipt
// descriptor are only pointed to, not copied. The front() call needs at least one row.
std::vector<TABLE_DESC *> NewChargeTableDescs()
{
    // The rows carry no version; it is looked up by table name through this function, so a name
    // here must match the one ChargeSchema knows.
    std::vector<TABLE_DESC *> descs = NewTableDescs(kRows, &ChargeSchema::RegisteredVersion);
    // The receipts' summaries sum them with their lines: the transfer station keeps them set-wise.
    descs.front()->keptSummaries = &ReceiptSummaries::All();
    return descs;
}
