// Search page "患者备注查询" of the combined search window; its query fills the window's result grid.
// Its query is empty until its feature lands.
#pragma once

#include <QDialog>

class CSearchByNote : public QDialog {
    Q_OBJECT

public:
    explicit CSearchByNote(QWidget *parent = nullptr);

    void Query();
};
