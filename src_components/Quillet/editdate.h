// The date edit: a masked edit for dates typed as digits (YYYYMMDD behind
// the date mask) that refuses an impossible month or day as it is typed.
#pragma once

#include "medit.h"

class CEditDate : public CmEdit
{
    Q_OBJECT

public:
    static constexpr const char *DateMask = "[12][90][0-9][0-9]-[01][0-9]-[0-3][0-9]";

    explicit CEditDate(QWidget *parent = nullptr);
    ~CEditDate() override;

    void OnChar(char32_t character) override;

    // Whether digits YYYYMM[DD] (or fewer) hold no impossible month or day.
    static bool IsPossibleDate(const QString &digits);

signals:
    // A refused digit, sounded as a beep.
    void dateRefused();
};
