// The record classes of the charge tables and the small texts the charge
// windows share, without a database.
#include "accountstandrecord.h"
#include "categoryrecord.h"
#include "chargeoutrecord.h"
#include "chargepackagerecord.h"
#include "chargetexts.h"
#include "chargetotalrecord.h"
#include "detailrecord.h"
#include "receiptnumbering.h"
#include "receiptrecord.h"
#include "repaymentrecord.h"
#include "standardrecord.h"
#include "stdrightrecord.h"
#include "tpdetailrecord.h"
#include "treatplanrecord.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One row per record class. The make function returns a raw owning pointer, which the loop puts
// into a unique_ptr at once. The column count includes key and skipped columns, since both are
// picked from the same field list.
struct DictionaryCase {
    std::function<CTableRecord *()> make;
    const char *table;
    int columns;
    QStringList keys;
    QStringList skipped;
};

// Keeps the order of the field list, so expected lists must name the columns in declaration order:
// CStandardRecord gives id before section. A field passes when it shares a bit with the flag,
// whatever other flags it carries.
QStringList ColumnsWith(CTableRecord &record, uint8_t flag)
{
    QStringList names;
    for (const TABLE_FIELD &field : record.GetFieldList()) {
        if (field.flags & flag)
            names << field.name;
    }
    return names;
}

} // namespace

// Adding or removing a column in a record class means changing its count here, and a new key or
// skipped column must also go into that row's list.
TEST(ChargeRecords, DictionariesNameTheirTablesKeysAndSkippedColumns)
{
    const QStringList id{"id"};
    const DictionaryCase cases[] = {
        {[] { return new CReceiptRecord; }, "receipt", 45, id, {"printnumber", "section"}},
        {[] { return new CDetailRecord; }, "detail", 21, id, {"section"}},
        {[] { return new CRepaymentRecord; }, "repayment", 12, id, {"section"}},
        {[] { return new CChargeTotalRecord; }, "charge_total", 6, id, {}},
        {[] { return new CChargeOutRecord; }, "charge_out", 18, id, {}},
        {[] { return new CStandardRecord; }, "standard", 19, {"id", "section"}, {}},
        {[] { return new CCategoryRecord; }, "category", 5, id, {}},
        {[] { return new CAccountStandRecord; }, "account_stand", 4, id, {}},
        {[] { return new CChargePackageRecord; }, "charge_package", 4, id, {}},
        {[] { return new CTreatPlanRecord; }, "treat_plan", 10, id, {"section"}},
        {[] { return new CTpDetailRecord; }, "tp_detail", 18, id, {"section"}},
        {[] { return new CStdRightRecord; }, "std_right", 4, id, {}},
    };
    for (const DictionaryCase &c : cases) {
        std::unique_ptr<CTableRecord> record(c.make());
        SCOPED_TRACE(c.table);
        EXPECT_EQ(record->GetTableName(), QString::fromLatin1(c.table));
        EXPECT_EQ(record->GetFieldList().size(), c.columns);
        EXPECT_EQ(record->GetFieldList().first().caption, QStringLiteral("ID"));
        EXPECT_EQ(ColumnsWith(*record, FIELD_KEY), c.keys);
        EXPECT_EQ(ColumnsWith(*record, FIELD_SKIP), c.skipped);
        // A second look builds nothing more, and a new record is of the same class.
        EXPECT_EQ(record->GetFieldList().size(), c.columns);
        // CreateNew hands ownership to the caller, so the unique_ptr has to take the result.
        std::unique_ptr<CTableRecord> copy(record->CreateNew());
        EXPECT_EQ(copy->GetTableName(), record->GetTableName());
        // The new record starts without a recordset, even though it comes from an existing record.
        EXPECT_EQ(copy->m_pRecordset, nullptr);
    }
}

// No recordset is attached, so the accessors work on the value map, which holds text. Numbers are
// turned into text when set and parsed back when read.
TEST(ChargeRecords, DetachedAccessorsReadAndWriteTheValueMap)
{
    CReceiptRecord receipt;
    EXPECT_EQ(receipt.GetFeeNeed(), 0.0);
    EXPECT_EQ(receipt.GetClient(), QString());
    EXPECT_EQ(receipt.GetIspayed(), 0);
    // Asking added the columns, as empty texts.
    EXPECT_TRUE(receipt.GetValueMap()->contains("fee_need"));
    // The map's key keeps the column's own spelling, here with a capital C.
    EXPECT_TRUE(receipt.GetValueMap()->contains("Client"));

    receipt.SetFeeNeed(12.5);
    receipt.SetIspayed(1);
    receipt.SetFeeTotal(-3);
    receipt.SetAssistServer("w1");
    // Amounts are stored with six decimals, so 12.5 becomes 12.500000 and the integer -3 given to
    // SetFeeTotal becomes -3.000000. A comparison of raw texts must expect that form.
    EXPECT_EQ(receipt.GetValue("fee_need"), QStringLiteral("12.500000"));
    EXPECT_EQ(receipt.GetValue("ispayed"), QStringLiteral("1"));
    EXPECT_EQ(receipt.GetValue("fee_total"), QStringLiteral("-3.000000"));
    EXPECT_EQ(receipt.GetValue("assist_server"), QStringLiteral("w1"));

    CChargeOutRecord out;
    // A text that only begins with a number counts as that number: 12abc reads as 12.
    out.SetValue("fee_remain1", "12abc");
    EXPECT_EQ(out.GetFeeRemain1(), 12.0);
    CTpDetailRecord item;
    item.SetQuantity(3);
    EXPECT_EQ(item.GetQuantity(), 3);
    CDetailRecord detail;
    detail.SetBBlock(5);
    EXPECT_EQ(detail.GetValue("bBlock"), QStringLiteral("5"));
}

// R1 and the fee of 30 replace what the copy held. The note stays, because the source never had
// one set and therefore has nothing to overwrite it with.
TEST(ChargeRecords, CopyValuesOverwritesWhatTheSourceHoldsAndKeepsTheRest)
{
    CReceiptRecord source;
    source.SetId("R1");
    source.SetFeeNeed(30);
    CReceiptRecord copy;
    copy.SetId("R0");
    copy.SetNote("kept");
    copy.CopyValues(&source);
    // A null source is accepted and leaves the values of the first copy in place.
    copy.CopyValues(nullptr);
    EXPECT_EQ(copy.GetId(), "R1");
    EXPECT_EQ(copy.GetFeeNeed(), 30);
    EXPECT_EQ(copy.GetNote(), "kept");
}

TEST(ChargeRecords, ShowNamePrefersANonEmptyAliasWhenAsked)
{
    CStandardRecord standard;
    standard.SetName("拔牙");
    CTpDetailRecord planItem;
    // The plan item takes its shown name from the standard column, where the other two records use
    // their name.
    planItem.SetStandard("根管治疗");
    CDetailRecord detail;
    detail.SetName("洁治");
    // No alias is set yet, so asking for one falls back to the name instead of giving an empty
    // text.
    EXPECT_EQ(standard.GetShowName(true), QStringLiteral("拔牙"));
    EXPECT_EQ(planItem.GetShowName(true), QStringLiteral("根管治疗"));
    standard.SetAlias("拔除");
    detail.SetAlias("洗牙");
    EXPECT_EQ(standard.GetShowName(true), QStringLiteral("拔除"));
    EXPECT_EQ(standard.GetShowName(false), QStringLiteral("拔牙"));
    EXPECT_EQ(detail.GetShowName(true), QStringLiteral("洗牙"));
}

TEST(ChargeRecords, PriceByLevelKnowsLevelsZeroOneTwoAndFour)
{
    CStandardRecord standard;
    standard.SetPrice(100);
    standard.SetPrice2(90);
    standard.SetPrice3(80);
    standard.SetPrice4(70);
    // The level is no plain index: level 4 gives the fourth price, while level 3 gives 0, just as
    // the unknown levels 5 and -1 do.
    const std::pair<int, double> cases[] = {{0, 100}, {1, 90}, {2, 80}, {4, 70}, {3, 0}, {5, 0}, {-1, 0}};
    for (const auto &[level, price] : cases)
        EXPECT_EQ(standard.GetPriceByLevel(level), price) << level;
}

TEST(ChargeTexts, ReceiptStateFollowsTypePaidAndVoided)
{
    struct Case {
        int type, paid, voided;
        const char *text;
    };
    // For type 3, paid and voided choose the text, and both together give none. For the other
    // types tried, only paid matters: a paid receipt gives no text, and an unpaid one counts as
    // unpaid even when voided, as 4, 0, 1 shows.
    const Case cases[] = {
        {3, 0, 0, "退费申请"}, {3, 1, 0, "已退费"}, {3, 0, 1, "退费失败"}, {3, 1, 1, ""},
        {0, 1, 0, ""},         {0, 1, 1, ""},       {0, 0, 0, "未付费"},   {4, 0, 1, "未付费"},
    };
    for (const Case &c : cases) {
        CReceiptRecord receipt;
        receipt.SetType(c.type);
        receipt.SetIspayed(c.paid);
        receipt.SetIscancel(c.voided);
        EXPECT_EQ(ChargeTexts::GetReceiptStateText(receipt), QString::fromUtf8(c.text))
            << c.type << c.paid << c.voided;
    }
}

TEST(ChargeTexts, NumbersAndPlanStates)
{
    // The second argument is a mode, not a number of decimals: 0 gives two decimals, 1 gives none
    // and 2 gives one.
    EXPECT_EQ(ChargeTexts::FormatNumber(12.34, 0), QStringLiteral("12.34"));
    EXPECT_EQ(ChargeTexts::FormatNumber(12.34, 1), QStringLiteral("12"));
    EXPECT_EQ(ChargeTexts::FormatNumber(12.34, 2), QStringLiteral("12.3"));
    EXPECT_EQ(ChargeTexts::GetPlanStateName(0), QStringLiteral("备选计划"));
    EXPECT_EQ(ChargeTexts::GetPlanStateName(2), QStringLiteral("治疗完成"));
    // An unknown state gives an empty text. Qt compares a null and an empty QString as equal, so
    // this check accepts either.
    EXPECT_EQ(ChargeTexts::GetPlanStateName(3), QString());
    EXPECT_EQ(ChargeTexts::LeadingInt("42abc"), 42);
    EXPECT_EQ(ChargeTexts::LeadingInt("-7"), -7);
    EXPECT_EQ(ChargeTexts::LeadingInt("abc"), 0);
    EXPECT_EQ(ChargeTexts::LeadingInt(""), 0);
}

// The digit count never carries text into a format: anything but 1-12 is 6.
TEST(ReceiptNumbering, SerialWidthIsASaneNumber)
{
    // Spaces around a number are ignored, so 7 between blanks is 7. Trailing characters reject the
    // whole text instead of leaving its leading digits: 4d%s gives 6, not 4. The last row does not
    // fit an int and also falls back to 6.
    const std::pair<const char *, int> cases[] = {{"", 6},   {"6", 6},   {"8", 8},     {"3", 3},   {" 7 ", 7},
                                                  {"12", 12}, {"13", 6}, {"0", 6},     {"-2", 6},  {"%s%n", 6},
                                                  {"4d%s", 6}, {"x", 6}, {"99999999999", 6}};
    for (const auto &[text, width] : cases)
        EXPECT_EQ(CReceiptNumbering::SerialWidth(text), width) << text;
}

TEST(ReceiptNumbering, NoConnectionMakesNoNumber)
{
    // This bus function answers nothing, so no connection can be had, and both kinds of number
    // come back as an empty optional.
    CReceiptNumbering numbering([](int, intptr_t, intptr_t) {});
    EXPECT_FALSE(numbering.MakeReceiptNo(1).has_value());
    EXPECT_FALSE(numbering.MakeReceiptNo(2).has_value());
}
