// A library of another party that the module opens at run time by path:
// where Config.xml says it lies, opening and closing it, and looking up its
// functions by export name. The clinic installs these libraries; a build
// without them runs on without the features they bring.
#pragma once

#include <QString>

class CVendorLibrary {
public:
    CVendorLibrary() = default;
    ~CVendorLibrary() = default;   // the owner decides whether the library stays loaded
    CVendorLibrary(const CVendorLibrary &) = delete;
    CVendorLibrary &operator=(const CVendorLibrary &) = delete;

    // The path set in Config.xml group "Libraries" under key, else fileName
    // in the program's folder; a relative setting counts from that folder.
    static QString ConfiguredPath(const char *key, const QString &fileName);
    static QString ProgramFolder();

    bool Open(const QString &path);
    void Close();
    bool IsOpen() const { return m_handle != nullptr; }
    // nullptr when the library is closed or lacks the export.
    void *Resolve(const char *name) const;
    template <typename Function>
    Function Get(const char *name) const
    {
        return reinterpret_cast<Function>(Resolve(name));
    }
    // The loader's reason for the last failure, for the line after the module's own.
    const QString &LastError() const { return m_error; }

private:
    void *m_handle = nullptr;
    QString m_error;
};
