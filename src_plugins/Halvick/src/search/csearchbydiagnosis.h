// Search page "患者诊断结果查询": patients whose diagnosis holds the typed words.
#pragma once

#include "csearchbyrecordtext.h"

class CSearchByDiagnosis : public CSearchByRecordText {
    Q_OBJECT

public:
    explicit CSearchByDiagnosis(QWidget *parent = nullptr) : CSearchByRecordText("诊断", "ZD", "诊断结果", parent) {}
};
