// Search page "患者状态/分类查询" of the combined search window, 100 rows a screen.
#pragma once

#include "csearchpage.h"

class CSearchByAimAndState : public CSearchPage {
    Q_OBJECT

public:
    explicit CSearchByAimAndState(QWidget *parent = nullptr);

    // Runs screen *page; lowers *page when that screen was the last one.
    void Query(int *page);

private:
    QComboBox *m_category;
    QComboBox *m_state;
    QComboBox *m_doctor;
};
