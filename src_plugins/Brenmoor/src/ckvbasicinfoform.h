// The basic-information form of the current patient, opened as a view.
#pragma once

#include <QWidget>

class CKvBasicInfoForm : public QWidget {
    Q_OBJECT

public:
    Q_INVOKABLE explicit CKvBasicInfoForm(QWidget *parent = nullptr);

    // Fills every control from CurrentPatient.
    void ShowPatient();
    // True when the form may be left: nothing changed, or the user dropped or saved the changes.
    bool AskSaveChanges();
    // Shows the picture named by CurrentPatient's photo column.
    void LoadPhoto();
};
