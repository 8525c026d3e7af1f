// The phone box driver as a shared library opened at run time. The library
// named by Config.xml SysConfig/PhoneBoxLibrary (default qnviccub.so beside
// the program) must export the six calls below with C linkage; a library
// that is missing answers Open with 0 (box not available), one that lacks a
// call answers it with -198 (not a valid driver).
//
//   int qnv_open(int, int, int)                              open the box
//   int qnv_query(int channel, int what)                     query
//   int qnv_set(int channel, int what, int value)            per-channel setting
//   int qnv_register(int channel, int what, sink, void *context, int, int)
//   int qnv_dial(int channel, int mode, int reserved, const char *number)
//   int qnv_close(int, int)                                  close the box
#pragma once

#include "phonebox.h"
#include "vendorlibrary.h"

class CPhoneBoxLibrary : public IPhoneBox {
public:
    explicit CPhoneBoxLibrary(const QString &path);
    ~CPhoneBoxLibrary() override;
    CPhoneBoxLibrary(const CPhoneBoxLibrary &) = delete;
    CPhoneBoxLibrary &operator=(const CPhoneBoxLibrary &) = delete;

    // The configured path, relative paths taken from the program's folder.
    static QString ConfiguredPath();

    int Open() override;
    int Query(int channel, int what) override;
    void Set(int channel, int what, int value) override;
    void RegisterSink(int channel, int what, PHONE_EVENT_SINK sink, void *context) override;
    int Dial(int channel, const QString &number) override;
    void Close() override;

private:
    using OpenFn = int (*)(int, int, int);
    using QueryFn = int (*)(int, int);
    using SetFn = int (*)(int, int, int);
    using RegisterFn = int (*)(int, int, PHONE_EVENT_SINK, void *, int, int);
    using DialFn = int (*)(int, int, int, const char *);
    using CloseFn = int (*)(int, int);

    bool Resolve();

    CVendorLibrary m_library;
    bool m_valid = false;
    OpenFn m_open = nullptr;
    QueryFn m_query = nullptr;
    SetFn m_set = nullptr;
    RegisterFn m_register = nullptr;
    DialFn m_dial = nullptr;
    CloseFn m_close = nullptr;
};
