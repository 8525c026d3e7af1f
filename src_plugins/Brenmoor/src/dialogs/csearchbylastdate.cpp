/*
 * A search dialog that belongs to the parent passed in, if any.
 */
#include "csearchbylastdate.h"

CSearchByLastDate::CSearchByLastDate(QWidget *parent)
    : QDialog(parent)
{
}

void CSearchByLastDate::Query(int *) {}
