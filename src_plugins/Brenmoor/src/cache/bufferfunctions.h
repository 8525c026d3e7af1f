// The quick-lookup cache of all patients: one block of NUL-terminated
// records "bStop|str1|spell|name|phone|mobile|first_doctor|last_doctor|id",
// each padded with spaces to at least 178 bytes, ending with an empty record.
// A '|' inside a value is stored as the full-width bar, so no value splits a
// record. The search edit searches the block through QuickRecordBlock(),
// which asks the text index for the records that may hold a text; the bus
// services look patients up through the id index. The block lives either in
// memory, loaded at every start, or in pat.dat beside the program, mapped and
// brought up to date from the operation log; the text index (pat.idx) and
// the id index (pat.ids) are saved beside it at close, under a stamp of the
// block, so a restart on an unchanged block reads them instead of a pass
// over every record. Either store starts with room
// for what it holds and grows by remapping, so the block may move: hold
// offsets, not pointers, across anything that may append.
#pragma once

#include "quickindex.h"
#include "quicktextindex.h"

#include "recordsearch.h"

#include <QRecursiveMutex>
#include <QString>

#include <cstdint>

class CPatientRecord;

constexpr int kQuickRecordWidth = 178;
// A '|' inside a value, as the block holds it.
inline constexpr char16_t kFullWidthBar = u'\uFF5C';
constexpr uint32_t kQuickInitialSize = 0x1000000;  // a new store; grows by doubling
constexpr uint32_t kQuickFileGrowth = 0x1000000;    // room to grow of a reused pat.dat
constexpr uint32_t kQuickReserveTail = 208;         // kept back behind capacity
constexpr uint32_t kQuickHeaderSize = 30;
constexpr uint8_t kQuickFileVersion = 4;
// The load reads this many ranges of the running number at once, each of at
// least this many numbers.
constexpr int kQuickLoadRanges = 4;
constexpr qint64 kQuickLoadRangeRows = 50000;
// Records written since the text index was built are checked on every
// search; past this many the index is built again.
constexpr size_t kQuickRecentLimit = 8192;
// Room the id index keeps for each patient's id at a load (ids are 32 characters).
constexpr size_t kQuickIdBytes = 32;
// Threads that hash the block for the stamp of the saved indexes.
constexpr int kQuickHashThreads = 4;

struct QUICK_BUFFER {
    char *records = nullptr;   // first record; null until a store is open
    int count = 0;             // patients counted (shown as "[%d位]")
    uint32_t used = 0;         // bytes up to just past the last record's NUL
    uint32_t capacity = 0;     // store size less kQuickReserveTail
    bool fileMode = false;
    void *reserved = nullptr;  // memory mode (or pat.dat failed): the mapping
    char *view = nullptr;      // file mode: the mapped pat.dat
    int file = -1;             // file mode: the open pat.dat
    uint32_t mapSize = 0;      // length of the mapping
    char refreshTime[20] = {}; // the file is current up to this time
    uint8_t status = 0;        // 0 complete, 1 store full, 2 load query failed
    bool deleteOnClose = false;
    QuickIndex index;
    QuickTextIndex text;
};

extern QUICK_BUFFER QuickBuffer;
QRecursiveMutex &QuickBufferLock();

// Folder of pat.dat and of crash files: the program's folder (the folder of
// the Config.xml in use).
QString QuickFileFolder();

void ReserveQuickBuffer();
void OpenQuickIndexFile();
bool LoadQuickBuffer();
// The id index and the text index, the latter read from its file when
// savedTextIndex and the file fits the block, else built behind the load on
// other cores (the search walks the block until it is in place).
// False when a saved block (savedTextIndex) holds a damaged record.
bool BuildQuickIndex(bool savedTextIndex = false);
// Waits until a text index being built is in place.
void WaitForQuickTextIndex();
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

// Field n of a cached patient as the table stores it (a '|' inside a value
// is '|' again); false when the patient is not cached or the record has no
// such field. Never called under the lock: a value holding the full-width
// bar is read from the table.
bool GetCachedPatientField(const char *id, int n, QString &out);

// The block as the search edit searches it, with the text index.
const RecordBlock &QuickRecordBlock();

// A patient saved here or elsewhere, read again into the cache.
void CacheSavedPatient(const QString &id);
// A patient deleted here or elsewhere leaves the cache (and its count).
void ForgetCachedPatient(const QByteArray &id);

void RefreshQuickBuffer();
// Waits for a running refresh pass to end (module exit).
void StopQuickRefreshThread();
