// Search page "联系电话查询" of the combined search window; its query fills the window's result grid.
// Its query is empty until its feature lands.
#pragma once

#include <QDialog>

class CSearchByPhone : public QDialog {
    Q_OBJECT

public:
    explicit CSearchByPhone(QWidget *parent = nullptr);

    void Query();
};
