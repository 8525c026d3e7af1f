/*
 * Creates an empty search page whose Query() does nothing.
 */
#include "csearchbyaddress.h"

CSearchByAddress::CSearchByAddress(QWidget *parent)
    : QDialog(parent)
{
}

void CSearchByAddress::Query() {}
