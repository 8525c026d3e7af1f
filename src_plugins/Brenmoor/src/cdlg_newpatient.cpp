/*
 * Builds a dialog from two mode flags; the overload taking a search text delegates with
 * registerVisit true, then stores it.
 */
#include "cdlg_newpatient.h"

CDlg_NewPatient::CDlg_NewPatient(bool newPatient, bool registerVisit, QWidget *parent)
    : QDialog(parent)
    , m_newPatient(newPatient)
    , m_registerVisit(registerVisit)
{
    setWindowTitle(QStringLiteral("新增患者"));
}

CDlg_NewPatient::CDlg_NewPatient(bool newPatient, const QString &searchText, QWidget *parent)
    : CDlg_NewPatient(newPatient, true, parent)
{
    m_searchText = searchText;
}
