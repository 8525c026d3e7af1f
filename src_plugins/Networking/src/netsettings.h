// The options of group "Networking" in Config.xml and their defaults.
#pragma once

#include <QString>

#include <cstdint>

struct NetSettings {
    uint16_t mode = 3;                         // 1 local server, 2 multicast, 3 broadcast
    QString groupAddress = QStringLiteral("225.1.2.3");
    uint16_t port = 9002;                      // bound and sent to
    QString localAddress;                      // address to bind to; may be empty
};

// Keeps each default whose key is missing. False only when no XML document
// can be made at all.
bool LoadNetSettings(NetSettings &settings);
// Writes the four keys; false when the file could not be written.
bool SaveNetSettings(const NetSettings &settings);
