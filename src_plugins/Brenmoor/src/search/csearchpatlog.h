// Search page "挂号记录查询" of the combined search window: registrations,
// 100 rows a screen.
#pragma once

#include "csearchpage.h"

class CSearchPatlog : public CSearchPage {
    Q_OBJECT

public:
    explicit CSearchPatlog(QWidget *parent = nullptr);

    // Runs screen *page; lowers *page when that screen was the last one.
    void Query(int *page);
    // The doctor and aim boxes, when the page is shown again.
    void FillLists();

private:
    QComboBox *m_doctor;
    QComboBox *m_aim;
};
