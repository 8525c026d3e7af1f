// Names of stored files: "YYYY\MM\DD\<32 upper-case hex>[.ext]", with "\" on
// the wire and "/" on disk. A name from a client is used only when it has
// exactly this form, so it can never lead outside the store.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class CStorageName {
public:
    // A new name for a file stored on date; ext is "" or ".xyz".
    static QString New(const QDate &date, const QString &ext);
    // ".", then the last three characters of a client's file name when it
    // has at least three and they are letters, digits, ".", "_" or "-"; else "".
    static QString ExtensionOf(const QString &clientName);
    static bool IsValid(const QString &name);
    // The four parts of a valid name: year, month, day and file; empty otherwise.
    static QStringList Parts(const QString &name);
};
