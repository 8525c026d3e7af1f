// See deviceacquire.h.
#include "deviceacquire.h"

#include "devicepatient.h"
#include "deviceprogram.h"
#include "devicereceiverwnd.h"
#include "devicesettings.h"
#include "devicetexts.h"
#include "devicewaitcursor.h"
#include "profilefile.h"

#include "messagebox.h"
#include "selectedpatient.h"

#include <QFileInfo>

#include <optional>

namespace {

// Takes an X-ray request from another module and hands the selected patient to the configured
// imaging program. Request filters the source, stores the requester and fetches the patient;
// Dispatch then picks the route by device kind. The three Start methods share BeginProgramHandOff,
// which checks the program path and reads the patient's data, and then pass that data on through a
// profile file or the command line. Kinds without a route of their own go to the receiver. The
// settings, the receiver and the requester slot are held by reference, so they must outlive this
// object.
constexpr intptr_t kXRaySource = 1;

void TellDevice(const char *text)
{
    ShowMessageBox(QString::fromUtf8(text), QString());
}

// IsMale is an exact match, so an empty or unknown sex yields the female word.
QString SexWord(const QString &sex, const char *male, const char *female)
{
    return QString::fromLatin1(DevicePatient::IsMale(sex) ? male : female);
}

// The keys land together or not at all.
bool WriteProfileKeys(const QString &file, const QList<QPair<QString, QString>> &keys)
{
    CProfileFile profile(file, DevicePatient::kProfileEncoding);
    for (const auto &[key, value] : keys)
        profile.WriteString(QStringLiteral("Patient"), key, value);
    return profile.Save();
}

// What kinds 11, 12 and 13 start from: their program checked, the wait
// cursor on, the record number and the patient's columns read.
struct ProgramHandOff {
    QString program;
    QString number;
    QHash<QString, QString> row;
    // Optional because the cursor changes as soon as the object is constructed. It is restored
    // when the hand-off structure goes out of scope, on every return path of the Start methods.
    std::optional<DeviceWaitCursor> wait;

    // A column that was not read gives an empty string.
    QString Value(const char *column) const { return row.value(QString::fromLatin1(column)); }
};

// False after telling the user why (or, silently, without the patient's row).
bool BeginProgramHandOff(PFN_BUS_SEND busSend, const PATIENT_ID_NAME &patient, const QString &path, const QString &programName,
                         const char *columns, ProgramHandOff &out)
{
    // Only the end of the path is compared, ignoring case. Callers cut a fixed number of
    // characters off the path later and rely on this check.
    if (path.isEmpty() || path.right(programName.size()).compare(programName, Qt::CaseInsensitive) != 0) {
        TellDevice(DeviceText::kBadProgramPath);
        return false;
    }
    out.program = path;
    out.wait.emplace();
    // The number comes before the row, so a patient without one is reported and no query is made
    // for him.
    out.number = DevicePatient::ChartNumber(busSend, patient.id);
    if (out.number.isEmpty()) {
        TellDevice(DeviceText::kNoChartNumber);
        return false;
    }
    return DevicePatient::ReadRow(busSend, patient.id, columns, out.row);
}

} // namespace

CDeviceAcquire::CDeviceAcquire(PFN_BUS_SEND busSend, const DeviceSettings &settings, CDeviceReceiverWnd &receiver,
                               MODULE_HANDLE &requester)
    : m_busSend(busSend)
    , m_settings(settings)
    , m_receiver(receiver)
    , m_requester(requester)
{
}

void CDeviceAcquire::Request(MODULE_HANDLE requester, intptr_t source)
{
    // Other sources leave the stored requester untouched.
    if (source != kXRaySource)
        return;
    // Stored before the device and patient checks, so the slot changes even when the request then
    // ends without a hand-off.
    m_requester = requester;
    if (m_settings.Device_Type == DeviceKind::kNone)
        return;
    PATIENT_ID_NAME patient;
    if (!GetSelectedPatient(m_busSend, &patient, true))
        return;
    Dispatch(patient);
}

void CDeviceAcquire::Dispatch(const PATIENT_ID_NAME &patient)
{
    switch (m_settings.Device_Type) {
    case DeviceKind::kSilent:
        return;
    case DeviceKind::kSchick:
    case DeviceKind::kEzBridge:
    case DeviceKind::kDbswin:
        // A kind nobody registered through SetVendorKind is ignored without a message.
        if (m_vendorKinds.contains(m_settings.Device_Type))
            m_vendorKinds.value(m_settings.Device_Type)(patient);
        return;
    case DeviceKind::kApixia:
        StartApixia(patient);
        return;
    case DeviceKind::kSmartV:
        StartSmartV(patient);
        return;
    case DeviceKind::kMeyer:
        StartMeyer(patient);
        return;
    default:
        // The patient is not passed along here; the receiver is called without arguments.
        m_receiver.HandOffToDevice();
    }
}

void CDeviceAcquire::StartApixia(const PATIENT_ID_NAME &patient)
{
    ProgramHandOff start;
    if (!BeginProgramHandOff(m_busSend, patient, m_settings.APIXIA, QStringLiteral("DIGIREX.exe"), "birthdaydate,sex", start))
        return;
    const QString &program = start.program;
    const QString birth = start.Value("birthdaydate");
    QList<QPair<QString, QString>> keys = {
        {QStringLiteral("ID"), start.number},
        {QStringLiteral("Gender"), SexWord(start.Value("sex"), "Male", "Female")},
        {QStringLiteral("Last"), patient.name},
    };
    // The date is cut by position, so it must be exactly eight characters: "19900517" gives Year
    // 1990, Month 05, Day 17. With any other length the three keys are left out and the hand-off
    // goes on.
    if (birth.size() == 8)
        keys << qMakePair(QStringLiteral("Year"), birth.left(4)) << qMakePair(QStringLiteral("Month"), birth.mid(4, 2))
             << qMakePair(QStringLiteral("Day"), birth.right(2));
    // The program's file name has 11 characters and the path was checked to end in it, so the cut
    // leaves the folder with its separator.
    const QString file = program.left(program.size() - 11) + QStringLiteral("Switch.ini");
    // The program is started only after the file is written, so it does not open with the data of
    // an earlier patient.
    if (WriteProfileKeys(file, keys))
        DeviceProgram::Start(program);
    else
        TellDevice(DeviceText::kProfileNotWritten);
}

void CDeviceAcquire::StartSmartV(const PATIENT_ID_NAME &patient)
{
    ProgramHandOff start;
    if (!BeginProgramHandOff(m_busSend, patient, m_settings.SMARTV, QStringLiteral("SmartV.exe"), "birthdaydate,sex", start))
        return;
    QStringList arguments = {QStringLiteral("-id") + start.number};
    const DevicePatient::NameParts name = DevicePatient::SplitName(patient.name);
    // A name under two bytes cannot be split, and both name arguments are then left out.
    if (name.split)
        arguments << QStringLiteral("-F") + name.surname << QStringLiteral("-L") + name.given;
    arguments << QStringLiteral("-S") + SexWord(start.Value("sex"), "M", "F");
    const QString birth = start.Value("birthdaydate");
    // "19900517" becomes "-B1990-05-17"; a birthday of another length is left out.
    if (birth.size() == 8)
        arguments << QStringLiteral("-B%1-%2-%3").arg(birth.left(4), birth.mid(4, 2), birth.right(2));
    DeviceProgram::Start(start.program, arguments);
}

void CDeviceAcquire::StartMeyer(const PATIENT_ID_NAME &patient)
{
    ProgramHandOff start;
    if (!BeginProgramHandOff(m_busSend, patient, m_settings.MEYER, QStringLiteral("COP.exe"), "address,mobile,birthdaydate,sex",
                             start))
        return;
    const QString &program = start.program;
    // The program sits in a folder beside config (…/bin/COP.exe); a path too
    // short for that keeps to the program's own folder, never the working one.
    const QString root = program.size() > 11 ? program.left(program.size() - 11) : QFileInfo(program).path() + u'/';
    // The 11 characters cut are "bin/COP.exe": "D:/M/bin/COP.exe" gives
    // "D:/M/config/HIS-MEYER.ini".
    const QString file = root + QStringLiteral("config/HIS-MEYER.ini");
    bool written = WriteProfileKeys(file, {
        {QStringLiteral("Name"), patient.name},
        {QStringLiteral("ID"), start.number},
        {QStringLiteral("Address"), start.Value("address")},
        {QStringLiteral("TelephoneNumbers"), start.Value("mobile")},
    });
    const QString birth = start.Value("birthdaydate");
    // Unlike the other two programs, this one is not started without a full birthday. The four
    // keys above have been written by then.
    if (birth.size() != 8) {
        TellDevice(DeviceText::kNoFullBirthday);
        return;
    }
    // The second write is skipped when the first failed, and either failure leads to the one
    // message below.
    written = written && WriteProfileKeys(file, {
        {QStringLiteral("BirthDate"), birth},
        {QStringLiteral("BirthTime"), QStringLiteral("010101")},
        {QStringLiteral("Sex"), SexWord(start.Value("sex"), "M", "F")},
    });
    if (written)
        DeviceProgram::Start(program, {QStringLiteral("TRUE")});
    else
        TellDevice(DeviceText::kProfileNotWritten);
}
