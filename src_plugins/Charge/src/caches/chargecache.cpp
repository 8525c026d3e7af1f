// Loaders and walks of the shared charge caches. Walks up the category tree
// stop after 31 steps, so a broken parent chain cannot hang a window.
#include "chargecache.h"

#include "messagebox.h"
#include "recordsetlease.h"
#include "sqlquote.h"

namespace {

const char kCategoryLoop[] = "收费分类数据数据异常:%1";

struct PayMethodRow {
    int id;
    const char *parameter;
    const char *defaultName;
    const char *column;
    const char *noteColumn;
    int number;
};

// Each id is one bit of the payment mask, so an added row needs a bit of its own; rows sharing one
// would be switched together.
const PayMethodRow kPayMethods[] = {
    {1, "ChargePayment1", "医保卡", "fact_ybcard", "ybcardnote", 53},
    {2, "ChargePayment2", "赠  券", "fact_gift", "giftnote", 54},
    {4, "ChargePayment3", "其他1", "other1", "other1note", 55},
    {8, "ChargePayment4", "其他2", "other2", "other2note", 56},
    {16, "ChargePayment5", "其他3", "other3", "other3note", 57},
    {32, "ChargePayment6", "其他4", "other4", "other4note", 58},
    {64, "ChargePayment7", "其他5", "other5", "other5note", 59},
};

} // namespace

CChargeCache::CChargeCache(PFN_BUS_SEND busSend)
    : m_busSend(busSend)
{
}

// Loaded once the statement ran, even when it found no row; a failed
// statement is tried again by the next call, as a missing connection is.
template <typename Record>
void CChargeCache::LoadOnce(CRecordCache<Record> &cache, bool &loaded, const char *sql)
{
    CRecordsetLease recordset(m_busSend);
    if (!recordset)
        return;
    // Append adds nothing when the statement fails, so the retry on the next call cannot double
    // the records. After a success the list is not read from the database again.
    loaded = cache.Append(recordset.Get(), QString::fromUtf8(sql));
}

QList<CChargePackageRecord *> &CChargeCache::GetPackages(bool load)
{
    if (load && !m_packagesLoaded)
        LoadOnce(m_packages, m_packagesLoaded, "select * from charge_package order by code");
    return m_packages.List();
}

QList<CCategoryRecord *> &CChargeCache::GetCategories(bool load)
{
    if (load && !m_categoriesLoaded)
        LoadOnce(m_categories, m_categoriesLoaded, "select * from category order by code");
    return m_categories.List();
}

QList<CStdRightRecord *> &CChargeCache::GetStdRights(bool reload)
{
    if (!reload)
        return m_stdRights.List();
    // Clearing deletes the records, so pointers kept from an earlier call are dead from here on.
    // With no recordset or a failed statement the list stays empty, which reads as a user without
    // rights.
    m_stdRights.Clear();
    CRecordsetLease recordset(m_busSend);
    if (!recordset)
        return m_stdRights.List();
    QString userId;
    BusSend<PM_USER_GET_ID>(m_busSend, 0, &userId);
    m_stdRights.Append(recordset.Get(), QStringLiteral("select * from std_right where worker=%1 and standard IN "
                                                 "(select id from standard where bStop=0)")
                                      .arg(SqlQuote(userId)));
    return m_stdRights.List();
}

CCategoryRecord *CChargeCache::FindCategory(const QString &id)
{
    GetCategories(true);
    return m_categories.FindById(id);
}

bool CChargeCache::HasStdRight(const QString &standardId)
{
    // Looks at the rights already in memory and loads nothing: before the first GetStdRights(true)
    // the answer is false for every standard.
    for (CStdRightRecord *right : m_stdRights.List()) {
        if (right->GetStandard() == standardId)
            return true;
    }
    return false;
}

QString CChargeCache::GetStdRightTeeth(const QString &standardId)
{
    for (CStdRightRecord *right : m_stdRights.List()) {
        if (right->GetStandard() == standardId)
            return right->GetVaildpos();
    }
    return {};
}

// Gaps stay unused: codes 1, 2 and 7 give 8. Nothing is reserved, so a second call gives the same
// number until a record is added.
int CChargeCache::GetNextCategoryCode()
{
    GetCategories(true);
    return m_categories.NextCode();
}

int CChargeCache::GetNextPackageCode()
{
    GetPackages(true);
    return m_packages.NextCode();
}

// A null record, a parent that is not cached and a category that is its own parent all give
// nullptr, so walks end on each of them alike. Only the last is reported to the user.
CCategoryRecord *CChargeCache::GetParentCategory(CCategoryRecord *record)
{
    if (!record)
        return nullptr;
    const QString parent = record->GetParent();
    if (parent == record->GetId()) {
        ShowMessageBox(QString::fromUtf8(kCategoryLoop).arg(record->GetName()), QString());
        return nullptr;
    }
    return FindCategory(parent);
}

CCategoryRecord *CChargeCache::GetParentCategoryById(const QString &id)
{
    GetCategories(true);
    return GetParentCategory(FindCategory(id));
}

// A category counts as under itself, even when its id is not cached. The walk then starts at the
// parent; a loop such as A under B under A never yields a null parent, so it ends by the step
// limit unless the ancestor is met first.
bool CChargeCache::IsCategoryUnder(const QString &id, const QString &ancestorId)
{
    if (id == ancestorId)
        return true;
    CCategoryRecord *category = GetParentCategoryById(id);
    for (int step = 0; category && step < kWalkLimit; ++step) {
        if (category->GetId() == ancestorId)
            return true;
        category = GetParentCategory(category);
    }
    return false;
}

QString CChargeCache::GetTopCategoryId(const QString &id)
{
    GetCategories(true);
    QString top = QStringLiteral("0");
    CCategoryRecord *category = FindCategory(id);
    for (int step = 0; category && step < kWalkLimit; ++step) {
        // Remembered before the step up, since the last category reached is the answer: with 5
        // under 2 and 2 under an uncached 0, top becomes 5, then 2, and 2 is returned.
        top = category->GetId();
        category = GetParentCategory(category);
    }
    return top;
}

QString CChargeCache::GetCategoryPath(const QString &id)
{
    GetCategories(true);
    QString path;
    CCategoryRecord *category = FindCategory(id);
    for (int step = 0; category && step < kWalkLimit; ++step) {
        path = path.isEmpty() ? category->GetName() : category->GetName() + QLatin1Char('/') + path;
        category = GetParentCategory(category);
    }
    return path;
}

// Among the children of parentId; without children the parent's own code.
int CChargeCache::ChildCode(const QString &parentId, bool largest)
{
    GetCategories(true);
    bool found = false;
    int code = 0;
    for (CCategoryRecord *category : m_categories.List()) {
        if (category->GetParent() != parentId)
            continue;
        const int childCode = category->GetCode();
        // The first child sets the code outright; comparing it with the initial 0 would make 0 the
        // smallest for children 3, 5 and 7, where the answers are 3 and 7.
        code = !found ? childCode : (largest ? std::max(code, childCode) : std::min(code, childCode));
        found = true;
    }
    if (found)
        return code;
    CCategoryRecord *parent = FindCategory(parentId);
    return parent ? parent->GetCode() : 0;
}

int CChargeCache::GetMinChildCode(const QString &parentId)
{
    return ChildCode(parentId, false);
}

int CChargeCache::GetMaxChildCode(const QString &parentId)
{
    return ChildCode(parentId, true);
}

// Before the first sibling with a larger code, else at the very end.
void CChargeCache::ResortCategory(CCategoryRecord *record)
{
    // The record must already carry its new code and parent. It is taken out first, or it would
    // stand in the list twice and be deleted twice; a record not yet listed is simply added and
    // then owned by the cache.
    QList<CCategoryRecord *> &list = m_categories.List();
    const QString parent = record->GetParent();
    const int code = record->GetCode();
    list.removeOne(record);
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Strictly larger, so the record lands behind siblings of equal code: a 3 placed among 1,
        // 3 and 5 goes right before the 5.
        if (list[i]->GetParent() == parent && list[i]->GetCode() > code) {
            list.insert(i, record);
            return;
        }
    }
    // The end of the whole list suits the largest sibling too, since CategoryTree::Fill picks
    // children by parent and only the order among siblings counts there.
    list.append(record);
}

QString CChargeCache::Parameter(const char *name)
{
    QString value;
    BusSend<PM_SETTING_GET>(m_busSend, name, &value);
    return value;
}

QList<PAY_METHOD> &CChargeCache::GetPaymentMethods(bool rebuild)
{
    // A new mask or changed names show up only after a call with rebuild set; SetPaymentMask
    // leaves the built list as it is.
    if (m_payMethodsBuilt && !rebuild)
        return m_payMethods;
    m_payMethods.clear();
    for (const PayMethodRow &row : kPayMethods) {
        PAY_METHOD method;
        method.id = row.id;
        method.name = Parameter(row.parameter);
        if (method.name.isEmpty())
            method.name = QString::fromUtf8(row.defaultName);
        method.column = QString::fromLatin1(row.column);
        method.number = row.number;
        method.noteColumn = QString::fromLatin1(row.noteColumn);
        // A mask of 5 enables the ids 1 and 4; the other rows stay in the list as disabled, so
        // callers have to look at this flag.
        method.enabled = (m_paymentMask & row.id) != 0;
        m_payMethods.append(method);
    }
    m_payMethodsBuilt = true;
    return m_payMethods;
}

PAY_METHOD CChargeCache::GetPaymentMethod(int id)
{
    for (const PAY_METHOD &method : GetPaymentMethods(false)) {
        if (method.id == id)
            return method;
    }
    return PAY_METHOD{};
}
