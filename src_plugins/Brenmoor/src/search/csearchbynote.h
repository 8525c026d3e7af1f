// Search page "患者备注查询" of the combined search window.
#pragma once

#include "csearchpage.h"

class CSearchByNote : public CSearchPage {
    Q_OBJECT

public:
    explicit CSearchByNote(QWidget *parent = nullptr);

    void Query();

private:
    QLineEdit *m_text;
};
