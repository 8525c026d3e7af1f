/*
 * A search dialog that its parent, when one is given, deletes.
 */
#include "csearchbyphone.h"

CSearchByPhone::CSearchByPhone(QWidget *parent)
    : QDialog(parent)
{
}

void CSearchByPhone::Query() {}
