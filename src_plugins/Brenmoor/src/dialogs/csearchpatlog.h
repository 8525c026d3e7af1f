// Search page "挂号记录查询" of the combined search window, 100 rows a page.
// Its query is empty until its feature lands.
#pragma once

#include <QDialog>

class CSearchPatlog : public QDialog {
    Q_OBJECT

public:
    explicit CSearchPatlog(QWidget *parent = nullptr);

    // Runs page *page; lowers *page when that page was past the last one.
    void Query(int *page);
    // The page's lists, when the page is shown again.
    void FillLists();
};
