/*
 * Titles the form and answers AskSaveChanges with true, so a caller that asks is not held back.
 */
#include "ckvbasicinfoform.h"

CKvBasicInfoForm::CKvBasicInfoForm(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("患者信息"));
}

void CKvBasicInfoForm::ShowPatient() {}

bool CKvBasicInfoForm::AskSaveChanges()
{
    return true;
}

void CKvBasicInfoForm::LoadPhoto() {}

void CKvBasicInfoForm::OnNetRecord(const NET_RECORD *, bool) {}
