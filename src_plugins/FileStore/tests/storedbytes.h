// For the file store's tests: the bytes of a stored file, empty when none.
#pragma once

#include <QByteArray>
#include <QFile>

inline QByteArray StoredBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
