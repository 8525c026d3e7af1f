// Search page "患者生日查询" of the combined search window; its query fills the window's result grid.
// Its query is empty until its feature lands.
#pragma once

#include <QDialog>

class CSearchByBirthday : public QDialog {
    Q_OBJECT

public:
    explicit CSearchByBirthday(QWidget *parent = nullptr);

    void Query();
};
