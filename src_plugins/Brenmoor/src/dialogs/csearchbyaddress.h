// Search page "地址查询" of the combined search window; its query fills the window's result grid.
// Its query is empty until its feature lands.
#pragma once

#include <QDialog>

class CSearchByAddress : public QDialog {
    Q_OBJECT

public:
    explicit CSearchByAddress(QWidget *parent = nullptr);

    void Query();
};
