// The files of the attachment service below its store folder, one file per
// stored attachment in a folder per day. Every path is opened part by part
// from the store's root without following links, so no name reaches outside;
// a file is written to a temporary beside it and renamed when complete.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class CAttachmentStore {
public:
    explicit CAttachmentStore(const QString &root);

    const QString &Root() const { return m_root; }
    // Why this process cannot keep files in the store (the folder made when
    // missing); empty when it can.
    QString WriteProblem() const;
    // Stores the bytes under a name of CStorageName; false when nothing was stored.
    bool Store(const QString &name, const char *data, size_t size) const;
    // An unnamed file in the store's folder for an upload streaming in, gone
    // when closed unless adopted; -1 when it cannot be made.
    int OpenIncoming() const;
    // Appends to an incoming file.
    bool WriteIncoming(int fd, const char *data, size_t size) const;
    // Gives the uploaded file the name, as Store would; the caller still closes fd.
    bool Adopt(const QString &name, int fd) const;
    // False for an invalid or missing name, a link on its path or a read error.
    bool Fetch(const QString &name, QByteArray *bytes) const;
    // The stored file opened for reading (the caller closes it) and its
    // size; -1 where Fetch would fail.
    int Open(const QString &name, qint64 *size) const;
    // True when the file is gone afterwards, a missing one too; false for an
    // invalid name, a link on the path or a failed delete.
    bool Delete(const QString &name) const;

private:
    enum class Folder { Open, Missing, Refused };
    // The day folder of a name's parts as a descriptor (caller closes), made
    // when create is set.
    Folder OpenDayFolder(const QStringList &parts, bool create, int *fd) const;
    bool WriteFile(int dayFolder, const QString &file, const char *data, size_t size) const;

    QString m_root;
};
