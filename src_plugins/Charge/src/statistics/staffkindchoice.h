// The staff filter of the charge logs: a list of staff kinds, each with the
// receipt column that names such a member, the list of the chosen kind's
// active members ("全部" first) and the button that picks one in a dialog.
// A user limited to himself (right 1863) gets only his own name and no button.
#pragma once

#include "bus.h"

#include <span>

struct ChargeParameters;
class QComboBox;
class QPushButton;

class CStaffKindChoice
{
public:
    struct Kind {
        const char *label;
        int32_t bit;
        const char *column;
    };

    // The lists and the button stay the window's; parameters decide whether
    // the quick-charge pseudo doctor is offered.
    CStaffKindChoice(PFN_BUS_SEND busSend, const ChargeParameters &parameters, std::span<const Kind> kinds,
                     QComboBox *kindList, QComboBox *staffList, QPushButton *pick);

    bool OwnOnly() const { return m_ownOnly; }
    const Kind *ChosenKind() const;
    // False when the staff list has no selection; worker null for "全部".
    bool ChosenWorker(const WORKER_ITEM *&worker) const;
    // After a change of kind: the members of the new kind, "全部" selected.
    void RefillStaff();
    void Pick();

private:
    int32_t KindMask(const Kind &kind, bool everyDoctorKind) const;

    PFN_BUS_SEND m_busSend;
    const ChargeParameters &m_parameters;
    std::span<const Kind> m_kinds;
    QComboBox *m_kindList;
    QComboBox *m_staffList;
    QPushButton *m_pick;
    bool m_ownOnly = false;
    WORKER_ITEM m_self;
    WORKER_LIST m_workers;
};
