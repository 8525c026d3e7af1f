// Members are opened one at a time: minizip keeps a single current member.
#include "zippackage.h"

#include <unzip.h>

CZipPackage::CZipPackage(const QString &path)
    : m_zip(unzOpen64(path.toLocal8Bit().constData()))
{
}

CZipPackage::~CZipPackage()
{
    CloseMember();
    if (m_zip)
        unzClose(m_zip);
}

bool CZipPackage::OpenMember(const QString &name)
{
    CloseMember();
    // 2 is minizip's "any letter case".
    if (!m_zip || unzLocateFile(m_zip, name.toUtf8().constData(), 2) != UNZ_OK || unzOpenCurrentFile(m_zip) != UNZ_OK)
        return false;
    m_memberOpen = true;
    return true;
}

int CZipPackage::ReadMember(char *buffer, int size)
{
    if (!m_memberOpen)
        return -1;
    const int got = unzReadCurrentFile(m_zip, buffer, unsigned(size));
    if (got != 0)
        return got < 0 ? -1 : got;
    // The checksum is only known once the member is read to its end.
    m_memberOpen = false;
    return unzCloseCurrentFile(m_zip) == UNZ_OK ? 0 : -1;
}

void CZipPackage::CloseMember()
{
    if (m_memberOpen)
        unzCloseCurrentFile(m_zip);
    m_memberOpen = false;
}
