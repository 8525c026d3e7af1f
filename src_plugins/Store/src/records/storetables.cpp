// One row per table: its prototype, caption, flags, date and patient columns,
// detail table and event codes.
#include "storetables.h"

#include "tabledescs.h"

#include "prescriptiondetailrecord.h"
#include "prescriptionrecord.h"
#include "purchasedetailrecord.h"
#include "purchaserecord.h"
#include "requisitiondetailrecord.h"
#include "requisitionrecord.h"
#include "rescodemxrecord.h"
#include "rescoderecord.h"
#include "resinforecord.h"
#include "resuserecord.h"
#include "storeschema.h"
#include "storesheetrecord.h"
#include "storetermrecord.h"

namespace {

// Describes the stock tables to the program: a row joins a table name to the factory of its record
// class, and NewStoreTableDescs turns the rows into descriptors. Where a table has detail rows,
// the row also names their factory and the column that points back, as resid in rescode_mx does
// for resCode. Values left out at the end of a row take their defaults. The table names have to
// match those in Steps(), because the version is looked up by name.
const TABLE_DESC_ROW kRows[] = {
    {"store_term", &MakeRecord<CStoreTermRecord>, "库存分类", 18},
    {"resCode", &MakeRecord<CResCodeRecord>, "库存物品设置", 18, "", 1, &MakeRecord<CRescodeMxRecord>, nullptr, "resid"},
    {"resInfo", &MakeRecord<CResInfoRecord>, "库存操作记录", 1, "date", 1, nullptr, nullptr, "", "", {NET_STOCK_LEDGER_ADDED, 0, 0}},
    {"store_sheet", &MakeRecord<CStoreSheetRecord>, "库存操作单", 9},
    {"rescode_mx", &MakeRecord<CRescodeMxRecord>, "库存批次", 9},
    {"prescription", &MakeRecord<CPrescriptionRecord>, "处方", 1, "date", 2, &MakeRecord<CPrescriptionDetailRecord>, nullptr,
     "prescription", "patient", {NET_PRESCRIPTION_ADDED, NET_PRESCRIPTION_CHANGED, NET_PRESCRIPTION_DELETED}},
    {"prescription_detail", &MakeRecord<CPrescriptionDetailRecord>, "处方明细", 9, "", 1, nullptr, nullptr, "", "",
     {NET_PRESCRIPTION_ITEM_ADDED, NET_PRESCRIPTION_ITEM_CHANGED, NET_PRESCRIPTION_ITEM_DELETED}},
    {"requisition", &MakeRecord<CRequisitionRecord>, "申领单", 1, "date", 2, &MakeRecord<CRequisitionDetailRecord>, nullptr, "requisition"},
    {"requisition_detail", &MakeRecord<CRequisitionDetailRecord>, "申领单明细", 9},
    {"resUse", &MakeRecord<CResUseRecord>, "物品使用记录", 9},
    {"purchase", &MakeRecord<CPurchaseRecord>, "采购单", 1, "date", 2, &MakeRecord<CPurchaseDetailRecord>, nullptr, "purchase"},
    {"purchase_detail", &MakeRecord<CPurchaseDetailRecord>, "采购单明细", 9},
};

} // namespace

std::vector<TABLE_DESC *> NewStoreTableDescs()
{
    // The version is fetched through the callback and not written in the rows, so a new upgrade
    // step needs no change here.
    return NewTableDescs(kRows, &StoreSchema::RegisteredVersion);
}
