/*
 * A search dialog that its parent, when one is given, deletes.
 */
#include "csearchbyfriend.h"

CSearchByFriend::CSearchByFriend(QWidget *parent)
    : QDialog(parent)
{
}

void CSearchByFriend::Query() {}
