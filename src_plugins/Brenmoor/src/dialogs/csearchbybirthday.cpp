/*
 * A search dialog that its parent, when one is given, owns.
 */
#include "csearchbybirthday.h"

CSearchByBirthday::CSearchByBirthday(QWidget *parent)
    : QDialog(parent)
{
}

void CSearchByBirthday::Query() {}
