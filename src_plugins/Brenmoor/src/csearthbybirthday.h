// Search page "患者生日查询" of the combined search window; its query fills the window's result grid.
#pragma once

#include <QDialog>

class CSearthByBirthday : public QDialog {
    Q_OBJECT

public:
    explicit CSearthByBirthday(QWidget *parent = nullptr);

    void Query();
};
