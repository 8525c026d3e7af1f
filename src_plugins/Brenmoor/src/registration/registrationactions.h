// The actions on a registration of today's work: accept, return, refer,
// finish and delete. Each checks who may act, writes patlog, records a
// referral where there is one, announces the change to every workstation,
// writes the operation log and keeps the doctor's count of patients in
// treatment.
#pragma once

#include <QString>

enum RegistrationAction {
    kActionAccept = 10,
    kActionReturn = 11,
    kActionDelete = 12,
    kActionFinish = 14,
    kActionReferral = 15,
};

// What today's work shows of the registration the action is for.
struct REGISTRATION_ROW {
    QString patient;
    QString registration;
    QString doctor;
    QString startPatient;
    QString endPatient;
    QString startDoctor;
    bool finished = false;   // the finish-time cell is filled
    bool referred = false;   // the row shows the referral mark
};

class QWidget;

enum class RegistrationOutcome {
    Done,
    Refused,     // told, or the user cancelled
    Overtaken,   // the row moved on at another desk: told; the list is stale
    Failed,
};

// Acts on the registration as stored: judged by its stored row, and written
// on condition it still holds what the action needs. Nothing is announced,
// logged or counted unless the row was changed. window stays painted while
// the write waits for the server.
RegistrationOutcome RunRegistrationAction(int action, const REGISTRATION_ROW &shown, QWidget *window);

// Sets a registration's charge mark (2 charged, 4 paid) in place of the
// other one, keeping the remaining bits of state (the referral bit 8).
QString ChargeMarkStatement(const QString &registration, int mark);
