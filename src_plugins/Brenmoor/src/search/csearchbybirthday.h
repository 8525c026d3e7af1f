// Search page "患者生日查询" of the combined search window: one day of any
// year (month or day may be left open), or a range of days that may run past
// the year end.
#pragma once

#include "csearchpage.h"

class QRadioButton;

class CSearchByBirthday : public CSearchPage {
    Q_OBJECT

public:
    explicit CSearchByBirthday(QWidget *parent = nullptr);

    void Query();

private:
    // The range's "MMdd" bounds; false after telling which field is missing.
    bool RangeBounds(QString &start, QString &end) const;

    QRadioButton *m_oneDay;
    QRadioButton *m_range;
    QLineEdit *m_month;
    QLineEdit *m_day;
    QLineEdit *m_startMonth;
    QLineEdit *m_startDay;
    QLineEdit *m_endMonth;
    QLineEdit *m_endDay;
};
