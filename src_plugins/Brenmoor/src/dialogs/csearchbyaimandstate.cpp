/*
 * Creates an empty search page; Query() leaves *page as it is.
 */
#include "csearchbyaimandstate.h"

CSearchByAimAndState::CSearchByAimAndState(QWidget *parent)
    : QDialog(parent)
{
}

void CSearchByAimAndState::Query(int *) {}
