/*
 * Defines the columns once for the window and turns a row into texts in that same order. kColumns
 * gives caption, width and colour group, and RowTexts returns one text for each entry. The index
 * constants in the header point into both, so all three must be changed together. The order leaves
 * out the branch column; callers shift the indexes themselves.
 */
#include "chargedetailcolumns.h"

#include "categoryrecord.h"
#include "chargecache.h"
#include "chargeloglookup.h"

#include "formatamount.h"

namespace ChargeDetailColumns {

// IsIdColumn goes by the end of the caption, so renaming a column can hide or show it in the
// window.
const Column kColumns[35] = {
    {"No.", 45, A},        {"收款员", 60, A},     {"收费日期", 85, A},   {"收费票据id", 90, A},  {"收费票据号", 90, A},
    {"医生id", 60, B},     {"医生", 60, B},       {"助理医生id", 60, B}, {"助理医生", 60, B},    {"护士id", 60, B},
    {"护士", 60, B},       {"患者id", 60, C},     {"患者", 60, C},       {"手机", 100, C},       {"电话", 100, C},
    {"来源渠道", 100, C},  {"地址", 100, C},      {"生日", 100, C},      {"病历号", 70, C},      {"性别", 50, C},
    {"收费项目", 100, D},  {"收费分类", 70, D},   {"财务分类", 70, D},   {"初复诊", 60, A},      {"数量", 50, A},
    {"应收金额", 70, A},   {"折后金额", 70, A},   {"欠费金额", 70, A},   {"实收金额", 70, A},    {"治疗牙位", 105, A},
    {"折扣原因", 80, A},   {"收费备注", 150, A},  {"补交备注", 150, A},  {"退费原单id", 150, A}, {"补交原单id", 150, A}};

// Group D is served by the default case, which also gives any other value a colour.
QColor GroupColour(Group group)
{
    switch (group) {
    case A:
        return QColor(183, 222, 232);
    case B:
        return QColor(0, 176, 80);
    case C:
        return QColor(146, 208, 80);
    default:
        return QColor(177, 160, 199);
    }
}

bool IsIdColumn(int index)
{
    return index >= 0 && index < int(std::size(kColumns)) && QByteArray(kColumns[index].header).endsWith("id");
}

QStringList RowTexts(const ChargeDetailQueries::DetailRow &row, CChargeCache &cache, CChargeLogLookup &lookup)
{
    // An unknown category gives an empty name.
    CCategoryRecord *category = cache.FindCategory(row.category);
    const QString categoryName = category ? category->GetName() : QString();
    const bool item = !row.repayment;
    // Blanks an amount on a repayment row, where only the sum paid is filled. For a charged line
    // with a discounted fee of 270 and 200 paid, the debt shown is 270 - 200 = 70.
    const auto amount = [item](double value) { return item ? FormatAmount(value) : QString(); };
    // The position in this list is the column index: the visit is entry 23, the quantity 24, the
    // tooth positions 29. Inserting a text in the middle would shift all that follow.
    return {QString(),
            lookup.WorkerName(row.receiver),
            row.operTime.left(10),
            row.receiptId,
            row.fid,
            row.server,
            lookup.WorkerName(row.server),
            row.assistServer,
            lookup.WorkerName(row.assistServer),
            row.business,
            lookup.WorkerName(row.business),
            row.patientId,
            row.patientName,
            row.mobile,
            row.phone,
            row.howknow,
            row.address,
            row.birthday,
            row.number,
            row.sex,
            row.name,
            categoryName,
            row.finance2,
            row.visit,
            item ? row.quantity : QString(),
            amount(row.fee),
            amount(row.discountFee),
            amount(row.discountFee - row.factPay),
            FormatAmount(row.factPay),
            item ? row.description : QString(),
            row.plan,
            row.note,
            row.repayNote,
            row.original,
            row.repay};
}

} // namespace ChargeDetailColumns
