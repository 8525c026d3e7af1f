/*
 * A search dialog whose lifetime follows the parent, when one is given.
 */
#include "csearchbyfirstdoctor.h"

CSearchByFirstDoctor::CSearchByFirstDoctor(QWidget *parent)
    : QDialog(parent)
{
}

void CSearchByFirstDoctor::Query(int *) {}

void CSearchByFirstDoctor::FillDoctors() {}
