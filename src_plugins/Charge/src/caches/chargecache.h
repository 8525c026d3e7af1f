// The in-memory charge data the charge windows share: the category tree,
// the packages, the current user's item rights and the configurable payment
// methods. Loaded from the database on demand; used on the user-interface
// thread only.
#pragma once

#include "bus.h"
#include "categoryrecord.h"
#include "chargepackagerecord.h"
#include "recordcache.h"
#include "stdrightrecord.h"

#include <QList>
#include <QString>

class CChargeCache {
public:
    static constexpr int kWalkLimit = 31;   // bounds every walk up the category tree

    explicit CChargeCache(PFN_BUS_SEND busSend);

    QList<CChargePackageRecord *> &GetPackages(bool load);
    QList<CCategoryRecord *> &GetCategories(bool load);
    QList<CStdRightRecord *> &GetStdRights(bool reload);

    CCategoryRecord *FindCategory(const QString &id);
    bool HasStdRight(const QString &standardId);
    QString GetStdRightTeeth(const QString &standardId);
    int GetNextCategoryCode();
    int GetNextPackageCode();

    CCategoryRecord *GetParentCategory(CCategoryRecord *record);
    CCategoryRecord *GetParentCategoryById(const QString &id);
    bool IsCategoryUnder(const QString &id, const QString &ancestorId);
    QString GetTopCategoryId(const QString &id);   // "0" when id is not cached
    QString GetCategoryPath(const QString &id);    // "A/B/C", "" when not cached
    int GetMinChildCode(const QString &parentId);
    int GetMaxChildCode(const QString &parentId);
    void ResortCategory(CCategoryRecord *record);

    // The payment mask: the bits of ChargePayment, replaced by the payment settings page.
    void SetPaymentMask(int mask) { m_paymentMask = mask; }
    int PaymentMask() const { return m_paymentMask; }
    QList<PAY_METHOD> &GetPaymentMethods(bool rebuild);
    PAY_METHOD GetPaymentMethod(int id);   // an empty method when none has that id

private:
    template <typename Record>
    void LoadOnce(CRecordCache<Record> &cache, bool &loaded, const char *sql);
    int ChildCode(const QString &parentId, bool largest);
    QString Parameter(const char *name);

    PFN_BUS_SEND m_busSend;
    CRecordCache<CChargePackageRecord> m_packages;
    CRecordCache<CCategoryRecord> m_categories;
    CRecordCache<CStdRightRecord> m_stdRights;
    bool m_packagesLoaded = false;
    bool m_categoriesLoaded = false;
    int m_paymentMask = 0;
    QList<PAY_METHOD> m_payMethods;
    bool m_payMethodsBuilt = false;
};
