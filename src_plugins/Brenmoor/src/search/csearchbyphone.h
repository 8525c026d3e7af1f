// Search page "联系电话查询" of the combined search window.
#pragma once

#include "csearchtextpage.h"

class CSearchByPhone : public CSearchTextPage {
    Q_OBJECT

public:
    explicit CSearchByPhone(QWidget *parent = nullptr);
};
