// Search page "最后一次就诊日期查询" of the combined search window, 100 rows a screen.
#pragma once

#include "csearchpage.h"

class CSearchByLastDate : public CSearchPage {
    Q_OBJECT

public:
    explicit CSearchByLastDate(QWidget *parent = nullptr);

    // Runs screen *page; lowers *page when that screen was the last one.
    void Query(int *page);

private:
    QDateEdit *m_date;
    QComboBox *m_side;   // "之前" or "之后"
};
