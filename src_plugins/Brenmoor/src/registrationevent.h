// The data of NET_PATIENT_REGISTRATION_CHANGED: registration id, doctor,
// patient, wished doctor (34 bytes each, NUL-padded), a time (20 bytes) and
// the visit's aim (NUL-terminated, to the end), in a zero-filled 256-byte
// buffer. Accept sends no aim (len 156); the others send 156 + its length.
#pragma once

#include <QString>

#include <cstdint>

constexpr int kRegEventDoctor = 34;
constexpr int kRegEventPatient = 68;
constexpr int kRegEventFavorit = 102;
constexpr int kRegEventTime = 136;
constexpr int kRegEventAim = 156;
constexpr int kRegEventSize = 256;

struct REGISTRATION_EVENT {
    QString registration;
    QString doctor;
    QString patient;
    QString favorit;
    QString time;
    QString aim;
    bool withAim = true;

    // Writes the record into buffer; returns its len.
    uint32_t Write(char (&buffer)[kRegEventSize]) const;
    // Reads a record of len bytes (shorter records leave the missing fields empty).
    static REGISTRATION_EVENT Read(const void *data, uint32_t len);
};

// The NUL-terminated text of a record's field at offset, at most width bytes,
// never reading past len.
QString ReadNetText(const void *data, uint32_t len, int offset, int width);

// Sends NET_PATIENT_REGISTRATION_CHANGED with the event to every workstation.
void AnnounceRegistrationChanged(const REGISTRATION_EVENT &event);
