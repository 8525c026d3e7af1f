// "挂号记录查询": the registrations of the days, of one receiving doctor and,
// at the head office, of one branch, with their marks, doctors and times.
// Kept for the whole run: closing only hides it.
#pragma once

#include "statisticframe.h"

class CListPatients;

class CDlgPatlog : public CStatisticFrame {
    Q_OBJECT

public:
    explicit CDlgPatlog();

    void Run() override;

private:
    void AddRegistration(IDbRecordset *rs, const CListPatients &patients);

    bool m_transLog = false;
};
