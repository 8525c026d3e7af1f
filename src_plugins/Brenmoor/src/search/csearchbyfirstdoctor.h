// Search page "初诊日期、初诊医生查询" of the combined search window, 100 rows a screen.
#pragma once

#include "csearchpage.h"

class CSearchByFirstDoctor : public CSearchPage {
    Q_OBJECT

public:
    explicit CSearchByFirstDoctor(QWidget *parent = nullptr);

    // Runs screen *page; lowers *page when that screen was the last one.
    void Query(int *page);
    // "全部" and the active doctors, when the page is shown again.
    void FillDoctors();

private:
    QComboBox *m_doctor;
};
