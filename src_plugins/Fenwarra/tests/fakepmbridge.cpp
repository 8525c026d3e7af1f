// A stand-in for the Planmeca bridge library, opened by the tests through the
// real dlopen path. FAKE_PM_KNOWN lists the patient ids it knows, FAKE_PM_IMAGES
// each one's image count, FAKE_PM_UPDATE the update's code; every call is
// appended as a line to the file FAKE_PM_LOG.
#include <QFile>
#include <QSet>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Answers the bridge calls from a set of known patients and from environment variables. Selecting
// looks the id up in the set and inserting adds to it, so a patient created through the bridge is
// found by the next selection. The set is filled once, on first use, so a later change of its
// variable has no effect on it, while counts and codes are read afresh at each call.
QSet<QString> *fakePmKnown = nullptr;

void FakePmLog(const QString &line)
{
    // Opened and closed for one line at a time, so a test can read or remove the file between two
    // calls.
    QFile log(qEnvironmentVariable("FAKE_PM_LOG"));
    if (log.open(QIODevice::Append))
        log.write((line + u'\n').toUtf8());
}

QSet<QString> &FakePmKnown()
{
    if (!fakePmKnown) {
        fakePmKnown = new QSet<QString>;
        for (const QString &id : qEnvironmentVariable("FAKE_PM_KNOWN").split(u',', Qt::SkipEmptyParts))
            fakePmKnown->insert(id);
    }
    return *fakePmKnown;
}

int16_t FakePmEnv(const char *name, int16_t fallback)
{
    // A variable that is set but holds no number gives 0, not the fallback.
    return qEnvironmentVariableIsSet(name) ? int16_t(qEnvironmentVariableIntValue(name)) : fallback;
}

} // namespace

#define FAKE_PM_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_PM_EXPORT int16_t DxStart() { return 0; }
FAKE_PM_EXPORT int16_t DxGetDBStatus() { return FakePmEnv("FAKE_PM_STATUS", 0); }
FAKE_PM_EXPORT int16_t DxExit() { return FakePmLog(QStringLiteral("exit")), 0; }
FAKE_PM_EXPORT int16_t DxSetWindowPlacement(int16_t placement) { return FakePmLog(QStringLiteral("placement:%1").arg(placement)), 0; }

#ifndef FAKE_PM_WITHOUT_SELECT
FAKE_PM_EXPORT int16_t DxSelectPatient(const char *id, int16_t *count)
{
    FakePmLog(QStringLiteral("select:") + QString::fromUtf8(id));
    // An unknown id returns 3 and leaves the count untouched, so the caller may use the count only
    // after a 0.
    if (!FakePmKnown().contains(QString::fromUtf8(id)))
        return 3;
    *count = FakePmEnv("FAKE_PM_IMAGES", 2);
    return 0;
}
#endif

FAKE_PM_EXPORT int16_t DxInsertPatientW(const char *id, const char16_t *family, const char16_t *first, const char *birth,
                                        const char16_t *doctor)
{
    FakePmLog(QStringLiteral("insert:%1,%2,%3,%4,%5")
                  .arg(QString::fromUtf8(id), QString::fromUtf16(family), QString::fromUtf16(first), QString::fromUtf8(birth),
                       QString::fromUtf16(doctor)));
    // Makes the next DxSelectPatient for this id succeed.
    FakePmKnown().insert(QString::fromUtf8(id));
    return 0;
}

FAKE_PM_EXPORT int16_t DxUpdatePatientW(const char *, const char16_t *, const char16_t *, const char *, const char16_t *)
{
    // Leaves no line in the log; a test can tell the outcome only by the returned code.
    return FakePmEnv("FAKE_PM_UPDATE", 0);
}

FAKE_PM_EXPORT int16_t DxCaptureImage(int16_t kind) { return FakePmLog(QStringLiteral("capture:%1").arg(kind)), 0; }

// Capture kind = the index, so index 6 has no name; date and id follow the index.
FAKE_PM_EXPORT int16_t DxInquireImage(int16_t index, unsigned char *record, unsigned char *)
{
    const int32_t kind = index;
    // Plain addition, not a calendar: index 2 gives 20240103, and index 199 gives 20240300, so the
    // reader has to take the date as a bare number.
    const int32_t date = 20240101 + index;
    const int16_t id = int16_t(500 + index);
    // The record is a raw byte buffer, filled at fixed offsets: four bytes at 4 and at 16, two
    // bytes at 40. The dialog's reading must agree with these places and widths.
    std::memcpy(record + 4, &kind, 4);
    std::memcpy(record + 16, &date, 4);
    std::memcpy(record + 40, &id, 2);
    return 0;
}

FAKE_PM_EXPORT int16_t DxGetImage(int16_t index, int16_t eightBits, int16_t enhance, int16_t format, const char *path)
{
    // Logged before the file is opened, so a failed save still shows as a request.
    FakePmLog(QStringLiteral("get:%1,%2,%3,%4").arg(index).arg(eightBits).arg(enhance).arg(format));
    QFile file(QString::fromLocal8Bit(path));
    // Gives 0 only when all seven bytes were written, otherwise 4.
    return file.open(QIODevice::WriteOnly) && file.write("picture") == 7 ? 0 : 4;
}

FAKE_PM_EXPORT int16_t DxOpenImage(int16_t index, int32_t id) { return FakePmLog(QStringLiteral("open:%1,%2").arg(index).arg(id)), 0; }
