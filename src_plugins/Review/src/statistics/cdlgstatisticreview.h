// "回访工作量统计": per reviewer, how many revisits were reached (a grade
// recorded), not reachable or given up in the range; open ones count nowhere.
#pragma once

#include "reviewstatframe.h"

class CDlgStatisticReview : public CReviewStatFrame {
    Q_OBJECT
public:
    CDlgStatisticReview(PFN_BUS_SEND busSend, QWidget *parent);

    // What "工作量" of the revisit list runs.
    static void Open(PFN_BUS_SEND busSend, QWidget *parent);
};
