// Search page "患者治疗记录查询": patients whose 治疗 text holds the typed words in their order.
#pragma once

#include "csearchrecordpage.h"

class QLineEdit;

class CSearchByTreatment : public CSearchRecordPage {
    Q_OBJECT

public:
    explicit CSearchByTreatment(QWidget *parent = nullptr);

    void Query() override;
    QLineEdit *text() const { return m_text; }

private:
    QLineEdit *m_text;
};
