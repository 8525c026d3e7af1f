// The data of NET_PATIENT_REGISTRATION_CHANGED: registration id, doctor,
// patient, wished doctor (34 bytes each, NUL-padded), a time (20 bytes) and
// the visit's aim (NUL-terminated, to the end; the record grows to fit it,
// up to NET_RECORD_MAX_LEN).
#pragma once

#include "netslots.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

constexpr int kRegEventDoctor = 34;
constexpr int kRegEventPatient = 68;
constexpr int kRegEventFavorit = 102;
constexpr int kRegEventTime = 136;
constexpr int kRegEventAim = 156;

// What the record's length counts past the time: nothing (the accept sends no
// aim), the aim's bytes, or the aim's bytes and two more (the registration dialog).
enum class RegEventLength { NoAim, Aim, AimAndTwo };

struct REGISTRATION_EVENT {
    QString registration;
    QString doctor;
    QString patient;
    QString favorit;
    QString time;
    QString aim;

    QByteArray Bytes(RegEventLength rule = RegEventLength::Aim) const;
    // Reads a record of len bytes (shorter records leave the missing fields empty).
    static REGISTRATION_EVENT Read(const void *data, uint32_t len);
};

// Sends NET_PATIENT_REGISTRATION_CHANGED with the event to every workstation.
void AnnounceRegistrationChanged(const REGISTRATION_EVENT &event, RegEventLength rule = RegEventLength::Aim);
