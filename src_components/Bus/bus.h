// The contract between the host and every module: the bus functions, the
// message ids and the records that travel on the bus. Every module includes
// this header and no other header of another module.
//
// Arguments are pointer-sized so that a record or an out variable can travel
// in them; only the low 16 bits of a message id count.
#pragma once

#include <cstdint>

using MODULE_HANDLE = void *;   // what dlopen returned for the module; nullptr = host

using PFN_BUS_HANDLER = void (*)(intptr_t a, intptr_t b);
using PFN_BUS_REGISTER = void (*)(int id, MODULE_HANDLE owner, PFN_BUS_HANDLER handler);
using PFN_BUS_SEND = void (*)(int id, intptr_t a, intptr_t b);

// One registration, stored by value in the host's handler list.
struct BUS_HANDLER_ENTRY {
    PFN_BUS_HANDLER handler;
    MODULE_HANDLE owner;
    uint16_t id;
};

// The only export of every module, looked up by this undecorated name.
using PFN_PLUGIN_INTERFACE = void (*)(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend);
#define Q8_PLUGIN_INTERFACE_NAME "PluginInterface"
#define Q8_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

inline uint16_t BusMessageId(int id) { return static_cast<uint16_t>(id & 0xFFFF); }

// One pooled database connection with its current result, lent by
// PM_DB_GET_RECORDSET and given back with Release. The order of the nine
// operations is part of the contract between separately built modules.
class IDbRecordset {
public:
    virtual int64_t Query(const char *sql) = 0;          // row count, first row current; -1 on failure
    virtual bool Execute(const char *sql) = 0;
    virtual const char *GetField(const char *column) = 0; // never null; "" when absent or NULL
    virtual bool IsEOF() = 0;
    virtual bool MoveNext() = 0;
    virtual bool MovePrev() = 0;
    virtual bool MoveFirst() = 0;
    virtual void Release() = 0;
    virtual uint32_t GetAffectedRows() = 0;
protected:
    ~IDbRecordset() = default;   // a borrower never deletes it
};

// ---- Message ids -----------------------------------------------------------
// BEGIN MESSAGE IDS
enum : int {
    PM_HOST_INIT = 1,
    PM_HOST_EXIT = 2,
    PM_HOST_START = 3,
    PM_HOST_COMMAND = 4,
    PM_HOST_CLOSE_QUERY = 5,
};
// END MESSAGE IDS

// ---- Shared records --------------------------------------------------------
// BEGIN SHARED RECORDS
// END SHARED RECORDS
