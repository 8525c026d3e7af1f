// The picture archive's options of this workstation, kept in Config.xml under
// "Picture": read once at start-up, changed by the page "影像管理". The
// folder watcher reads them from its own thread, so they are handed out as
// copies under a lock.
#pragma once

#include <QString>

struct PictureSettings {
    bool autoJpg = true;      // imports are stored as JPEG
    bool addInfo = false;     // printing asks for diagnosis and plan
    QString autoPath;         // watched folder, optionally ending in a name pattern
    QString printTitle = QStringLiteral("Morvex口腔门诊影像报告单");
    QString printEnd = QStringLiteral("患者签名：________________ 医生签名：_______________");
    bool bShowOuter = false;  // the view lists other branches' pictures too

    bool operator==(const PictureSettings &) const = default;

    // Missing keys keep their defaults; a flag is on only for the exact text
    // "true". At the head office other branches' pictures are always shown.
    static PictureSettings Read(bool headOffice);
    // Writes the five keys the page edits, creating file, group and keys.
    bool Write() const;

    // The module-wide copy.
    static PictureSettings Current();
    static void SetCurrent(const PictureSettings &settings);
};
