// The patient list, the first list of the work list: the clinic's patients
// (all, or those seen in the last days) with a tick box per row for sending
// messages. The patient id rides in the hidden cell name of column 1.
#pragma once

#include <QString>

class CGridCtrl;

struct PATIENT_LIST_ROW {
    QString id;
    QString name;
    QString str1;
    QString firstDate;
    QString firstDoctor;
    QString lastDoctor;
    QString note;
};

class CPatientList {
public:
    explicit CPatientList(CGridCtrl *grid);

    void Setup();
    CGridCtrl *Grid() const { return m_grid; }
    // Appends a row; returns it.
    int AddRow(const PATIENT_LIST_ROW &row);
    // The first row of the patient, else -1.
    int FindRow(const QString &id) const;
    QString PatientId(int row) const;
    // Ticked, or (for a row not ticked) its check cell reports itself selected.
    bool IsMarked(int row) const;
    void Clear();

private:
    CGridCtrl *m_grid;
};
