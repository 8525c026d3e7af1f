// See dbswinlink.h.
#include "dbswinlink.h"

#include "dbswinapi.h"
#include "deviceimport.h"
#include "devicepatient.h"
#include "devicesettings.h"
#include "devicetexts.h"

#include "messagebox.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "trace.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QThread>

#include <array>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Hands a patient to DBSWIN as one line in a text file, then fetches that patient's images through
// an interface library and the clipboard. Acquire drives it all: chart number, patient row, line,
// file, library, images; a step that fails ends the request. PullImages walks the library's
// search, skips images whose key is already stored with the patient, and imports the others one by
// one. The library handle stays open between requests and is closed by the destructor.
constexpr int kChartLimit = 14;
constexpr int kPatientFileAttempts = 5;
// Five attempts have four pauses between them, so a locked file holds up the calling thread for
// about 800 ms at most.
constexpr int kPatientFileRetryMs = 200;

void TellDbswin(const QString &text)
{
    ShowMessageBox(text, QString());
}

// A zeroed buffer of a fixed size, read up to its first zero byte.
template <std::size_t N>
struct DbswinText {
    std::array<char, N> bytes{};
    char *data() { return bytes.data(); }
    QString Text() const
    {
        QStringDecoder decoder("GB18030");
        // strnlen stops at N, so a text that fills the whole buffer without a zero byte is still
        // read within bounds.
        return decoder(QByteArrayView(bytes.data(), qsizetype(strnlen(bytes.data(), N))));
    }
    void Clear() { bytes.fill('\0'); }
};

// The fields that FindFirstEx and FindNext both fill; one object is reused for the whole search.
struct DbswinImage {
    DbswinText<DbswinBuffer::kImageKey> key;
    DbswinText<DbswinBuffer::kImageA> a;
    DbswinText<DbswinBuffer::kImageB> b;
    DbswinText<DbswinBuffer::kImageNote> note;
    void Clear()
    {
        key.Clear();
        a.Clear();
        b.Clear();
        note.Clear();
    }
};

} // namespace

CDbswinLink::CDbswinLink(PFN_BUS_SEND busSend, const DeviceSettings &settings, const QString &programFolder,
                         const MODULE_HANDLE &requester)
    : m_busSend(busSend)
    , m_settings(settings)
    , m_programFolder(programFolder)
    , m_requester(requester)
{
}

CDbswinLink::~CDbswinLink()
{
    if (m_library)
        ::dlclose(m_library);
}

QString CDbswinLink::PatientFile() const
{
    return QDir(m_programFolder).filePath(QStringLiteral("pat.txt"));
}

// Ten fields, each followed by a semicolon, unused ones left empty. Surname S, given name G, birth
// "19800523", number 123, address A, mobile 555 and male give "S;G;23.05.1980;123;;A;555;;m;;".
QString CDbswinLink::PatientLine(const QString &name, const QString &birth, const QString &number, const QString &address,
                                 const QString &mobile, bool male)
{
    // The date is cut by position as yyyymmdd. Another length, such as "198005", gives an empty
    // line, which Acquire reports as a missing full birthday.
    if (birth.size() != 8)
        return {};
    const DevicePatient::NameParts parts = DevicePatient::SplitName(name);
    const QString dotted = birth.mid(6, 2) + u'.' + birth.mid(4, 2) + u'.' + birth.left(4);
    const QStringList fields = {parts.surname, parts.given, dotted, number, QString(), address, mobile, QString(),
                                male ? QStringLiteral("m") : QStringLiteral("f"), QString()};
    return fields.join(u';') + u';';
}

void CDbswinLink::Acquire(const PATIENT_ID_NAME &patient)
{
    const QString number = DevicePatient::ChartNumber(m_busSend, patient.id);
    if (number.isEmpty()) {
        TellDbswin(QString::fromUtf8(DeviceText::kNoChartNumber));
        return;
    }
    // 14 is one less than the chart buffer of 15, which leaves room for the closing zero.
    if (number.size() > kChartLimit) {
        TellDbswin(QStringLiteral("病历号不能多于14位！"));
        return;
    }
    QHash<QString, QString> row;
    // The columns asked for here must include those read from row below; a missing one would read
    // as an empty string.
    if (!DevicePatient::ReadRow(m_busSend, patient.id, "birthdaydate,address,mobile,sex", row))
        return;
    const QString line = PatientLine(patient.name, row.value(QStringLiteral("birthdaydate")), number,
                                     row.value(QStringLiteral("address")), row.value(QStringLiteral("mobile")),
                                     DevicePatient::IsMale(row.value(QStringLiteral("sex"))));
    if (line.isEmpty()) {
        TellDbswin(QString::fromUtf8(DeviceText::kNoFullBirthday));
        return;
    }
    // The file is written first, so it already names this patient when the library is searched; it
    // stays written even if loading then fails.
    if (!WritePatientFile(line) || !LoadLibrary())
        return;
    PullImages(patient, number);
}

bool CDbswinLink::WritePatientFile(const QString &line)
{
    const QString path = PatientFile();
    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    for (int attempt = 0; attempt < kPatientFileAttempts && fd < 0; ++attempt) {
        if (attempt > 0)
            QThread::msleep(kPatientFileRetryMs);
        // No O_TRUNC here: it would empty the file before the lock is held, under the hands of
        // another holder.
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        // LOCK_NB fails at once when the lock is taken; the descriptor is closed and the loop
        // counts this as one failed attempt.
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        TellDbswin(QStringLiteral("打开文件:%1失败！").arg(path));
        return false;
    }
    QStringEncoder encoder("GB18030");
    const QByteArray bytes = encoder(line);
    // Emptied only now, under the lock, so a shorter line leaves no tail of the older one. A
    // partial write counts as a failure.
    const bool written = ::ftruncate(fd, 0) == 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    // Kept apart from the write test so that the descriptor is closed, and the lock released, even
    // after a failed write.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        TellDbswin(QStringLiteral("\n文件错误！\n"));
        return false;
    }
    return true;
}

bool CDbswinLink::LoadLibrary()
{
    // Once loaded, the library serves later requests too; a changed path takes no effect in this
    // object.
    if (m_library)
        return true;
    if (m_settings.DBSWIN.isEmpty()) {
        TellDbswin(QStringLiteral("请在本地配置中选择接口库文件的路径！"));
        return false;
    }
    m_library = ::dlopen(QFile::encodeName(m_settings.DBSWIN).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library) {
        TellDbswin(QStringLiteral("无法加载接口库文件，请检查接口库文件是否存在！"));
        return false;
    }
    return true;
}

void CDbswinLink::PullImages(const PATIENT_ID_NAME &patient, const QString &number)
{
    auto findFirst = reinterpret_cast<PFN_DBSWIN_FIND_FIRST_EX>(::dlsym(m_library, "FindFirstEx"));
    if (!findFirst) {
        TellDbswin(QStringLiteral("无法找到FindFirstEx函数！"));
        return;
    }
    DbswinText<DbswinBuffer::kChart> chart;
    QStringEncoder encoder("GB18030");
    // Cut to 14 bytes so that the last byte of the zeroed buffer stays zero. The earlier limit
    // counts characters, and in GB18030 one character can take more than one byte.
    const QByteArray chartBytes = QByteArray(encoder(number)).left(int(DbswinBuffer::kChart) - 1);
    std::memcpy(chart.data(), chartBytes.constData(), size_t(chartBytes.size()));
    DbswinText<DbswinBuffer::kPatientA> patientA;
    DbswinText<DbswinBuffer::kPatientB> patientB;
    DbswinText<DbswinBuffer::kPatientC> patientC;
    DbswinImage image;
    // Returns the search handle and fills in the first image in the same call, so the loop below
    // starts with data at hand.
    const int32_t search = findFirst(chart.data(), patientA.data(), patientB.data(), patientC.data(), image.key.data(),
                                     image.a.data(), image.b.data(), image.note.data());
    if (search <= 0) {
        TellDbswin(QStringLiteral("DBSWIN的查找函数调用失败!"));
        return;
    }
    // Looked up before the images are examined because the early exits for no image and no
    // recordset already need it.
    auto findClose = reinterpret_cast<PFN_DBSWIN_FIND_CLOSE>(::dlsym(m_library, "FindClose"));
    if (!findClose) {
        Trace("TOLV: FindClose of DBSWIN was not found!");
        return;
    }
    // An empty key means that the search worked but holds no image; this ends without a message.
    if (image.key.Text().isEmpty()) {
        findClose(search);
        return;
    }
    auto findNext = reinterpret_cast<PFN_DBSWIN_FIND_NEXT>(::dlsym(m_library, "FindNext"));
    auto toClipboard = reinterpret_cast<PFN_DBSWIN_IMG_TO_CLIPBRD>(::dlsym(m_library, "ImgToClipbrd"));
    if (!findNext || !toClipboard) {
        Trace("TOLV: FindNext OR ImgToClipbrd of DBSWIN was not found!");
        return;
    }
    // Keys of pictures stored earlier for this patient, so that repeating a request does not
    // import them again.
    QSet<QString> known;
    {
        // The inner block ends the lease before the loop, where ImportClipboard is given the same
        // bus function.
        CRecordsetLease rs(m_busSend);
        if (!rs) {
            findClose(search);
            return;
        }
        if (rs.Query(QStringLiteral("select param1 from picture where owner=%1 and param1 !=''").arg(SqlQuote(patient.id))) > 0)
            for (; !rs->IsEOF(); rs->MoveNext())
                known.insert(rs.Field("param1"));
    }
    while (!image.key.Text().isEmpty()) {
        const QString key = image.key.Text();
        // The order matters: a known image is never put on the clipboard, which would replace its
        // content for nothing.
        if (!known.contains(key) && toClipboard(image.key.data()) > 0) {
            const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
            // The library's result alone is not enough: the clipboard may offer no data or no
            // image, and then this image is passed over and the loop goes on.
            if (clip && clip->hasImage()) {
                // The key goes into param1, the column the query above reads, which is how the
                // next request recognises the picture.
                IMAGE_IMPORT import;
                import.owner = patient.id;
                import.note = image.note.Text();
                import.param1 = key;
                DeviceImport::ImportClipboard(m_busSend, m_requester, import);
            }
        }
        // The end shows only as an empty key, and FindNext's result is not looked at. Without
        // clearing, a call that writes nothing would leave the old key and the loop would not end.
        image.Clear();
        findNext(search, image.key.data(), image.a.data(), image.b.data(), image.note.data());
    }
    findClose(search);
}
