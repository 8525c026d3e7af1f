// Which loaded library holds an address, and whether that library is still
// loaded. A table descriptor's prototypes are objects whose code lives in the
// registering module; once the host has freed a module that refused to start,
// nothing may be called on them any more.
#pragma once

#include <QByteArray>

#include <cstdint>

class CModuleRef {
public:
    CModuleRef() = default;
    // The library whose mapping contains the address; unknown when none does.
    static CModuleRef Holding(const void *address);
    // The library that holds an object's table of virtual functions.
    static CModuleRef OfObject(const void *polymorphicObject);

    bool IsKnown() const { return m_known; }
    // True while a library of the same file is loaded at the same place, so
    // the code the address pointed to is there. An unknown reference counts
    // as loaded: it is the program itself or something never unloaded.
    bool IsLoaded() const;

private:
    bool m_known = false;
    uintptr_t m_base = 0;
    QByteArray m_name;
};
