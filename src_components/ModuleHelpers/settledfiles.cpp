// See settledfiles.h.
#include "settledfiles.h"

QFileInfoList CSettledFiles::Settled(const QFileInfoList &entries)
{
    QFileInfoList settled;
    QHash<QString, FileStamp> now;
    for (QFileInfo info : entries) {
        info.refresh();   // a QFileInfo may hold the stamp of an earlier look
        if (info.size() <= 0)
            continue;
        const QString path = info.absoluteFilePath();
        const FileStamp stamp{info.size(), info.lastModified()};
        now.insert(path, stamp);
        if (m_seen.value(path) == stamp)
            settled << info;
    }
    m_seen = now;
    return settled;
}
