// Search page "陪同人查询" of the combined search window.
#pragma once

#include "csearchtextpage.h"

class CSearchByFriend : public CSearchTextPage {
    Q_OBJECT

public:
    explicit CSearchByFriend(QWidget *parent = nullptr);
};
