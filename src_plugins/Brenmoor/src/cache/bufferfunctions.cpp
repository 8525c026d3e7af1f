// The quick-lookup cache. Memory mode maps what the block needs and grows
// the mapping; file mode maps pat.dat shared, so the block is on disk when
// the mapping is closed. The file's blocks are allocated before they are
// mapped: a full disk is then a failed call (the cache goes on in memory),
// never a fault on a write into the mapping.
#include "bufferfunctions.h"

#include "bytehash.h"
#include "crashdump.h"
#include "patientbus.h"
#include "patientrecord.h"
#include "tablerecord.h"

#include "configxml.h"
#include "messagebox.h"
#include "sqlquote.h"
#include "trace.h"
#include "waitgate.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QPointer>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>

#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include "recordsetlease.h"

QUICK_BUFFER QuickBuffer;

namespace {

const char kSelectColumns[] = "select id,name,spell,str1,phone,mobile,first_doctor,last_doctor,bStop from patient";

struct RefreshWorker {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
};
RefreshWorker g_refresh;

// The text index is built behind the load on threads of its own, from a copy
// of the block, and put in place at the next use of the index under the
// lock; until then a search walks the block. The builder never takes the
// lock, so waiting for it under the lock is safe.
struct TextIndexBuilder {
    std::thread thread;
    std::atomic<bool> ready{false};
    std::unique_ptr<QuickTextIndex> built;
    uint64_t block = 0;   // the block generation the copy was taken of
};
TextIndexBuilder g_textBuilder;
// The ranges of the last load, kept for the text index: they are the
// block's records as loaded, so its builder joins them on its own thread
// instead of the load copying the block.
std::vector<std::string> g_loadedRanges;
uint64_t g_loadedRangesBlock = 0;
// Bumped whenever the block's records are replaced or released.
uint64_t g_blockGeneration = 0;
// Results of a refresh pass are applied on the thread that owns this object.
std::unique_ptr<QObject> g_refreshContext;

QString FilePath()
{
    return QuickFileFolder() + QStringLiteral("/pat.dat");
}

// The text index saved beside pat.dat when the store closes.
QString TextIndexPath()
{
    return QuickFileFolder() + QStringLiteral("/pat.idx");
}

// The id index saved beside pat.dat when the store closes.
QString IdIndexPath()
{
    return QuickFileFolder() + QStringLiteral("/pat.ids");
}

// What the saved indexes must have been built over: the block's length,
// count and refresh time, and a hash of its bytes taken on several threads.
QByteArray TextIndexStamp()
{
    const QUICK_BUFFER &b = QuickBuffer;
    const uint64_t hash = HashBytes(b.records, b.used, kQuickHashThreads);
    QByteArray stamp;
    for (uint64_t value : {uint64_t(b.used), uint64_t(uint32_t(b.count)), hash})
        stamp.append(reinterpret_cast<const char *>(&value), sizeof value);
    return stamp.append(b.refreshTime, qsizetype(strnlen(b.refreshTime, sizeof b.refreshTime)));
}

#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23; // older headers; older kernels refuse it
#endif

// Fresh memory is otherwise mapped page by page as it is first written; on
// a virtual machine each of those traps costs more than the copy into the
// page, and the load writes several hundred megabytes. Large pages where the
// system offers them on request, and the rest mapped in one call.
void PrepareMemory(void *at, size_t length, bool populate)
{
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (uintptr_t(at) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(at) + length) & ~(page - 1);
    if (end <= begin)
        return;
    madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
    if (populate)
        madvise(reinterpret_cast<void *>(begin), end - begin, kPopulateWrite);
}

void ShowPlainMessage(const char *text)
{
    ShowMessageBox(QString::fromUtf8(text), QString());
}

// The nine columns in record order, joined by '|'.
// A value as a field of a record: a '|' inside becomes the full-width bar,
// as RecordSearch::FieldText does, appended without a copy of its own.
void AppendFieldText(std::string &out, const char *value)
{
    while (value && *value) {
        const char *bar = strchr(value, '|');
        if (!bar) {
            out.append(value);
            return;
        }
        out.append(value, size_t(bar - value));
        out.append("\xEF\xBD\x9C");
        value = bar + 1;
    }
}

// The nine values of a record in its field order (bStop, str1, spell, name,
// phone, mobile, first_doctor, last_doctor, id) into one record.
void AppendRecordText(std::string &out, const std::array<const char *, 9> &values)
{
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += '|';
        AppendFieldText(out, values[i]);
    }
}

QByteArray RecordText(const QByteArray &bStop, const QByteArray &str1, const QByteArray &spell,
                      const QByteArray &name, const QByteArray &phone, const QByteArray &mobile,
                      const QByteArray &firstDoctor, const QByteArray &lastDoctor, const QByteArray &id)
{
    std::string text;
    text.reserve(kQuickRecordWidth);
    AppendRecordText(text, {bStop.constData(), str1.constData(), spell.constData(), name.constData(),
                            phone.constData(), mobile.constData(), firstDoctor.constData(), lastDoctor.constData(),
                            id.constData()});
    return QByteArray(text.data(), qsizetype(text.size()));
}

QByteArray PaddedRecord(QByteArray text)
{
    if (text.size() < kQuickRecordWidth)
        text.append(kQuickRecordWidth - text.size(), ' ');
    return text;
}

// The id of a record: the text after its last '|', without trailing spaces.
std::string_view RecordKeyView(const char *record)
{
    const char *bar = strrchr(record, '|');
    if (!bar)
        return {};
    ++bar;
    const char *end = bar + strlen(bar);
    while (end > bar && end[-1] == ' ')
        --end;
    return {bar, size_t(end - bar)};
}

QByteArray RecordKey(const char *record)
{
    const std::string_view key = RecordKeyView(record);
    return QByteArray(key.data(), qsizetype(key.size()));
}

bool IsBlank(const char *record)
{
    return !strchr(record, '|');
}

uint32_t OffsetOf(const char *record)
{
    return uint32_t(record - QuickBuffer.records);
}

// Backs size bytes of pat.dat with disk blocks.
bool AllocateFile(int file, uint32_t size)
{
    const int error = posix_fallocate(file, 0, size);
    if (error == 0)
        return true;
    Trace("TOLV: pat.dat 无法扩展到 %u 字节(%s)，患者快捷查询缓存只在内存中运行 TOLV.Debug", size, strerror(error));
    return false;
}

// pat.dat cannot take the block: it goes on in memory, and the file is left
// empty so that the next start builds it again.
bool FallBackToMemory(uint32_t size)
{
    QUICK_BUFFER &b = QuickBuffer;
    void *base = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) {
        Trace("TOLV: 患者快捷查询缓存无法分配 %u 字节内存 TOLV.Error", size);
        return false;
    }
    auto *records = static_cast<char *>(base);
    if (b.view) {
        memcpy(records, b.records, std::min(b.used + 1, size));
        munmap(b.view, b.mapSize);
        b.view = nullptr;
    }
    if (b.file >= 0) {
        if (ftruncate(b.file, 0) != 0)
            Trace("TOLV: pat.dat could not be emptied TOLV.Error");
        close(b.file);
        b.file = -1;
    }
    b.reserved = base;
    b.records = records;
    b.mapSize = size;
    b.capacity = size - kQuickReserveTail;
    return true;
}

// Remaps the store to hold length more bytes with room to spare; the block
// may move.
bool Grow(uint32_t length)
{
    QUICK_BUFFER &b = QuickBuffer;
    const uint32_t header = b.view ? kQuickHeaderSize : 0;
    const uint64_t needed = uint64_t(header) + b.used + length + 2 + kQuickReserveTail;
    const uint64_t size = std::min<uint64_t>(std::max<uint64_t>(uint64_t(b.mapSize) * 2, needed), 0xFFFF0000u);
    if (size < needed || (!b.view && !b.reserved))
        return false;
    if (b.view && !AllocateFile(b.file, uint32_t(size)))
        return FallBackToMemory(uint32_t(size));
    void *old = b.view ? static_cast<void *>(b.view) : b.reserved;
    void *moved = mremap(old, b.mapSize, size, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) {
        Trace("TOLV: 患者快捷查询缓存无法扩展到 %u 字节 TOLV.Error", uint32_t(size));
        return false;
    }
    if (b.view) {
        b.view = static_cast<char *>(moved);
        b.records = b.view + kQuickHeaderSize;
    } else {
        b.reserved = moved;
        b.records = static_cast<char *>(moved);
        PrepareMemory(moved, size, false);
    }
    b.mapSize = uint32_t(size);
    b.capacity = b.mapSize - header - kQuickReserveTail;
    return true;
}

bool MakeRoom(uint32_t length)
{
    return QuickBuffer.used + length + 1 <= QuickBuffer.capacity || Grow(length);
}

// Under the lock: the index built behind the load, in place once it is
// done, with the records written since its copy was taken.
void AdoptBuiltTextIndex()
{
    TextIndexBuilder &t = g_textBuilder;
    if (!t.ready.load())
        return;
    if (t.thread.joinable())
        t.thread.join();
    t.ready = false;
    std::unique_ptr<QuickTextIndex> built = std::move(t.built);
    if (!built || t.block != g_blockGeneration || QuickBuffer.text.IsBuilt())
        return;
    for (uint32_t offset : QuickBuffer.text.Recent())
        built->Note(offset);
    QuickBuffer.text = std::move(*built);
}

// The loaded ranges when they still are the whole block, else nothing.
std::vector<std::string> TakeLoadedRanges()
{
    std::vector<std::string> ranges = std::move(g_loadedRanges);
    g_loadedRanges.clear();
    size_t length = 0;
    for (const std::string &range : ranges)
        length += range.size();
    if (g_loadedRangesBlock != g_blockGeneration || length != QuickBuffer.used)
        ranges.clear();
    return ranges;
}

// The records for the builder: the loaded ranges joined, with the empty
// record that ends a block.
std::vector<char> JoinRanges(std::vector<std::string> &ranges)
{
    size_t length = 1;
    for (const std::string &range : ranges)
        length += range.size();
    std::vector<char> joined;
    joined.reserve(length);
    PrepareMemory(joined.data(), length, true);
    for (std::string &range : ranges) {
        joined.insert(joined.end(), range.begin(), range.end());
        std::string().swap(range);
    }
    joined.push_back('\0');
    return joined;
}

void StartTextIndexBuild()
{
    WaitForQuickTextIndex();
    QUICK_BUFFER &b = QuickBuffer;
    b.text.Clear();
    auto ranges = std::make_shared<std::vector<std::string>>(TakeLoadedRanges());
    auto copy = std::make_shared<std::vector<char>>();
    if (ranges->empty()) {
        copy->reserve(b.used + 1);
        PrepareMemory(copy->data(), b.used + 1, true);
        copy->assign(b.records, b.records + b.used + 1);
    }
    TextIndexBuilder &t = g_textBuilder;
    t.block = g_blockGeneration;
    t.built = std::make_unique<QuickTextIndex>();
    t.thread = std::thread([copy, ranges, &t] {
        if (copy->empty())
            *copy = JoinRanges(*ranges);
        t.built->Build(copy->data());
        t.ready = true;
    });
}

// A record written in place: the text index checks it from now on.
void NoteRewritten(const char *record)
{
    QUICK_BUFFER &b = QuickBuffer;
    AdoptBuiltTextIndex();
    b.text.Note(OffsetOf(record));
    if (b.text.RecentCount() > kQuickRecentLimit)
        b.text.Build(b.records);
}

// Writes a record behind the last one; the caller made room. The byte after
// its NUL stays 0, which ends the block.
char *AppendRecord(const QByteArray &record)
{
    char *at = QuickBuffer.records + QuickBuffer.used;
    memcpy(at, record.constData(), record.size());
    at[record.size()] = '\0';
    at[record.size() + 1] = '\0';
    QuickBuffer.used += record.size() + 1;
    QuickBuffer.index.Set(RecordKey(at), OffsetOf(at));
    NoteRewritten(at);
    return at;
}

void ReleaseStores(bool keepHeap)
{
    QUICK_BUFFER &b = QuickBuffer;
    if (!keepHeap) {
        WaitForQuickTextIndex();
        g_loadedRanges.clear();
    }
    ++g_blockGeneration;
    if (b.view) {
        // The indexes go first, so a header on disk finds its indexes there.
        // A crash (keepHeap) writes none: a saved index that no longer fits
        // the block fails its stamp.
        if (!keepHeap) {
            const QByteArray stamp = b.status == 0 ? TextIndexStamp() : QByteArray();
            if (stamp.isEmpty() || !b.text.Save(TextIndexPath(), stamp))
                QFile::remove(TextIndexPath());
            if (stamp.isEmpty() || !b.index.Save(IdIndexPath(), stamp))
                QFile::remove(IdIndexPath());
        }
        memset(b.view, 0, kQuickHeaderSize);
        b.view[0] = static_cast<char>(kQuickFileVersion);
        b.view[1] = static_cast<char>(b.status);
        const uint32_t length = b.used + kQuickHeaderSize;
        const uint32_t count = static_cast<uint32_t>(b.count);
        for (int i = 0; i < 4; ++i) {
            b.view[2 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
            b.view[6 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
        }
        memcpy(b.view + 10, b.refreshTime, strnlen(b.refreshTime, sizeof b.refreshTime - 1));
        munmap(b.view, b.mapSize);
        if (ftruncate(b.file, length) != 0)
            Trace("TOLV: pat.dat could not be cut to %u bytes TOLV.Error", length);
        close(b.file);
        b.view = nullptr;
        b.file = -1;
    } else if (b.reserved) {
        munmap(b.reserved, b.mapSize);
        b.reserved = nullptr;
    }
    b.records = nullptr;
    if (!keepHeap) {
        b.index.Clear();
        b.text.Clear();
    }
}

// Maps size bytes of the open file for writing; rebuilding starts from an
// empty file, so nothing of an old block survives behind the new one. A disk
// that cannot take the size leaves the store in memory.
bool MapFile(uint32_t size, bool rebuild)
{
    QUICK_BUFFER &b = QuickBuffer;
    if (rebuild && ftruncate(b.file, 0) != 0) {
        ShowPlainMessage("无法创建文件映射对象！");
        return false;
    }
    if (!AllocateFile(b.file, size))
        return FallBackToMemory(size);
    void *view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, b.file, 0);
    if (view == MAP_FAILED) {
        ShowPlainMessage("无法映射文件到进程地址空间！");
        return false;
    }
    b.view = static_cast<char *>(view);
    b.mapSize = size;
    return true;
}

uint32_t ReadU32(const char *at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(at[i]);
    return value;
}

bool HeaderIsSound(uint32_t fileSize)
{
    QUICK_BUFFER &b = QuickBuffer;
    const char *h = b.view;
    if (h[1] != 0)
        return false;
    const uint32_t length = ReadU32(h + 2);
    if (length != fileSize || length == kQuickHeaderSize)
        return false;
    b.count = static_cast<int>(ReadU32(h + 6));
    const size_t timeLength = strnlen(h + 10, 20);
    if (timeLength > 0 && timeLength < 20)
        memcpy(b.refreshTime, h + 10, timeLength + 1);
    if (strlen(b.refreshTime) < 10)
        return false;
    return h[fileSize - 1] == 0;
}

void SetRefreshTime(const QDateTime &time, const char *format)
{
    const QByteArray text = time.toString(QString::fromLatin1(format)).toLatin1().left(19);
    memset(QuickBuffer.refreshTime, 0, sizeof QuickBuffer.refreshTime);
    memcpy(QuickBuffer.refreshTime, text.constData(), text.size());
}

// The records of one range of the running number, read on a connection and
// a thread of its own: padded records back to back, each with its NUL.
struct LoadedRange {
    std::string records;
    int count = 0;
    bool failed = false;
};

void ReadRange(IDbRecordset *rs, const QByteArray &sql, LoadedRange &out)
{
    const int rows = rs->Query(sql.constData());
    if (rows < 0) {
        out.failed = true;
        return;
    }
    out.records.reserve(size_t(rows) * (kQuickRecordWidth + 24));
    PrepareMemory(out.records.data(), out.records.capacity(), true);
    // One buffer for every row: the loop allocates nothing per patient.
    std::string record;
    record.reserve(2 * kQuickRecordWidth);
    for (; !rs->IsEOF(); rs->MoveNext()) {
        record.clear();
        AppendRecordText(record, {rs->GetField("bStop"), rs->GetField("str1"), rs->GetField("spell"),
                                  rs->GetField("name"), rs->GetField("phone"), rs->GetField("mobile"),
                                  rs->GetField("first_doctor"), rs->GetField("last_doctor"), rs->GetField("id")});
        if (record.size() < size_t(kQuickRecordWidth))
            record.append(kQuickRecordWidth - record.size(), ' ');
        out.records.append(record.data(), record.size() + 1);   // with its NUL
        ++out.count;
    }
}

// Bounds that split the running numbers into parts of about equal size;
// empty when one query is as good.
std::vector<qint64> RangeBounds(IDbRecordset *rs)
{
    if (rs->Query("select min(number) as lo, max(number) as hi from patient") <= 0)
        return {};
    const qint64 lo = QByteArray(rs->GetField("lo")).toLongLong();
    const qint64 hi = QByteArray(rs->GetField("hi")).toLongLong();
    if (hi - lo < kQuickLoadRangeRows)
        return {};
    const int parts = int(std::min<qint64>(kQuickLoadRanges, (hi - lo) / kQuickLoadRangeRows + 1));
    std::vector<qint64> bounds;
    for (int i = 1; i < parts; ++i)
        bounds.push_back(lo + (hi - lo + 1) * i / parts);
    return bounds;
}

// The statement of range i of the bounds; the first and the last are open,
// so a patient added meanwhile falls into the last one.
QByteArray RangeStatement(const std::vector<qint64> &bounds, size_t i)
{
    QByteArray sql(kSelectColumns);
    if (i > 0)
        sql += " where number>=" + QByteArray::number(bounds[i - 1]);
    if (i < bounds.size())
        sql += (i > 0 ? " and" : " where") + QByteArray(" number<") + QByteArray::number(bounds[i]);
    return sql + " order by number";
}

// Appends a read range behind the block's records; false when the store is
// full (the records that fitted stay).
bool AppendRange(const LoadedRange &range)
{
    QUICK_BUFFER &b = QuickBuffer;
    const uint32_t length = uint32_t(range.records.size());
    if (MakeRoom(length)) {
        if (b.reserved)
            PrepareMemory(b.records + b.used, length, true);
        memcpy(b.records + b.used, range.records.data(), length);
        b.used += length;
        b.records[b.used] = '\0';
        b.count += range.count;
        return true;
    }
    for (const char *record = range.records.data(); record < range.records.data() + length;) {
        const uint32_t size = uint32_t(strlen(record));
        if (!MakeRoom(size))
            return false;
        char *at = b.records + b.used;
        memcpy(at, record, size + 1);
        at[size + 1] = '\0';
        b.used += size + 1;
        ++b.count;
        record += size + 1;
    }
    return true;
}

// The load: the patients in the order of the running number, read in ranges
// on several connections at once (the server's scan, the transfer and the
// records' text then overlap), joined in order into the block.
void LoadRows(IDbRecordset *rs)
{
    QUICK_BUFFER &b = QuickBuffer;
    const std::vector<qint64> bounds = RangeBounds(rs);
    // Borrowed here, where a connection that fails may ask the user.
    std::vector<CRecordsetLease> leases;
    for (size_t i = 1; i <= bounds.size(); ++i) {
        CRecordsetLease lease(PatientBus());
        if (!lease)
            break;
        leases.push_back(std::move(lease));
    }
    const std::vector<qint64> used =
        leases.size() == bounds.size() ? bounds : std::vector<qint64>();
    std::vector<LoadedRange> ranges(used.size() + 1);
    std::vector<std::thread> readers;
    for (size_t i = 1; i < ranges.size(); ++i)
        readers.emplace_back(ReadRange, leases[i - 1].Get(), RangeStatement(used, i), std::ref(ranges[i]));
    ReadRange(rs, RangeStatement(used, 0), ranges[0]);
    for (std::thread &reader : readers)
        reader.join();
    if (std::any_of(ranges.begin(), ranges.end(), [](const LoadedRange &r) { return r.failed; })) {
        b.status = 2;
        return;
    }
    for (LoadedRange &range : ranges) {
        if (!AppendRange(range)) {
            b.status = 1;
            g_loadedRanges.clear();
            ShowPlainMessage("缓存区不足，无法完全加载患者快捷查询数据！");
            return;
        }
        g_loadedRanges.push_back(std::move(range.records));
    }
    g_loadedRangesBlock = g_blockGeneration;
}

// What a refresh pass found: patients deleted lately and the number of
// patients whose record is not sealed.
struct RefreshResult {
    QList<QByteArray> deleted;
    int count = -1;
};

void ApplyRefresh(const RefreshResult &result)
{
    QMutexLocker lock(&QuickBufferLock());
    for (const QByteArray &id : result.deleted)
        ForgetCachedPatient(id);
    if (result.count >= 0)
        QuickBuffer.count = result.count;
}

bool SleepUnlessStopped(int ms)
{
    std::unique_lock lock(g_refresh.mutex);
    return !g_refresh.wake.wait_for(lock, std::chrono::milliseconds(ms), [] { return g_refresh.stop; });
}

RefreshResult QueryRefresh()
{
    RefreshResult result;
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return result;
    const QString since = HostNow(PatientBus()).addDays(-10).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString sql = QStringLiteral("select obj_id from operlog where token=%1 and date>%2")
                            .arg(NET_PATIENT_DELETED)
                            .arg(SqlQuote(since));
    if (rs->Query(sql.toUtf8().constData()) > 0)
        for (; !rs->IsEOF(); rs->MoveNext())
            result.deleted.append(QByteArray(rs->GetField("obj_id")));
    if (rs->Query("select count(*) as cnt from patient where bStop=0") > 0)
        result.count = atoi(rs->GetField("cnt"));
    return result;
}

// The refresh pass: deleted patients are blanked and the count set on the
// thread that owns the search edit, so the edit never reads a record while
// it is being blanked.
void QuickRefreshThread(QPointer<QObject> context)
{
    if (!SleepUnlessStopped(10000))
        return;
    const RefreshResult result = QueryRefresh();
    // A save's wait may be reading the buffer: the blanking waits for its end.
    if (context)
        CWaitGate::Post(context.data(), [result] { ApplyRefresh(result); });
    else
        ApplyRefresh(result);
}

void StartQuickRefreshThread()
{
    StopQuickRefreshThread();
    QPointer<QObject> context;
    if (QCoreApplication::instance()) {
        if (!g_refreshContext)
            g_refreshContext = std::make_unique<QObject>();
        context = g_refreshContext.get();
    }
    g_refresh.stop = false;
    g_refresh.thread = std::thread(QuickRefreshThread, context);
}

// The patients logged as added or changed since the refresh time, read again.
void ReadChangedPatients(IDbRecordset *rs)
{
    const QString sql = QStringLiteral("select obj_id from operlog where (token=%1 or token=%2) and date>=%3")
                            .arg(NET_PATIENT_ADDED)
                            .arg(NET_PATIENT_CHANGED)
                            .arg(SqlQuote(QString::fromLatin1(QuickBuffer.refreshTime)));
    SetRefreshTime(HostNow(PatientBus()), "yyyy-MM-dd HH");
    if (rs->Query(sql.toUtf8().constData()) <= 0)
        return;
    QStringList ids;
    for (; !rs->IsEOF(); rs->MoveNext())
        ids << Field(rs, "obj_id");
    const QString select = QString::fromLatin1(kSelectColumns) + QStringLiteral(" where id IN(") + SqlQuoteList(ids) + QLatin1Char(')');
    if (rs->Query(select.toUtf8().constData()) <= 0)
        return;
    CPatientRecord patient(rs);
    for (; !rs->IsEOF(); rs->MoveNext())
        UpdateBuf(&patient, false);
}

class QuickBlock : public RecordBlock
{
public:
    const char *Block() const override
    {
        QMutexLocker lock(&QuickBufferLock());
        return QuickBuffer.records;
    }
    bool Candidates(std::string_view text, const std::vector<int> &fields,
                    const std::function<bool(const char *)> &visit) const override
    {
        QMutexLocker lock(&QuickBufferLock());
        AdoptBuiltTextIndex();
        return QuickBuffer.text.Candidates(QuickBuffer.records, text, fields, visit);
    }
    // "o'b" finds O`Brien: the record writers stored it so.
    QString TypedForm(const QString &typed) const override { return CTableRecord::StoredForm(typed); }
};

// The patient columns of the record fields 1-9.
const char *const kFieldColumns[] = {"bStop", "str1", "spell", "name", "phone", "mobile",
                                     "first_doctor", "last_doctor", "id"};

} // namespace

QRecursiveMutex &QuickBufferLock()
{
    static QRecursiveMutex lock;
    return lock;
}

QString QuickFileFolder()
{
    return QFileInfo(ConfigXmlPath()).absolutePath();
}

void ReserveQuickBuffer()
{
    QMutexLocker lock(&QuickBufferLock());
    QUICK_BUFFER &b = QuickBuffer;
    void *base = mmap(nullptr, kQuickInitialSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) {
        Trace("加载患者数据缓存时，保留地址空间失败! TOLV.Error\n");
        return;
    }
    b.reserved = base;
    b.records = static_cast<char *>(base);
    PrepareMemory(base, kQuickInitialSize, false);
    b.mapSize = kQuickInitialSize;
    b.capacity = kQuickInitialSize - kQuickReserveTail;
    if (LoadQuickBuffer())
        BuildQuickIndex();
}

void OpenQuickIndexFile()
{
    QMutexLocker lock(&QuickBufferLock());
    QUICK_BUFFER &b = QuickBuffer;
    const QByteArray path = QFile::encodeName(FilePath());
    b.file = open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (b.file >= 0 && flock(b.file, LOCK_EX | LOCK_NB) != 0) {
        close(b.file);
        b.file = -1;
    }
    if (b.file < 0) {
        ShowPlainMessage("无法打开或创建患者索引文件!");
        return;
    }
    struct stat info {};
    fstat(b.file, &info);
    const uint32_t fileSize = static_cast<uint32_t>(info.st_size);
    bool rebuild = fileSize == 0;
    if (!rebuild) {
        signed char version = 0;
        if (pread(b.file, &version, 1, 0) != 1) {
            ShowPlainMessage("无法读取文件！");
            close(b.file);
            b.file = -1;
            return;
        }
        rebuild = version < static_cast<signed char>(kQuickFileVersion);
    }
    const auto failed = [&b] {
        if (b.file >= 0)
            close(b.file);
        b.file = -1;
    };
    const uint32_t size = rebuild ? kQuickInitialSize : fileSize + kQuickFileGrowth;
    if (!MapFile(size, rebuild)) {
        failed();
        return;
    }
    if (b.view && !rebuild && !HeaderIsSound(fileSize)) {
        rebuild = true;
        munmap(b.view, b.mapSize);
        b.view = nullptr;
        b.count = 0;
        if (!MapFile(kQuickInitialSize, true)) {
            failed();
            return;
        }
    }
    if (b.view) {
        b.records = b.view + kQuickHeaderSize;
        b.capacity = b.mapSize - kQuickHeaderSize - kQuickReserveTail;
    } else {
        rebuild = true;   // in memory: the file's block is not at hand
    }
    if (rebuild) {
        const QDateTime now = HostNow(PatientBus());
        if (!LoadQuickBuffer())
            return;
        SetRefreshTime(now, "yyyy-MM-dd HH:mm");
    } else {
        b.used = fileSize - kQuickHeaderSize;
        while (b.used > 1 && b.records[b.used - 2] == '\0')
            --b.used;
    }
    if (BuildQuickIndex(!rebuild) || rebuild)
        return;
    // A damaged record behind a sound header: the block is loaded afresh.
    Trace("Brenmoor: a record of pat.dat is damaged; the patient index is rebuilt\n");
    b.index.Clear();
    const QDateTime now = HostNow(PatientBus());
    if (!LoadQuickBuffer())
        return;
    SetRefreshTime(now, "yyyy-MM-dd HH:mm");
    BuildQuickIndex(false);
}

bool LoadQuickBuffer()
{
    QMutexLocker lock(&QuickBufferLock());
    QUICK_BUFFER &b = QuickBuffer;
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs) {
        CloseQuickBuffer();
        ShowPlainMessage("数据库连接不成功，无法正常加载数据！");
        return false;
    }
    WaitForQuickTextIndex();
    ++g_blockGeneration;
    g_loadedRanges.clear();
    b.count = 0;
    b.used = 0;
    b.records[0] = '\0';
    LoadRows(rs);
    return true;
}

// A record as this code writes it: nine fields (no '|' inside a value) and
// an id of letters and digits.
static bool RecordIsSound(const char *record, size_t length, const char *bar)
{
    if (std::count(record, record + length, '|') != 8)
        return false;
    const char *end = record + length;
    while (end > bar + 1 && end[-1] == ' ')
        --end;
    return end - bar - 1 > 0 && end - bar - 1 <= 64 && std::all_of(bar + 1, end, [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// The id index filled in one pass over the records; with check, each record
// is checked in the same pass (false when one is damaged or some are missing).
static bool IndexRecords(bool check)
{
    QUICK_BUFFER &b = QuickBuffer;
    b.index.Reserve(size_t(std::max(b.count, 0)), kQuickIdBytes);
    bool sound = true;
    int records = 0;
    // One pass over each record: its length, then its id behind the last '|'.
    for (char *record = b.records; *record;) {
        const size_t length = strlen(record);
        const auto *bar = static_cast<const char *>(memrchr(record, '|', length));
        if (bar) {
            const char *end = record + length;
            while (end > bar + 1 && end[-1] == ' ')
                --end;
            b.index.Set(std::string_view(bar + 1, size_t(end - bar - 1)), OffsetOf(record));
        }
        if (check && sound && !(bar ? RecordIsSound(record, length, bar) : IsBlank(record)))
            sound = false;
        ++records;
        record += length + 1;
    }
    return sound && (!check || records >= b.count);
}

bool BuildQuickIndex(bool savedTextIndex)
{
    QMutexLocker lock(&QuickBufferLock());
    if (!QuickBuffer.records)
        return true;
    // A saved block whose bytes are those the last close hashed is as that
    // close left it, sound record by record: its saved indexes are read and
    // no record is walked. Any other block is walked and, when saved, checked.
    const QByteArray stamp = savedTextIndex ? TextIndexStamp() : QByteArray();
    bool sound = true;
    std::thread ids([savedTextIndex, &stamp, &sound] {
        if (!savedTextIndex || !QuickBuffer.index.Load(IdIndexPath(), stamp))
            sound = IndexRecords(savedTextIndex);
    });
    // A saved text index is read beside it; one to build starts after it,
    // so that its threads do not hold up the ids the load waits for.
    const bool textLoaded = savedTextIndex && QuickBuffer.text.Load(TextIndexPath(), stamp, QuickBuffer.used);
    ids.join();
    if (!textLoaded)
        StartTextIndexBuild();
    return sound;
}

void CloseQuickBuffer()
{
    StopQuickRefreshThread();
    QMutexLocker lock(&QuickBufferLock());
    RemoveCrashDumpHandler();
    ReleaseStores(false);
    g_refreshContext.reset();
    if (QuickBuffer.deleteOnClose) {
        QFile::remove(FilePath());
        QFile::remove(TextIndexPath());
        QFile::remove(IdIndexPath());
    }
}

void WaitForQuickTextIndex()
{
    if (g_textBuilder.thread.joinable()) {
        g_textBuilder.thread.join();
        g_textBuilder.ready = true;
    }
    QMutexLocker lock(&QuickBufferLock());
    AdoptBuiltTextIndex();
}

void CloseQuickStores()
{
    ReleaseStores(true);
}

char *LookupQuickRecord(const char *id)
{
    QMutexLocker lock(&QuickBufferLock());
    if (!id || !QuickBuffer.records)
        return nullptr;
    const int64_t offset = QuickBuffer.index.Find(QByteArray(id));
    return offset < 0 ? nullptr : QuickBuffer.records + offset;
}

char *FindQuickRecord(const char *id)
{
    QMutexLocker lock(&QuickBufferLock());
    if (!QuickBuffer.records || !id || !*id)
        return nullptr;
    const size_t length = strlen(id);
    for (char *record = QuickBuffer.records; *record; record += strlen(record) + 1) {
        const char *bar = strrchr(record, '|');
        if (bar && strncmp(bar + 1, id, length) == 0)
            return record;
    }
    return nullptr;
}

char *FindQuickField(const char *record, int n)
{
    if (!record || n < 1)
        return nullptr;
    const char *field = record;
    for (int i = 1; i < n; ++i) {
        field = strchr(field, '|');
        if (!field)
            return nullptr;
        ++field;
    }
    return const_cast<char *>(field);
}

bool GetQuickField(const char *record, QString &out, int n)
{
    out.clear();
    const char *field = FindQuickField(record, n);
    if (!field)
        return false;
    const char *end = strchr(field, '|');
    out = QString::fromUtf8(field, end ? end - field : static_cast<qsizetype>(strlen(field)));
    return true;
}

int QuickRecordTextLength(const char *text)
{
    if (!text || !*text)
        return 0;
    int length = static_cast<int>(strlen(text));
    while (length > 0 && text[length - 1] == ' ')
        --length;
    return length;
}

void ClearQuickRecord(char *record)
{
    QMutexLocker lock(&QuickBufferLock());
    // A record blanked already is no patient: the count is not taken twice.
    if (!record || !*record || IsBlank(record))
        return;
    memset(record, ' ', strlen(record));
    --QuickBuffer.count;
}

// A record that outgrew its place moves to the end of the block; the old
// place becomes a blank record and the count stays as it was.
static bool MoveRecord(char *record, const QByteArray &text)
{
    const uint32_t offset = OffsetOf(record);
    if (!MakeRoom(text.size())) {
        Trace("TOLV: UpdateBuf 缓冲区空间不足");
        QuickBuffer.status = 1;
        return false;
    }
    record = QuickBuffer.records + offset;
    memset(record, ' ', strlen(record));
    AppendRecord(text);
    return true;
}

void UpdateBufColumn(char *record, const char *text, int n)
{
    QMutexLocker lock(&QuickBufferLock());
    if (n < 1 || n > 8)
        return;
    char *field = FindQuickField(record, n);
    if (!field)
        return;
    const QByteArray value = RecordSearch::FieldText(QByteArray(text ? text : ""));
    text = value.constData();
    char *bar = strchr(field, '|');
    const int oldLen = bar ? static_cast<int>(bar - field) : 0;
    const int newLen = static_cast<int>(value.size());
    if (oldLen == 0 && newLen == 0)
        return;
    if (newLen <= oldLen) {
        if (newLen && memcmp(field, text, newLen) != 0)
            memcpy(field, text, newLen);
        memset(field + newLen, ' ', oldLen - newLen);
        NoteRewritten(record);
        return;
    }
    const int recLen = static_cast<int>(strlen(record));
    const int needed = QuickRecordTextLength(record) + newLen - oldLen;
    if (needed <= recLen) {
        const int restLen = QuickRecordTextLength(bar);
        if (restLen > 512) {
            Trace("TOLVLINK:更新记录字符串中的指定列时，数据长度超长！");
            return;
        }
        const QByteArray rest(bar, restLen);
        memcpy(field, text, newLen);
        memcpy(field + newLen, rest.constData(), restLen);
        char *end = field + newLen + restLen;
        memset(end, ' ', record + recLen - end);
        NoteRewritten(record);
        return;
    }
    const QByteArray copy = QByteArray(record, field - record) + text + QByteArray(bar);
    MoveRecord(record, copy);
}

void UpdateBuf(CPatientRecord *patient, bool isNew)
{
    QMutexLocker lock(&QuickBufferLock());
    if (!QuickBuffer.records || !patient)
        return;
    const QByteArray id = patient->GetId().toUtf8();
    const QByteArray text =
        RecordText(patient->GetBStop().toUtf8(), patient->GetStr1().toUtf8(), patient->GetSpell().toUtf8(),
                   patient->GetName().toUtf8(), patient->GetPhone().toUtf8(), patient->GetMobile().toUtf8(),
                   patient->GetFirstDoctor().toUtf8(), patient->GetLastDoctor().toUtf8(), id);
    // The index finds what a walk of the block would, without the walk.
    char *record = isNew ? nullptr : LookupQuickRecord(id.constData());
    if (record && IsBlank(record))
        record = nullptr;
    if (!record) {
        const QByteArray padded = PaddedRecord(text);
        if (!MakeRoom(padded.size())) {
            Trace("TOLV: UpdateBuf 缓冲区空间不足");
            QuickBuffer.status = 1;
            return;
        }
        AppendRecord(padded);
        ++QuickBuffer.count;
        return;
    }
    const int oldLen = static_cast<int>(strlen(record));
    if (oldLen >= text.size()) {
        memcpy(record, text.constData(), text.size());
        memset(record + text.size(), ' ', oldLen - text.size());
        NoteRewritten(record);
        return;
    }
    MoveRecord(record, PaddedRecord(text));
}

const RecordBlock &QuickRecordBlock()
{
    static const QuickBlock block;
    return block;
}

void ForgetCachedPatient(const QByteArray &id)
{
    QMutexLocker lock(&QuickBufferLock());
    if (char *record = QuickBuffer.records && !id.isEmpty() ? LookupQuickRecord(id.constData()) : nullptr)
        ClearQuickRecord(record);
}

void CacheSavedPatient(const QString &id)
{
    QMutexLocker lock(&QuickBufferLock());
    if (!QuickBuffer.records || id.isEmpty())
        return;
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return;
    const QString sql = QString::fromLatin1(kSelectColumns) + QStringLiteral(" where id=") + SqlQuote(id);
    if (rs->Query(sql.toUtf8().constData()) > 0) {
        CPatientRecord patient(rs);
        UpdateBuf(&patient, false);
    }
}

bool GetCachedPatientField(const char *id, int n, QString &out)
{
    {
        QMutexLocker lock(&QuickBufferLock());
        out.clear();
        const char *record = id && *id ? LookupQuickRecord(id) : nullptr;
        if (!record || !GetQuickField(record, out, n))
            return false;
    }
    // The full-width bar stands in the block for '|' and for itself: the
    // stored value tells which.
    if (n >= 1 && n <= 9 && out.contains(kFullWidthBar)) {
        CRecordsetLease lease(PatientBus());
        const QString sql = QStringLiteral("select %1 from patient where id=%2")
                                .arg(QLatin1String(kFieldColumns[n - 1]), SqlQuote(QString::fromUtf8(id)));
        if (lease && lease.Query(sql) > 0)
            out = lease.Field(kFieldColumns[n - 1]);
    }
    return true;
}

void RefreshQuickBuffer()
{
    {
        QMutexLocker lock(&QuickBufferLock());
        if (!QuickBuffer.view)
            return;
        CRecordsetLease lease(PatientBus());
        IDbRecordset *rs = lease.Get();
        if (!rs)
            return;
        if (strlen(QuickBuffer.refreshTime) < 10)
            SetRefreshTime(HostNow(PatientBus()), "yyyy-MM-dd HH");
        ReadChangedPatients(rs);
    }
    // Outside the lock: a pass still running may be waiting for it.
    StartQuickRefreshThread();
    InstallCrashDumpHandler();
}

void StopQuickRefreshThread()
{
    if (!g_refresh.thread.joinable())
        return;
    {
        std::lock_guard guard(g_refresh.mutex);
        g_refresh.stop = true;
    }
    g_refresh.wake.notify_all();
    g_refresh.thread.join();
}
