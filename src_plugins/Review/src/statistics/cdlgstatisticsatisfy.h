// "满意度统计": per treating doctor, the revisits graded 满意, 一般 and
// 不满意 in the range and the share of the first two.
#pragma once

#include "reviewstatframe.h"

class CDlgStatisticSatisfy : public CReviewStatFrame {
    Q_OBJECT
public:
    CDlgStatisticSatisfy(PFN_BUS_SEND busSend, QWidget *parent);

    // What "满意度" of the revisit list and the menu button "回访统计" run.
    static void Open(PFN_BUS_SEND busSend, QWidget *parent);
};
