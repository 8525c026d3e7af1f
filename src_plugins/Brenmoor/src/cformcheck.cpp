/*
 * Titles the page and makes it a child of its parent.
 */
#include "cformcheck.h"

CFormCheck::CFormCheck(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("病历首页"));
}

void CFormCheck::LoadCheck() {}
