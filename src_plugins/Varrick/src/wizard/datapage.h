// What every page of the data wizards has: the operation it was made for
// and the wizard it stands in.
#pragma once

#include <QWizardPage>

class CDataWizard;

class CDataPage : public QWizardPage {
    Q_OBJECT
public:
    CDataPage(int operation, const char *caption, QWidget *parent = nullptr);
    int Operation() const { return m_operation; }

protected:
    CDataWizard *Wizard() const;

private:
    int m_operation;
};
