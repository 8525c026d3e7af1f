/*
 * Constructs the page as a child of the given parent.
 */
#include "csearthbybirthday.h"

CSearthByBirthday::CSearthByBirthday(QWidget *parent)
    : QDialog(parent)
{
}

void CSearthByBirthday::Query() {}
