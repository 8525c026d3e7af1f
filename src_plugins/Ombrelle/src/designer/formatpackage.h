// A format package (".sgp"): a compound file whose root holds one
// sub-storage per carried file, named like the file, with the file's bytes
// in a stream of the same name and its length in a 32-byte stream "Length"
// (decimal text, then NUL). Written and read through libgsf, so packages
// made by other installations open; names are UTF-8 here and UTF-16 in
// the file.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class CFormatPackage {
public:
    struct Member {
        QString name;
        QByteArray data;
    };
    // BadLength: "Length" is no number or not the stream's byte count.
    enum class ReadResult { Done, NotStorage, NoLength, NoData, BadLength };

    CFormatPackage();
    ~CFormatPackage();
    CFormatPackage(const CFormatPackage &) = delete;
    CFormatPackage &operator=(const CFormatPackage &) = delete;

    // Longest element name the compound file holds (UTF-16 units).
    static constexpr int kMaxName = 31;

    // Creates the package with the members in order; on failure the
    // partial file is removed and failedName names the member (empty when
    // the file itself could not be made).
    static bool Write(const QString &path, const QList<Member> &members, QString *failedName);

    // False when the file is not a compound file.
    bool Open(const QString &path);
    // The root's elements in the order the storage gives them.
    QStringList Names() const;
    // A member's bytes, only when its "Length" gives their count exactly.
    ReadResult Read(const QString &name, QByteArray &data) const;

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};
