/*
 * A search dialog that belongs to the parent passed in, if any.
 */
#include "csearchbyworkunit.h"

CSearchByWorkUnit::CSearchByWorkUnit(QWidget *parent)
    : QDialog(parent)
{
}

void CSearchByWorkUnit::Query() {}
