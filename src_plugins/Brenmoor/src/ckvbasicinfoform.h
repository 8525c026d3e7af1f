// The basic-information form of the current patient, opened as a view.
#pragma once

#include <QWidget>

struct NET_RECORD;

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
    // A workstation record (WM_NET_RECORD); localEcho true for this workstation's own.
    void OnNetRecord(const NET_RECORD *record, bool localEcho);
};
