#include "patientglobals.h"

CPatientRecord CurrentPatient;
WORKER_ITEM EmptyWorkerItem;
PATIENT_OPTIONS PatientOptions;
PATIENT_PARAMETERS PatientParameters;
