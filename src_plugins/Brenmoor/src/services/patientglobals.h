// Module-wide state of the patient module shared by its windows and
// handlers: the current patient, the empty staff entry of the doctor lists,
// the workstation options of Config.xml and the system parameters read at
// start-up.
#pragma once

#include "bus.h"
#include "patientrecord.h"

#include <QString>

// Config.xml SysConfig options (and DBConnect/bKeepAlive) of this workstation.
struct PATIENT_OPTIONS {
    bool bOrderByBLH = false;
    bool bAllPatient = false;
    int nRecentDate = 30;
    bool bLastDocEmpty = false;
    bool bCaller = false;
    bool bNotifyDoc = false;
    bool bFileMode = false;
    bool bKeepAlive = false;
};

// System parameters the module reads once at start-up.
struct PATIENT_PARAMETERS {
    int transLog = 0;
    int patlogMode = 0;
    int firstExam = 0;
    QString specialUser;
    bool IsBrisko() const { return specialUser == QLatin1String("Brisko"); }
};

// Detached; no patient is current while its id is empty.
extern CPatientRecord CurrentPatient;
// Item data of the doctor-list entries that stand for no doctor.
extern WORKER_ITEM EmptyWorkerItem;
extern PATIENT_OPTIONS PatientOptions;
extern PATIENT_PARAMETERS PatientParameters;
