// See ezbridgelink.h.
#include "ezbridgelink.h"

#include "deviceimport.h"
#include "devicepatient.h"
#include "devicetexts.h"
#include "devicewaitcursor.h"

#include "hostnow.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "selectedpatient.h"
#include "sqlquote.h"
#include "trace.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// Hands a patient to the vendor's imaging software over a bridge object and brings images back
// into the archive. The public requests run their bridge calls inside Guarded and call
// EnsureVendorBridge first, because the private steps use m_bridge without testing it. From
// Acquire the path goes through HandOverPatient, which imports images for a patient the vendor
// knows or creates him from the module's row, and then opens the vendor's program. ImportImages
// picks the files and ImportOne carries a single one from download to archive.
void TellEzBridge(const QString &text)
{
    ShowMessageBox(text, QString());
}

// No bridge server on this platform.
std::unique_ptr<IEzBridgeManager> NoEzBridgeServer()
{
    return nullptr;
}

// The file part of a vendor file name: the download never reaches outside its folder.
QString PlainVendorFileName(const QString &fileName)
{
    // Both kinds of separator count. lastIndexOf gives -1 when there is none, so cut + 1 is 0 and
    // the whole name stays; "C:\img\a.jpg" has its last separator at 6 and gives "a.jpg".
    const qsizetype cut = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    const QString plain = fileName.mid(cut + 1);
    // The two folder names become empty, which ImportOne takes as nothing to download.
    return plain == QStringLiteral("..") || plain == QStringLiteral(".") ? QString() : plain;
}

} // namespace

// The requester is kept by reference, so the module's slot must outlive this object, and an import
// is announced to whoever stands in it at that moment. Until SetFactory is called the factory
// yields null and EnsureVendorBridge reports the failure.
CEzBridgeLink::CEzBridgeLink(PFN_BUS_SEND busSend, const MODULE_HANDLE &requester)
    : m_busSend(busSend)
    , m_requester(requester)
    , m_factory(&NoEzBridgeServer)
{
}

CEzBridgeLink::~CEzBridgeLink() = default;

template <typename Work>
void CEzBridgeLink::Guarded(Work work)
{
    // The throw skips the rest of the request, and the user gets no message, only the trace has
    // it. Failures reported by return code do not come here and leave the bridge in place.
    try {
        work();
    } catch (const std::exception &failure) {
        Trace("FENWARRA: EzBridge request ended: %s", failure.what());
        m_bridge.reset();
    }
}

bool CEzBridgeLink::EnsureVendorBridge()
{
    if (m_bridge)
        return true;
    // Held in a local until both connections stand: an early return destroys it, so m_bridge is
    // either null or fully connected.
    std::unique_ptr<IEzBridgeManager> bridge = m_factory();
    if (!bridge) {
        TellEzBridge(QStringLiteral("创建EzBridge对象失败！"));
        return false;
    }
    if (bridge->ConnectDB() != 0) {
        TellEzBridge(QStringLiteral("怡友数据库连接失败！"));
        return false;
    }
    if (bridge->ConnectFileServer() != 0) {
        TellEzBridge(QStringLiteral("怡友文件服务器连接失败！"));
        return false;
    }
    m_bridge = std::move(bridge);
    return true;
}

void CEzBridgeLink::Acquire(const PATIENT_ID_NAME &patient)
{
    DeviceWaitCursor wait;
    const QString chartNumber = DevicePatient::ChartNumber(m_busSend, patient.id);
    if (chartNumber.isEmpty()) {
        TellEzBridge(QString::fromUtf8(DeviceText::kNoChartNumber));
        return;
    }
    Guarded([&] {
        if (EnsureVendorBridge())
            HandOverPatient(patient, chartNumber);
    });
}

void CEzBridgeLink::HandOverPatient(const PATIENT_ID_NAME &patient, const QString &chartNumber)
{
    PATIENTINFOTYPE record;
    record.CHARTNO = chartNumber;
    // Only code 1 means unknown to the vendor; any other code takes the import path.
    if (m_bridge->GetPatient(&record) != 1) {
        ImportImages(patient.id, chartNumber);
    } else {
        // With no readable row or no full birth date nothing is created, and the vendor's program
        // is not opened either.
        if (!FillNewPatient(patient, record))
            return;
        if (m_bridge->CreatePatient(&record) == 1) {
            TellEzBridge(QStringLiteral("添加患者失败!"));
            return;
        }
    }
    m_bridge->ExecuteEasyDentWithModality(record.CHARTNO, NONE);
}

bool CEzBridgeLink::FillNewPatient(const PATIENT_ID_NAME &patient, PATIENTINFOTYPE &record)
{
    const DevicePatient::NameParts name = DevicePatient::SplitName(patient.name);
    record.F_Name = name.surname;
    if (name.split)
        record.L_Name = name.given;
    QHash<QString, QString> row;
    if (!DevicePatient::ReadRow(m_busSend, patient.id, "birthdaydate,address,phone,mobile,cardid,sex", row))
        return false;
    const QString birth = row.value(QStringLiteral("birthdaydate"));
    // Eight characters are required, as in "19800101"; a bare year such as "1980" has four and is
    // refused before the vendor sees the record.
    if (birth.size() != 8) {
        TellEzBridge(QString::fromUtf8(DeviceText::kNoFullBirthday));
        return false;
    }
    record.BirthDay = birth;
    record.Address = row.value(QStringLiteral("address"));
    record.Telephone = row.value(QStringLiteral("phone"));
    record.H_Phone = row.value(QStringLiteral("mobile"));
    record.Reg_Num = row.value(QStringLiteral("cardid"));
    record.Gender = DevicePatient::IsMale(row.value(QStringLiteral("sex"))) ? 1 : 0;
    return true;
}

void CEzBridgeLink::ImportVendorImages(const char *patientId, const char *chartNumber)
{
    if (!patientId || !chartNumber)
        return;
    Guarded([&] {
        if (EnsureVendorBridge())
            ImportImages(QString::fromUtf8(patientId), QString::fromUtf8(chartNumber));
    });
}

void CEzBridgeLink::ImportImages(const QString &patientId, const QString &chartNumber)
{
    // Vendor file names the archive already holds for this patient. ImportOne stores the full
    // vendor name in param1, and that is what keeps an image from being imported again at the next
    // request.
    QStringList known;
    {
        CRecordsetLease rs(m_busSend);
        if (!rs)
            return;
        if (rs.Query(QStringLiteral("select param1 from picture where owner=%1 and param1 !=''").arg(SqlQuote(patientId))) > 0)
            for (; !rs->IsEOF(); rs->MoveNext())
                known << rs.Field("param1");
    }
    // Each request downloads into a folder of its own, removed with what is left in it.
    QTemporaryDir folder;
    // Checked before the bridge is asked for images, since there would be nowhere to download
    // them.
    if (!folder.isValid()) {
        TraceText(QStringLiteral("FENWARRA: no download folder for the vendor's images"));
        return;
    }
    // One record serves the whole loop: owner and note stay, while ImportOne overwrites path and
    // param1 for each image.
    IMAGE_IMPORT import;
    import.owner = patientId;
    import.note = HostNow(m_busSend).date().toString(QStringLiteral("yyyyMMdd"));
    // Only a missing array leads to the second try under the patient id; an empty list is an
    // answer and ends the search.
    std::optional<QList<IMAGEINFOTYPE>> images = m_bridge->GetImageInfo(chartNumber);
    if (!images)
        images = m_bridge->GetImageInfo(patientId);
    if (!images)
        return;
    for (const IMAGEINFOTYPE &image : *images)
        if (!known.contains(image.FILENAME))
            ImportOne(image, folder.path(), import);
}

void CEzBridgeLink::ImportOne(const IMAGEINFOTYPE &image, const QString &folder, IMAGE_IMPORT &import)
{
    // The stripped name is used for the local path, the untouched FILENAME for param1, because
    // ImportImages compares against the untouched one.
    const QString plain = PlainVendorFileName(image.FILENAME);
    if (plain.isEmpty() || m_bridge->OriginalImageDownLoad(image, folder + u'/') == 1)
        return;
    import.path = QDir(folder).filePath(plain);
    import.param1 = image.FILENAME;
    DeviceImport::ImportFile(m_busSend, m_requester, import);
    // Removed whether or not the archive took it, so downloads do not pile up in the folder during
    // a long list.
    QFile::remove(import.path);
}

void CEzBridgeLink::OpenVendorImage(const char *imageFileName)
{
    if (!imageFileName)
        return;
    Guarded([&] {
        if (!EnsureVendorBridge())
            return;
        PATIENT_ID_NAME patient;
        if (!GetSelectedPatient(m_busSend, &patient, false))
            return;
        const QString chartNumber = DevicePatient::ChartNumber(m_busSend, patient.id);
        if (chartNumber.isEmpty()) {
            TellEzBridge(QString::fromUtf8(DeviceText::kNoChartNumber));
            return;
        }
        // The name goes to the vendor as it came, unstripped, since no local file is made from it.
        m_bridge->ExecuteEasyDentWithImage(chartNumber, QString::fromUtf8(imageFileName));
    });
}
