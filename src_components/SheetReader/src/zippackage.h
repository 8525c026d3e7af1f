// A zip archive (an Open XML package) read member by member with minizip.
// A member is streamed in chunks: nothing here holds a whole part, so a
// caller bounds what it keeps by what it reads.
#pragma once

#include <QString>

class CZipPackage {
public:
    explicit CZipPackage(const QString &path);
    ~CZipPackage();
    CZipPackage(const CZipPackage &) = delete;
    CZipPackage &operator=(const CZipPackage &) = delete;

    bool IsOpen() const { return m_zip != nullptr; }

    // Opens a member by name in any letter case, closing the one open
    // before; false when it is missing or cannot be opened.
    bool OpenMember(const QString &name);
    // The next bytes of the open member: the count read, 0 at its end (its
    // checksum then checked), -1 when it is damaged.
    int ReadMember(char *buffer, int size);
    void CloseMember();

private:
    void *m_zip;
    bool m_memberOpen = false;
};
