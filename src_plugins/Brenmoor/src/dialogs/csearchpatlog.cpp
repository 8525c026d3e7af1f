/*
 * A search dialog that its parent, when one is given, owns.
 */
#include "csearchpatlog.h"

CSearchPatlog::CSearchPatlog(QWidget *parent)
    : QDialog(parent)
{
}

void CSearchPatlog::Query(int *) {}

void CSearchPatlog::FillLists() {}
