/*
 * Opens as an empty window with just a title set.
 */
#include "cdlgsearchpatient.h"

CDlgSearchPatient::CDlgSearchPatient(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("患者查询"));
}
