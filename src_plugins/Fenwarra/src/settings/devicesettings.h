// The workstation's imaging device (group XRayDevice of Config.xml): which
// vendor's software takes the X-ray requests, and where its programs, files
// and library are. Read once at start-up, changed only by the settings page.
#pragma once

#include <QString>


namespace DeviceKind {
constexpr int kNone = -1;
constexpr int kKodak = 2;
constexpr int kSidexis = 3;
constexpr int kPlanmeca = 4;
constexpr int kSchick = 5;
constexpr int kSilent = 6;   // offered by no radio button: nothing after the patient check
constexpr int kEzBridge = 7;
constexpr int kVixWin = 8;
constexpr int kCliniview = 9;
constexpr int kDbswin = 10;
constexpr int kApixia = 11;
constexpr int kSmartV = 12;
constexpr int kMeyer = 13;
} // namespace DeviceKind

struct DeviceSettings {
    int Device_Type = 0;
    QString MailBoxFile_SIDEXIS;
    QString MailBoxFile_PM;
    bool Receive_New = false;
    QString Kodak;
    QString Sirona;
    QString VixWin;
    QString CLINIVIEW;
    QString DBSWIN;
    QString APIXIA;
    QString SMARTV;
    QString MEYER;
    // Where CLINIVIEW looks for its hand-off file; not on the page. Empty: the
    // CLINIVIEW program's folder.
    QString WinDir;
    // The Planmeca software's folder (its PmBridge library is in Program/);
    // empty when not set.
    QString Dimaxis;

    // Missing keys take their defaults (kind -1, the two mailbox files under
    // c:\PDATA, Receive_New false, paths empty).
    void Load();
    // The thirteen keys of the page, Device_Type first.
    bool Save() const;

    // The folder of the CLINIVIEW hand-off file.
    QString CliniviewFolder() const;
};
