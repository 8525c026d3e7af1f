// See cdrlink.h.
#include "cdrlink.h"

#include "devicepatient.h"

#include "messagebox.h"
#include "trace.h"

#include <cerrno>

namespace {

// No automation server on this platform: the class is not registered.
std::unique_ptr<ICdrAutomation> NoCdrServer(int *error)
{
    *error = ENOENT;
    return nullptr;
}

} // namespace

CCdrLink::CCdrLink(PFN_BUS_SEND busSend)
    : m_busSend(busSend)
    , m_factory(&NoCdrServer)
{
}

void CCdrLink::Acquire(const PATIENT_ID_NAME &patient)
{
    const QString chart = DevicePatient::CurrentChartNumber(m_busSend);
    const DevicePatient::NameParts name = DevicePatient::SplitName(patient.name);
    try {
        int error = 0;
        std::unique_ptr<ICdrAutomation> cdr = m_factory(&error);
        if (!cdr) {
            ShowMessageBox(QStringLiteral("没有找到CDR软件,Error = %1").arg(error), QString());
            return;
        }
        cdr->OpenPatients();
        if (!cdr->PatientExists(name.surname, name.given, chart) && cdr->NewPatient()) {
            cdr->SetNewPatient(name.given, name.surname, chart);
            cdr->AddNewPatient(false);
        }
        cdr->SetShown(true);
        cdr->Activate();
        if (const int32_t window = cdr->Window())
            cdr->RaiseWindow(window);
    } catch (const CdrAutomationError &failure) {
        ShowMessageBox(QString::fromUtf8(failure.what()), QStringLiteral("COM Error"), QMessageBox::Ok, QMessageBox::Critical);
    } catch (const std::exception &failure) {
        // Any other failure of the link ends the request; the next one starts from the factory.
        Trace("FENWARRA: CDR request ended: %s", failure.what());
    }
}
