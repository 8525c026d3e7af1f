// The check every module makes before work that needs a patient: asks the
// patient module who is current and, when asked to, tells the user to pick one.
#pragma once

#include "bus.h"

// True exactly when a patient is current; out then holds his id and name.
// False for a null out, and on a bus where nobody answers. A module whose
// windows word the prompt otherwise passes its own text.
bool GetSelectedPatient(PFN_BUS_SEND busSend, PATIENT_ID_NAME *out, bool prompt,
                        const char *promptText = "请选择一个患者！");

// The id of the current patient's last doctor; empty without one. The patient
// module answers with two strings, id and name, so the room is made here once.
QString SelectedPatientLastDoctor(PFN_BUS_SEND busSend);
