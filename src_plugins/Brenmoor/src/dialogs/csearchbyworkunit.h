// Search page "工作单位查询" of the combined search window; its query fills the window's result grid.
// Its query is empty until its feature lands.
#pragma once

#include <QDialog>

class CSearchByWorkUnit : public QDialog {
    Q_OBJECT

public:
    explicit CSearchByWorkUnit(QWidget *parent = nullptr);

    void Query();
};
