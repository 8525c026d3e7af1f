// What the tool finds at start in Config.xml (the same file as the host's):
// the database connection (DBConnect, read as the host reads it, defaults
// included), the automatic backup folder
// (Backup/AutoFolder, default "backup" beside the program), the attachment
// store (Backup/ImageStore, else the store of the installed attachment
// service, else that of Kestrova beside the program) and the server's
// systemd unit (Backup/ServiceUnit, default "mariadb").
#pragma once

#include "backupconnection.h"
#include "sorvandtoptions.h"

struct SorvandtSetup {
    SorvandtOptions options;
    bool connectionRead = false;   // a server and a database to reach
    BackupConnection connection;
    LocalDbPlace place;
    QString autoFolder;
    QString imageStore;            // empty: no attachment store
    QString serviceUnit;

    static constexpr char kAttachmentUnit[] = "/etc/systemd/system/kestrova.service";

    static SorvandtSetup Read(const SorvandtOptions &options, const QString &programFolder,
                              const QString &attachmentUnit = QString::fromLatin1(kAttachmentUnit));
    // The store the attachment service's unit file runs it on; empty when
    // there is no such unit.
    static QString ServiceStore(const QString &unitFile);
    // The automatic folder, made 0700 when missing; false when it cannot be.
    bool MakeAutoFolder() const;
};
