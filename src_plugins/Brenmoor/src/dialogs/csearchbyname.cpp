/*
 * A search dialog that its parent, when one is given, owns.
 */
#include "csearchbyname.h"

CSearchByName::CSearchByName(QWidget *parent)
    : QDialog(parent)
{
}

void CSearchByName::Query() {}
