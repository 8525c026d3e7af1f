// See patientread.h.
#include "patientread.h"

#include <utility>

// Overwriting the pending read drops a patient still waiting: with A being read, B and then C
// asked for, only C follows.
void CPatientRead::Read(const QString &patientId, ReadRows read)
{
    m_pending = std::move(read);
    m_pendingPatient = patientId;
    StartPending();
}

void CPatientRead::StartPending()
{
    if (!m_pending || m_read.Busy())
        return;
    // Emptied here, so whatever it holds when the read ends was asked for later.
    ReadRows read = std::exchange(m_pending, {});
    const QString patient = m_pendingPatient;
    m_read.Start([this, read = std::move(read), patient]() -> CBackgroundRead::Apply {
        CBackgroundRead::Apply apply = read(patient);
        return [this, apply = std::move(apply)] {
            // Another patient chosen meanwhile: these rows are his no more.
            if (!m_pending && apply)
                apply();
            StartPending();
        };
    });
}
