// Search page "地址查询" of the combined search window.
#pragma once

#include "csearchtextpage.h"

class CSearchByAddress : public CSearchTextPage {
    Q_OBJECT

public:
    explicit CSearchByAddress(QWidget *parent = nullptr);
};
