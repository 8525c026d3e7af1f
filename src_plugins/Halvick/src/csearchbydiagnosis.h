// Search page "患者诊断结果查询": patients whose 诊断 text holds the typed words in their order.
#pragma once

#include "csearchrecordpage.h"

class QLineEdit;

class CSearchByDiagnosis : public CSearchRecordPage {
    Q_OBJECT

public:
    explicit CSearchByDiagnosis(QWidget *parent = nullptr);

    void Query() override;
    QLineEdit *text() const { return m_text; }

private:
    QLineEdit *m_text;
};
