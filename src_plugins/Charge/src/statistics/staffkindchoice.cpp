/*
 * Fills and reads two linked combo boxes, staff kind and staff member, that belong to the window.
 * A position in the kind list is also the index in m_kinds, so that list must not be sorted or
 * extended elsewhere. Staff entries carry pointers to items inside this object, which must
 * therefore outlive their use. For an unrestricted user the staff list is filled by RefillStaff,
 * not by the constructor.
 */
#include "staffkindchoice.h"

#include "chargeparameters.h"

#include "checkright.h"
#include "workername.h"

#include <QComboBox>
#include <QPushButton>

namespace {

constexpr int kStaffChoiceRightOwnOnly = 1863;

QVariant StaffChoiceData(const WORKER_ITEM *item)
{
    return QVariant::fromValue(static_cast<void *>(const_cast<WORKER_ITEM *>(item)));
}

} // namespace

CStaffKindChoice::CStaffKindChoice(PFN_BUS_SEND busSend, const ChargeParameters &parameters,
                                   std::span<const Kind> kinds, QComboBox *kindList, QComboBox *staffList,
                                   QPushButton *pick)
    : m_busSend(busSend)
    , m_parameters(parameters)
    , m_kinds(kinds)
    , m_kindList(kindList)
    , m_staffList(staffList)
    , m_pick(pick)
{
    for (const Kind &kind : m_kinds)
        m_kindList->addItem(QString::fromUtf8(kind.label), kind.bit);
    m_ownOnly = CheckRight(m_busSend, kStaffChoiceRightOwnOnly, false) != 0;
    if (m_ownOnly) {
        BusSend<PM_USER_GET_ID>(m_busSend, 0, &m_self.id);
        m_self.name = GetWorkerName(m_busSend, m_self.id);
        m_staffList->addItem(m_self.name, StaffChoiceData(&m_self));
        m_staffList->setCurrentIndex(0);
        m_pick->hide();
    }
}

const CStaffKindChoice::Kind *CStaffKindChoice::ChosenKind() const
{
    const int index = m_kindList->currentIndex();
    return index >= 0 && index < int(m_kinds.size()) ? &m_kinds[size_t(index)] : nullptr;
}

bool CStaffKindChoice::ChosenWorker(const WORKER_ITEM *&worker) const
{
    // No selection and "全部" would both read as a null pointer, so the index tells them apart. On
    // false, worker is left untouched.
    if (m_staffList->currentIndex() < 0)
        return false;
    worker = static_cast<const WORKER_ITEM *>(m_staffList->currentData().value<void *>());
    return true;
}

// The quick-charge pseudo doctor joins the doctors when quick charging is on.
int32_t CStaffKindChoice::KindMask(const Kind &kind, bool everyDoctorKind) const
{
    const bool doctors = everyDoctorKind || kind.bit == WORKER_SORT_DOCTOR;
    // RefillStaff adds the quick-charge bit for the doctor kind alone, while Pick passes true and
    // so adds it for whichever kind is chosen.
    return kind.bit | (doctors && m_parameters.quick != 0 ? WORKER_SORT_QUICK_CHARGE : 0);
}

void CStaffKindChoice::RefillStaff()
{
    const Kind *kind = ChosenKind();
    if (!kind || m_ownOnly)
        return;
    // The entries point into m_workers, so they go before the items do. The new list is complete
    // before its addresses are taken.
    m_staffList->clear();
    m_workers.clear();
    m_staffList->addItem(QStringLiteral("全部"), StaffChoiceData(nullptr));
    BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, KindMask(*kind, false), &m_workers);
    for (const WORKER_ITEM &worker : m_workers)
        m_staffList->addItem(worker.name, StaffChoiceData(&worker));
    m_pick->show();
    m_staffList->setCurrentIndex(0);
}

void CStaffKindChoice::Pick()
{
    if (const Kind *kind = ChosenKind())
        BusSend<PM_STAFF_PICK_IN_COMBO>(m_busSend, KindMask(*kind, true), m_staffList);
}
