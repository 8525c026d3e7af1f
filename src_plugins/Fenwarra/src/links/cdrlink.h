// Kind 5: the patient opened in the CDR software through its automation
// object. The automation is an interface; no server for it exists on this
// platform, so the factory of the module fails and says so, and tests bring
// their own.
#pragma once

#include "bus.h"

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

// An error the automation raises: its text is shown under "COM Error".
struct CdrAutomationError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The eight calls of the CDR object (C), its patient object (P) and a new patient (N).
class ICdrAutomation {
public:
    virtual ~ICdrAutomation() = default;
    virtual void OpenPatients() = 0;                                                       // C 8: P
    virtual bool PatientExists(const QString &surname, const QString &given, const QString &chart) = 0;   // P 100
    virtual bool NewPatient() = 0;                                                         // P 6: N, false when empty
    virtual void SetNewPatient(const QString &given, const QString &surname, const QString &chart) = 0;   // N's three properties
    virtual void AddNewPatient(bool value) = 0;                                            // P 104
    virtual void SetShown(bool shown) = 0;                                                 // P property 1
    virtual void Activate() = 0;                                                           // C 7
    virtual int32_t Window() = 0;                                                          // P property 10
    virtual void RaiseWindow(int32_t window) = 0;
};

// A new automation object, or null with the system's error code.
using CdrFactory = std::function<std::unique_ptr<ICdrAutomation>(int *error)>;

class CCdrLink {
public:
    explicit CCdrLink(PFN_BUS_SEND busSend);

    void SetFactory(CdrFactory factory) { m_factory = std::move(factory); }
    void Acquire(const PATIENT_ID_NAME &patient);

private:
    PFN_BUS_SEND m_busSend;
    CdrFactory m_factory;
};
