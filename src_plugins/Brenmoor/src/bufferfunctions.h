// The quick-lookup cache of all patients: one block of NUL-terminated
// records "bStop|str1|spell|name|phone|mobile|first_doctor|last_doctor|id",
// each padded with spaces to at least 178 bytes, ending with an empty record.
// The search edit scans the block directly; the bus services look patients
// up through the index. The block lives either in reserved memory, loaded at
// every start, or in pat.dat beside the program, mapped and brought up to
// date from the operation log.
//
// Used from the user-interface thread and the refresh thread; every function
// here takes QuickBufferLock(), and callers that read a record they looked up
// hold it across the lookup and the read.
#pragma once

#include "quickindex.h"

#include <QRecursiveMutex>
#include <QString>

#include <cstdint>

class CPatientRecord;

constexpr int kQuickRecordWidth = 178;
// Address space only: pages are backed when first written. 80 MB held about
// 470,000 patients; a gigabyte leaves room for several million.
constexpr uint32_t kQuickReserveSize = 0x40000000;
constexpr uint32_t kQuickFileGrowth = 0x1000000;    // room to grow of a reused pat.dat
constexpr uint32_t kQuickReserveTail = 208;         // kept back behind capacity
constexpr uint32_t kQuickHeaderSize = 30;
constexpr uint8_t kQuickFileVersion = 4;
constexpr int kQuickLoadPage = 10000;

struct QUICK_BUFFER {
    char *records = nullptr;   // first record; null until a store is open
    int count = 0;             // patients counted (shown as "[%d位]")
    uint32_t used = 0;         // bytes up to just past the last record's NUL
    uint32_t capacity = 0;     // store size less kQuickReserveTail
    bool fileMode = false;
    void *reserved = nullptr;  // memory mode: the reservation
    char *view = nullptr;      // file mode: the mapped pat.dat
    int file = -1;             // file mode: the open pat.dat
    uint32_t mapSize = 0;      // length of the reservation or the mapping
    char refreshTime[20] = {}; // the file is current up to this time
    uint8_t status = 0;        // 0 complete, 1 store full, 2 load query failed
    bool deleteOnClose = false;
    QuickIndex index;
};

extern QUICK_BUFFER QuickBuffer;
QRecursiveMutex &QuickBufferLock();

// Folder of pat.dat and of crash files: the program's folder (the folder of
// the Config.xml in use).
QString QuickFileFolder();

void ReserveQuickBuffer();
void OpenQuickIndexFile();
bool LoadQuickBuffer();
void BuildQuickIndex();
void CloseQuickBuffer();
// The crash path: saves pat.dat without touching the heap.
void CloseQuickStores();

char *LookupQuickRecord(const char *id);
char *FindQuickRecord(const char *id);
bool GetQuickField(const char *record, QString &out, int n);
char *FindQuickField(const char *record, int n);
int QuickRecordTextLength(const char *text);
void ClearQuickRecord(char *record);
void UpdateBufColumn(char *record, const char *text, int n);
// Writes one patient's record from the record's getters.
void UpdateBuf(CPatientRecord *patient, bool isNew);

// Field n of the cached record of a patient, under the lock; false when the
// patient is not cached or the record has no such field.
bool GetCachedPatientField(const char *id, int n, QString &out);

void RefreshQuickBuffer();
// Waits for a running refresh pass to end (module exit).
void StopQuickRefreshThread();
