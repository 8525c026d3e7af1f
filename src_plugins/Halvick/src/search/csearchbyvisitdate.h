// Search page "按就诊日期查询": patients who visited within a date range.
#pragma once

#include "csearchrecordpage.h"

class CSearchByVisitDate : public CSearchRecordPage {
    Q_OBJECT

public:
    explicit CSearchByVisitDate(QWidget *parent = nullptr);

    void Query() override;
};
