// Search page "姓名查询" of the combined search window; its query fills the window's result grid.
#pragma once

#include <QDialog>

class CSearchByName : public QDialog {
    Q_OBJECT

public:
    explicit CSearchByName(QWidget *parent = nullptr);

    void Query();
};
