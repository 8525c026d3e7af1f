// What the charge module answers other modules: whether a receipt is paid,
// the price list and its categories, member price levels, payment methods
// and the category tree test.
#include "chargemodule.h"

#include "recordsetlease.h"
#include "sqlquote.h"

namespace {

// The name of level 0, which has no row in kLevels and is offered whatever the settings say.
const char kNormalLevel[] = "普通";

// Ties a price level to its bit in the "ChargeMutil" setting and to the setting that holds its
// display name.
struct LevelRow {
    int level;
    int bit;
    const char *parameter;
};
// The setting is a sum of bits: 5 is 1 + 4, so ListPriceLevels gives levels 0, 1 and 4 and leaves
// out 2.
const LevelRow kLevels[] = {{1, 1, "ChargeMName2"}, {2, 2, "ChargeMName3"}, {4, 4, "ChargeMName4"}};

} // namespace

// The text stays empty when nothing fills it; callers that convert it then get 0, which means no
// extra levels.
QString CChargeModule::ParameterText(const char *name)
{
    QString value;
    ::BusSend<PM_SETTING_GET>(m_busSend, name, &value);
    return value;
}

void CChargeModule::IsReceiptPaid(const char *receiptId, bool *paid)
{
    if (!paid)
        return;
    *paid = false;
    // The answer is already false here, so a missing id, a missing connection, and an unknown or
    // cancelled receipt all count as unpaid.
    if (!receiptId || !*receiptId)
        return;
    CRecordsetLease rs(m_busSend);
    if (rs && rs.Query(QStringLiteral("select ispayed from receipt where id=%1 and iscancel=0")
                           .arg(SqlQuote(QString::fromUtf8(receiptId))))
                  > 0)
        *paid = rs.Field("ispayed") == QStringLiteral("1");
}

// A null category means the whole price list, while an empty text is still passed to the category
// test as an ancestor. The list holds the pointers kept by m_standards, so callers must not delete
// them.
QList<CStandardRecord *> CChargeModule::StandardsUnder(const char *categoryId)
{
    QList<CStandardRecord *> found;
    const QString ancestor = categoryId ? QString::fromUtf8(categoryId) : QString();
    for (CStandardRecord *standard : m_standards.GetStandards()) {
        if (!categoryId || m_cache.IsCategoryUnder(standard->GetCategory(), ancestor))
            found << standard;
    }
    return found;
}

void CChargeModule::ListStandards(const char *categoryId, ID_NAME_LIST *list)
{
    if (!list)
        return;
    // Entries are appended; what the caller's list already held stays in front.
    for (CStandardRecord *standard : StandardsUnder(categoryId))
        list->push_back({standard->GetId(), standard->GetName()});
}

void CChargeModule::ListStandardsFull(const char *categoryId, STANDARD_ITEM_LIST *list)
{
    if (!list)
        return;
    // The price is narrowed to float for the bus structure, so a receiver should not expect the
    // full precision of the record.
    for (CStandardRecord *standard : StandardsUnder(categoryId))
        list->push_back({standard->GetId(), standard->GetName(), standard->GetCategory(), standard->GetAlias(),
                         standard->GetUnit(), static_cast<float>(standard->GetPrice())});
}

void CChargeModule::ListTopCategories(ID_NAME_LIST *list)
{
    if (!list)
        return;
    for (CCategoryRecord *category : m_cache.GetCategories(true)) {
        // Both conditions must hold: a category of another type is left out even when it has no
        // parent.
        if (category->GetType() == 0 && category->GetParent().isEmpty())
            list->push_back({category->GetId(), category->GetName()});
    }
}

void CChargeModule::ListPriceLevels(PRICE_LEVEL_LIST *list)
{
    if (!list)
        return;
    list->push_back({0, QString::fromUtf8(kNormalLevel)});
    const int levels = ParameterText("ChargeMutil").toInt();
    for (const LevelRow &row : kLevels) {
        if (levels & row.bit)
            list->push_back({row.level, ParameterText(row.parameter)});
    }
}

// A level without a name leaves the text as it was.
void CChargeModule::GetPriceLevelName(const int32_t *level, QString *name)
{
    if (!level || !name)
        return;
    if (*level == 0) {
        *name = QString::fromUtf8(kNormalLevel);
        return;
    }
    // Does not look at "ChargeMutil", so a level that is switched off still gets its name, as
    // records made earlier may need. A number without a row leaves the text unchanged.
    for (const LevelRow &row : kLevels) {
        if (row.level == *level)
            *name = ParameterText(row.parameter);
    }
}

void CChargeModule::IsMultiPriceOn(bool *on)
{
    // Any bit set counts as on, whichever level it belongs to.
    if (on)
        *on = ParameterText("ChargeMutil").toInt() != 0;
}

void CChargeModule::ListPaymentMethods(PAY_METHOD_LIST *list)
{
    if (!list)
        return;
    // Hands out addresses, not copies: a receiver may use them only as long as the entries
    // themselves exist.
    for (PAY_METHOD &method : m_cache.GetPaymentMethods(false))
        list->push_back(&method);
}

void CChargeModule::CheckCategoryUnder(const CATEGORY_PAIR *pair, bool *under)
{
    // Leaves the answer untouched when a part is missing, unlike IsReceiptPaid, so the caller has
    // to preset it.
    if (!pair || !under || !pair->category || !pair->ancestor)
        return;
    *under = m_cache.IsCategoryUnder(QString::fromUtf8(pair->category), QString::fromUtf8(pair->ancestor));
}
