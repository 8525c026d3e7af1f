// Search page "患者治疗记录查询": patients whose treatment holds the typed words.
#pragma once

#include "csearchbyrecordtext.h"

class CSearchByTreatment : public CSearchByRecordText {
    Q_OBJECT

public:
    explicit CSearchByTreatment(QWidget *parent = nullptr) : CSearchByRecordText("治疗", "ZL", "治疗记录", parent) {}
};
