// Search page "最后一次就诊日期查询" of the combined search window, 100 rows a page.
// Its query is empty until its feature lands.
#pragma once

#include <QDialog>

class CSearchByLastDate : public QDialog {
    Q_OBJECT

public:
    explicit CSearchByLastDate(QWidget *parent = nullptr);

    // Runs page *page; lowers *page when that page was past the last one.
    void Query(int *page);
};
