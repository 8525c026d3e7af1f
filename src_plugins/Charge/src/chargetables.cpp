// One row per table: its prototype, version, caption, flags, dates, detail
// records and event codes, turned into descriptors in registration order.
#include "chargetables.h"

#include "accountstandrecord.h"
#include "categoryrecord.h"
#include "chargeoutrecord.h"
#include "chargepackagerecord.h"
#include "chargeschema.h"
#include "chargetotalrecord.h"
#include "detailrecord.h"
#include "receiptrecord.h"
#include "repaymentrecord.h"
#include "standardrecord.h"
#include "stdrightrecord.h"
#include "tpdetailrecord.h"
#include "treatplanrecord.h"

namespace {

using MakeRecord = CTableRecord *(*)();

// Gives each record class a plain function with one common signature, so a row of kRows can name a
// class without creating a record. Each call returns a new object that the receiver must look
// after.
template <typename Record>
CTableRecord *Make()
{
    return new Record;
}

// Fields left out keep the descriptor's defaults.
struct DescRow {
    const char *table;
    MakeRecord record;
    const char *caption;
    int flags;
    // Stays empty for tables whose row names no date column; dateFormat then keeps its default of
    // 1.
    const char *dateColumn = "";
    int dateFormat = 1;   // 2: "%Y-%m-%d" texts
    // The record classes of up to two dependent tables; receipt is the one row that uses both, for
    // its details and its repayments.
    MakeRecord detail = nullptr;
    MakeRecord detail2 = nullptr;
    const char *link = "";
    const char *patient = "";
    // A zero means the row gives no code for that event, as for a changed repayment.
    uint16_t codes[3] = {0, 0, 0};   // add, change, delete
};

// The values are matched to DescRow by position, so only fields at the end can be left out. The
// detail row, for instance, spells out two nullptr and two empty texts just to reach its event
// codes. The order here is also the order of the descriptors handed out.
const DescRow kRows[] = {
    {"receipt", &Make<CReceiptRecord>, "患者收费记录", 1537, "date", 1, &Make<CDetailRecord>,
     &Make<CRepaymentRecord>, "receipt", "Client",
     {NET_CHARGE_RECEIPT_ADDED, NET_CHARGE_RECEIPT_CHANGED, NET_CHARGE_RECEIPT_DELETED}},
    {"detail", &Make<CDetailRecord>, "收费明细", 521, "inputdate", 2, nullptr, nullptr, "", "",
     {NET_CHARGE_DETAIL_ADDED, NET_CHARGE_DETAIL_CHANGED, NET_CHARGE_DETAIL_DELETED}},
    {"standard", &Make<CStandardRecord>, "收费标准", 50},
    {"category", &Make<CCategoryRecord>, "收费分类", 18},
    {"treat_plan", &Make<CTreatPlanRecord>, "治疗计划", 1, "date", 2, &Make<CTpDetailRecord>, nullptr, "tplan",
     "patient", {NET_CHARGE_PLAN_ADDED, NET_CHARGE_PLAN_CHANGED, NET_CHARGE_PLAN_DELETED}},
    {"tp_detail", &Make<CTpDetailRecord>, "治疗计划详细", 9, "", 1, nullptr, nullptr, "", "",
     {NET_CHARGE_PLAN_ITEM_ADDED, NET_CHARGE_PLAN_ITEM_CHANGED, NET_CHARGE_PLAN_ITEM_DELETED}},
    {"account_stand", &Make<CAccountStandRecord>, "收费统计设置", 10},
    {"charge_package", &Make<CChargePackageRecord>, "收费组合", 10},
    {"charge_total", &Make<CChargeTotalRecord>, "患者收费总额", 9},
    {"charge_out", &Make<CChargeOutRecord>, "出款记录", 9},
    {"repayment", &Make<CRepaymentRecord>, "还款明细", 521, "inputdate", 2, nullptr, nullptr, "", "",
     {NET_CHARGE_REPAYMENT_ADDED, 0, NET_CHARGE_REPAYMENT_DELETED}},
    {"std_right", &Make<CStdRightRecord>, "收费标准权限", 9},
};

TABLE_DESC *NewDesc(const DescRow &row)
{
    auto *desc = new TABLE_DESC;
    desc->record = row.record();
    // The version is not in the row but looked up by table name, so a new row needs its table
    // known to ChargeSchema as well.
    desc->version = ChargeSchema::RegisteredVersion(row.table);
    desc->caption = row.caption;
    desc->flags = row.flags;
    desc->dateColumn = row.dateColumn;
    desc->dateFormat = row.dateFormat;
    // Detail records are created anew for this descriptor: receipt gets its own CDetailRecord,
    // separate from the one made for the detail row.
    desc->detailRecord = row.detail ? row.detail() : nullptr;
    desc->detailRecord2 = row.detail2 ? row.detail2() : nullptr;
    desc->detailLink = row.link;
    desc->patientColumn = row.patient;
    desc->addCode = row.codes[0];
    desc->changeCode = row.codes[1];
    desc->deleteCode = row.codes[2];
    return desc;
}

} // namespace

// Returns twelve descriptors, one per row, newly allocated on each call. They are raw pointers and
// nothing here frees them or their records.
std::vector<TABLE_DESC *> NewChargeTableDescs()
{
    std::vector<TABLE_DESC *> descs;
    for (const DescRow &row : kRows)
        descs.push_back(NewDesc(row));
    return descs;
}
