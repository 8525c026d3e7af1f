// Search page "姓名查询" of the combined search window; its query fills the window's result grid.
// Its query is empty until its feature lands.
#pragma once

#include <QDialog>

class CSearchByName : public QDialog {
    Q_OBJECT

public:
    explicit CSearchByName(QWidget *parent = nullptr);

    void Query();
};
