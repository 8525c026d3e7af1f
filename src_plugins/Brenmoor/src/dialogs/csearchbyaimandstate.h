// Search page "患者状态/分类查询" of the combined search window, 100 rows a page.
// Its query is empty until its feature lands.
#pragma once

#include <QDialog>

class CSearchByAimAndState : public QDialog {
    Q_OBJECT

public:
    explicit CSearchByAimAndState(QWidget *parent = nullptr);

    // Runs page *page; lowers *page when that page was past the last one.
    void Query(int *page);
};
