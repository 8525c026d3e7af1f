// Small helpers shared by the patient module's windows and handlers: record
// numbers of new patients, the own-patients condition, state names and
// marks, the doctors' busy counts, and saving the workstation options.
#pragma once

#include <QString>

class Nettleby;

// The record number of a new patient for a numbering mode ("0" to "5");
// an empty mode means the system parameter PatNumberMode. Empty for manual
// numbering, an unknown mode, or when the count cannot be read.
QString MakePatientNumber(QString mode);
// Patients ever created, as the numbering counts them; false without a
// connection or a result.
bool CountCreatedPatients(int &count);

// An SQL condition over table patient: the user's own patients when he
// holds right 1861, else "1=1".
QString GetOwnPatientFilter();


QString GetCureStateName(int state);
// "√" for bit 4 of a registration's state, else "￥" for bit 2.
QString GetPatlogStateMark(int flags);

// worker.state +1 or -1 with the time mark, announced to every workstation.
void UpdateDoctorBusyCount(const char *workerId, const char *timeMark, bool increment);

// Writes the SysConfig options of PatientOptions into Config.xml.
void SaveSysConfig();

// "section IN('',...)" with the checked branches of a directory combo.
QString BuildSectionFilter(Nettleby *combo);

// Sets PatientOptions from Config.xml; false when no XML document can be made.
bool ReadSysConfig();
