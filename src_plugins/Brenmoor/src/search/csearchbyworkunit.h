// Search page "工作单位查询" of the combined search window.
#pragma once

#include "csearchtextpage.h"

class CSearchByWorkUnit : public CSearchTextPage {
    Q_OBJECT

public:
    explicit CSearchByWorkUnit(QWidget *parent = nullptr);
};
