/*
 * A search dialog whose lifetime follows the parent, when one is given.
 */
#include "csearchbynote.h"

CSearchByNote::CSearchByNote(QWidget *parent)
    : QDialog(parent)
{
}

void CSearchByNote::Query() {}
