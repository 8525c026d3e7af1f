/*
 * Maps a whole file read-only and hands out consecutive stretches of it. The deleter carries the
 * size munmap needs, so views sharing the mapping may outlive the reader.
 */
#include "mappedindexfile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

bool MappedIndexFile::Open(const QString &path)
{
    m_mapping.reset();
    m_data = nullptr;
    m_size = 0;
    m_at = 0;
    const int file = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    struct stat info {};
    void *view = MAP_FAILED;
    if (fstat(file, &info) == 0 && info.st_size > 0)
        view = mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, file, 0);
    // A mapping stays valid after its descriptor is closed, so both outcomes of mmap can close
    // here.
    close(file);
    if (view == MAP_FAILED)
        return false;
    const size_t size = size_t(info.st_size);
    m_mapping = std::shared_ptr<const void>(view, [size](const void *at) { munmap(const_cast<void *>(at), size); });
    m_data = static_cast<const char *>(view);
    m_size = size;
    return true;
}

const char *MappedIndexFile::Take(size_t length)
{
    // A refused length leaves m_at where it was.
    if (!m_data || length > Left())
        return nullptr;
    const char *at = m_data + m_at;
    m_at += length;
    return at;
}
