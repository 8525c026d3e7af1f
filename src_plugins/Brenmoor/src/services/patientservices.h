// The patient questions and hooks other modules send over the bus: who is
// current, names, numbers and phones from the quick-lookup cache, visit and
// sealing states, the salutation of text messages, switching the current
// patient and registering a visit, and the photo after an image import.
#pragma once

#include "bus.h"

#include <QString>

class CKvBasicInfoForm;
class CPatientModule;

class CPatientServices {
public:
    explicit CPatientServices(CPatientModule *module);

    void OnPatientChanged();
    void OnSelect(const char *id);
    void OnGetCurrent(PATIENT_ID_NAME *out);
    void OnGetCurrentNumber(QString *out);
    void OnGetName(const char *id, QString *out);
    void OnGetCachedField(const char *id, QString *out, int field);
    void OnDial(const char *number);
    void OnIsFirstVisit(const char *id, bool *out);
    void OnIsActive(const char *id, bool *out);
    void OnVisitedToday(const char *id, bool *out);
    void OnGetQuickSearch(CPindlow **out);
    void OnRegisterVisit(const NEW_PATIENT_SEED *newPatient, QString *text);
    void OnRefusesSms(const char *id, bool *out);
    void OnGetSalutation(const char *id, QString *out);
    void OnGetLastDoctor(QString *out);
    void OnGetFeeType(int32_t *out);
    void OnImageAcquired(MODULE_HANDLE requester, const char *pictureId);

    // The form the user is editing may be left (no form open, or it agrees).
    static bool BasicInfoFormMayBeLeft();
    // The open basic-information form, or null.
    static CKvBasicInfoForm *BasicInfoForm();

private:
    // The first row's column for a statement about one patient; false without a row or connection.
    static bool QueryOne(const QString &sql, const char *column, QString &value, bool &connected);

    CPatientModule *m_module;
};
