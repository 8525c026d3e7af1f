// The checks before a registration or a first examination of a patient today.
#pragma once

// False (with a message) when the patient has an unfinished registration
// today, and without a database connection.
bool CanRegisterToday(const char *patientId);
// True only when the patient registered today and was not triaged yet.
bool CanStartFirstExam(const char *patientId);
