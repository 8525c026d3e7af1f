// A search page over one record text (diagnosis or treatment): patients whose
// text in the visit range holds the typed words in their order.
#pragma once

#include "csearchrecordpage.h"

class QLineEdit;

class CSearchByRecordText : public CSearchRecordPage {
    Q_OBJECT

public:
    // label: the text's name in the page's sentence; column: ZD or ZL;
    // caption: the heading of the grid column that shows it.
    CSearchByRecordText(const char *label, const char *column, const char *caption, QWidget *parent = nullptr);

    void Query() override;
    QLineEdit *text() const { return m_text; }

private:
    const char *m_column;
    const char *m_caption;
    QLineEdit *m_text;
};
