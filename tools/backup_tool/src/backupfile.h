// A database backup file (".dzp"): a compound file whose root holds the
// member storage "<database>.sql" (the dump, zlib-compressed, in a stream of
// the same name, and its byte count in the stream "Length" that every
// compound file here has, see compoundfile.h) and the member storage "manifest" (each table's row
// count, one "name<TAB>count" line per table, laid out the same way).
// Written as a stream, so a dump never has to fit into memory. Files of the
// old platform held table files (.frm, .MYD, .MYI): they are refused.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <memory>

class CBackupFile {
public:
    enum class OpenResult { Ok, NotCompound, OldPlatform, NoDump };

    static constexpr char kManifestName[] = "manifest";

    CBackupFile();
    ~CBackupFile();
    CBackupFile(const CBackupFile &) = delete;
    CBackupFile &operator=(const CBackupFile &) = delete;

    // Writing: Create, BeginData, WriteData..., EndData, AddManifest, Commit.
    // The file is made 0600; Commit flushes it to the disk. A file left
    // unfinished is removed when the object goes.
    bool Create(const QString &path);
    bool BeginData(const QString &memberName);
    bool WriteData(const char *bytes, qint64 size);
    bool EndData();
    bool AddManifest(const QByteArray &text);
    bool Commit();

    // Reading.
    OpenResult Open(const QString &path);
    const QString &DumpName() const { return m_dumpName; }   // "<database>.sql"
    const QByteArray &Manifest() const { return m_manifest; }
    qint64 DataLength() const { return m_dataLength; }
    // Up to size bytes of the data stream from where the last read ended; 0
    // at its end, -1 on failure.
    qint64 ReadData(char *bytes, qint64 size);

private:
    struct Handle;
    void Discard();

    std::unique_ptr<Handle> m_handle;
    QString m_path;
    bool m_committed = false;
    QString m_dumpName;
    QByteArray m_manifest;
    qint64 m_dataLength = 0;
    qint64 m_dataRead = 0;
    qint64 m_dataWritten = 0;
};
