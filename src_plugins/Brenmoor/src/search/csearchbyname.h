// Search page "姓名查询" of the combined search window.
#pragma once

#include "csearchtextpage.h"

class CSearchByName : public CSearchTextPage {
    Q_OBJECT

public:
    explicit CSearchByName(QWidget *parent = nullptr);
};
