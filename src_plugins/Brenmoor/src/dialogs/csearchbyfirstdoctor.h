// Search page "初诊日期、初诊医生查询" of the combined search window, 100 rows a page.
// Its query is empty until its feature lands.
#pragma once

#include <QDialog>

class CSearchByFirstDoctor : public QDialog {
    Q_OBJECT

public:
    explicit CSearchByFirstDoctor(QWidget *parent = nullptr);

    // Runs page *page; lowers *page when that page was past the last one.
    void Query(int *page);
    // "全部" and the active doctors, when the page is shown again.
    void FillDoctors();
};
