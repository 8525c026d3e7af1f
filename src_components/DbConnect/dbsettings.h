// The connection settings of this workstation as Config.xml keeps them under
// DBConnect, with the built-in defaults a missing key leaves in place.
#pragma once

#include <QString>

inline constexpr char kDefaultDbPassword[] = "w8";

struct DbSettings {
    QString serverIP = QStringLiteral("127.0.0.1");
    QString dbName = QStringLiteral("zv");
    QString userName = QStringLiteral("zv");
    QString password = QString::fromLatin1(kDefaultDbPassword);   // plain text, in memory only
    int port = 3306;
    bool autoStart = false;
    bool keepAlive = false;
    // Seconds a connection attempt, a read or a write may take before the
    // statement fails: a server host that vanished must not freeze the
    // program for the network's retransmission time. Read only, never written.
    int connectTimeout = 10;
    int readTimeout = 60;
    int writeTimeout = 60;
    // Megabytes of buffer pool for this workstation's private server; 0 = a
    // quarter of the machine's memory. Read only, never written.
    int bufferPoolMb = 0;
    bool noUserInterface = false;   // not stored: the host's answer at start-up
    QString socketPath;             // not stored: a local socket instead of TCP (tests)
};

// Reads DBConnect/* of Config.xml over the defaults; a stored password that
// is not the default is kept scrambled in the file.
DbSettings ReadDbSettings();
// The same keys under another group of Config.xml ("Ralliste/HeadOffice").
DbSettings ReadDbSettings(const QString &group);

// Writes DBConnect/* to Config.xml (created when missing, readable by its
// owner only). False when the file cannot be written: the caller tells the
// user (ConfigNotSavedText) that the settings were not kept.
bool SaveDbConnect(const DbSettings &settings);
