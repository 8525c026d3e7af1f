// Kind 10: the patient handed to DBSWIN in pat.txt beside the program, then
// his images not yet in the archive pulled through the interface library
// (opened by path with dlopen, kept for the run) and the clipboard.
#pragma once

#include "bus.h"

#include <QString>

struct DeviceSettings;

class CDbswinLink {
public:
    // requester: the module's slot for the last X-ray requester.
    CDbswinLink(PFN_BUS_SEND busSend, const DeviceSettings &settings, const QString &programFolder,
                const MODULE_HANDLE &requester);
    ~CDbswinLink();   // the library is closed with the module
    CDbswinLink(const CDbswinLink &) = delete;
    CDbswinLink &operator=(const CDbswinLink &) = delete;

    void Acquire(const PATIENT_ID_NAME &patient);

    QString PatientFile() const;
    // The line pat.txt holds; empty after telling the user the birth date is not full.
    static QString PatientLine(const QString &name, const QString &birth, const QString &number, const QString &address,
                               const QString &mobile, bool male);

private:
    bool WritePatientFile(const QString &line);
    bool LoadLibrary();
    void PullImages(const PATIENT_ID_NAME &patient, const QString &number);

    PFN_BUS_SEND m_busSend;
    const DeviceSettings &m_settings;
    QString m_programFolder;
    const MODULE_HANDLE &m_requester;
    void *m_library = nullptr;
};
