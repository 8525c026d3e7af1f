// Search page "陪同人查询" of the combined search window; its query fills the window's result grid.
// Its query is empty until its feature lands.
#pragma once

#include <QDialog>

class CSearchByFriend : public QDialog {
    Q_OBJECT

public:
    explicit CSearchByFriend(QWidget *parent = nullptr);

    void Query();
};
