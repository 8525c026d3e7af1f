// See sidexisexchange.h.
#include "sidexisexchange.h"

#include "cdlgslida.h"
#include "deviceimport.h"
#include "devicepatient.h"
#include "deviceprogram.h"
#include "devicereceiverwnd.h"
#include "devicesettings.h"
#include "slidamailbox.h"

#include "logline.h"
#include "messagebox.h"
#include "olbrecht.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"
#include "trace.h"

#include <QDir>
#include <QFile>

#include <cstring>

namespace {

// Moves X-ray requests out to SIDEXIS and its records back in, using one mailbox file for each
// direction. A request starts from the current patient, lets the dialog complete a single record
// and appends that record encoded as three kinds. Coming back, PollMailbox takes one record off
// the local mailbox on the watcher thread and passes it to HandleSlidaRecord on the user-interface
// thread, which imports an image or creates a patient. A created patient is stored first, then
// announced on the network, then answered through the outgoing mailbox.
constexpr int kSlidaIdLimit = 20;

// YYYYMMDD of DD.MM.YYYY.
QString SlidaDayOf(const QString &dotted)
{
    // "31.12.1990" gives "1990" + "12" + "31", so "19901231". The positions are fixed, so the text
    // must have two-digit days and months.
    return dotted.right(4) + dotted.mid(3, 2) + dotted.left(2);
}

// The image's path in the mailbox's folder; empty for a name that leaves it
// (absolute, or with a ".." part) or a mailbox without a folder.
QString SlidaImagePath(const QString &mailbox, const QString &imageFile)
{
    // With the mailbox "/data/mail/in.sdx" the name "img\a.tif" becomes "/data/mail/img/a.tif".
    const QString folder = SlidaMailbox::Folder(mailbox);
    QString relative = imageFile;
    // Backslashes are turned round before the checks, so that "..\a.tif" splits into parts and its
    // ".." is found.
    relative.replace(u'\\', u'/');
    // The test for a colon in second place catches drive paths such as "C:/a.tif", which QDir
    // takes as absolute on Windows only.
    if (folder.isEmpty() || relative.isEmpty() || relative.startsWith(u'/') || QDir::isAbsolutePath(relative) ||
        (relative.size() > 1 && relative[1] == u':') || relative.split(u'/').contains(QStringLiteral("..")))
        return {};
    QString base = folder;
    base.replace(u'\\', u'/');
    return base + relative;
}

} // namespace

CSidexisExchange::CSidexisExchange(PFN_BUS_SEND busSend, const DeviceSettings &settings, CDeviceReceiverWnd &receiver,
                                   const MODULE_HANDLE &requester)
    : m_busSend(busSend)
    , m_settings(settings)
    , m_receiver(receiver)
    , m_requester(requester)
{
}

void CSidexisExchange::RequestSidexisImage()
{
    PATIENT_ID_NAME patient;
    BusSend<PM_PATIENT_GET_CURRENT>(m_busSend, 0, &patient);
    QHash<QString, QString> row;
    // Without a current patient, or when his row cannot be read, the request ends with no message.
    if (patient.id.isEmpty() || !DevicePatient::ReadRow(m_busSend, patient.id, "str1,name,sex,birthdaydate", row))
        return;
    SLIDA_RECORD record;
    record.patientId = patient.id;
    // Decode keeps at most 20 bytes of a patient id, so a longer id could not come back whole with
    // the image. The patient's str1 goes out in its place, and ImportImage therefore looks for
    // both. Example: a 32-character id with str1 "A1" is sent as "A1".
    if (patient.id.size() > kSlidaIdLimit) {
        const QString number = row.value(QStringLiteral("str1"));
        if (number.size() > kSlidaIdLimit) {
            ShowMessageBox(QStringLiteral("病历号的长度不能大于20位！"), QString());
            return;
        }
        record.patientId = number;
    }
    // The dialog works on references to this record and to the counter: what it fills in is what
    // gets encoded below, and the counter carries on into the next request.
    CDlgSLIDA dialog(record, row, m_busSend, m_requestCounter);
    const bool confirmed = m_confirm ? m_confirm(dialog) : dialog.exec() == QDialog::Accepted;
    if (!confirmed)
        return;
    // The three records go into one Append, so a single lock covers them and the other side, which
    // takes the same lock, does not meet a request half written.
    const QByteArray records = SlidaFormat::Encode(record, 'N') + SlidaFormat::Encode(record, 'A') + SlidaFormat::Encode(record, 'X');
    const SlidaMailbox::AppendResult written = SlidaMailbox::Append(m_settings.MailBoxFile_SIDEXIS, records);
    if (written == SlidaMailbox::AppendResult::NotOpened) {
        ShowMessageBox(QStringLiteral("打开西诺德邮箱文件失败！"), QString());
        return;
    }
    if (written == SlidaMailbox::AppendResult::WriteFailed) {
        ShowMessageBox(QStringLiteral("\n文件错误！\n"), QString());
        return;
    }
    // The program is started only after the records are in the file. Without a configured program
    // the user is told that the request was sent.
    if (m_settings.Sirona.isEmpty())
        ShowMessageBox(QStringLiteral("您已向SIDEXIS系统发出拍片请求！"), QString());
    else
        DeviceProgram::Start(m_settings.Sirona);
}

void CSidexisExchange::PollMailbox()
{
    SLIDA_RECORD record;
    // When TakeFirst returns, the mailbox lock is released and the record is out of the file, so
    // slow handling does not keep the other side from the mailbox.
    if (SlidaMailbox::TakeFirst(m_settings.MailBoxFile_PM, record) != SlidaMailbox::PollResult::Taken)
        return;
    m_receiver.RunOnUiThread([this, record] { HandleSlidaRecord(record); });
}

void CSidexisExchange::HandleSlidaRecord(const SLIDA_RECORD &record)
{
    // Records of other kinds are dropped here, and so is an N record while Receive_New is off.
    if (record.kind == 'M')
        ImportImage(record);
    else if (record.kind == 'N' && m_settings.Receive_New)
        CreateAnnouncedPatient(record);
}

void CSidexisExchange::ImportImage(const SLIDA_RECORD &record)
{
    const QString path = SlidaImagePath(m_settings.MailBoxFile_PM, record.imageFile);
    if (path.isEmpty()) {
        TraceText(QStringLiteral("FENWARRA: SIDEXIS image outside the mailbox folder ignored: ") + record.imageFile);
        return;
    }
    QString owner;
    {
        CRecordsetLease rs(m_busSend);
        if (!rs)
            return;
        const QString id = SqlQuote(record.patientId);
        // The record may carry either the id or the str1 sent in its place, so both columns are
        // compared. The id found, not the text received, becomes the owner of the image.
        if (rs.Query(QStringLiteral("select id from patient where id=%1 or str1=%1 limit 1").arg(id)) <= 0)
            return;
        owner = rs.Field("id");
    }
    IMAGE_IMPORT import;
    import.owner = owner;
    import.path = path;
    import.note = (record.date.size() == 10 ? SlidaDayOf(record.date) : QString()) + u' ' + record.imageType;
    // The note set above joins day and image type: "05.03.2024" with type "X" gives "20240305 X".
    // A date that is not 10 characters long is left out.
    if (DeviceImport::ImportFile(m_busSend, m_requester, import).isEmpty())
        return;   // the file stays for another attempt
    const QByteArray title = QStringLiteral("从SIDEXIS导入图像").toUtf8();
    const QByteArray text = QStringLiteral("图像文件：%1\n患者：%2\n").arg(path, record.name).toUtf8();
    BusSend<PM_UI_NOTIFY_STICKY>(m_busSend, title.constData(), text.constData());
    QFile::remove(path);
}

// The record is taken by value because its patientId is replaced with the stored id before it goes
// back as the answer. A patient who was not inserted is neither announced nor answered.
void CSidexisExchange::CreateAnnouncedPatient(SLIDA_RECORD record)
{
    const QString id = InsertAnnouncedPatient(record);
    if (id.isEmpty())
        return;
    AnnounceNewPatient(id);
    record.patientId = id;
    const SlidaMailbox::AppendResult written = SlidaMailbox::Append(m_settings.MailBoxFile_SIDEXIS, SlidaFormat::Encode(record, 'N'));
    if (written == SlidaMailbox::AppendResult::NotOpened)
        ShowMessageBox(QStringLiteral("打开文件失败！"), QString());
    else if (written == SlidaMailbox::AppendResult::WriteFailed)
        ShowMessageBox(QStringLiteral("\n文件错误！\n"), QString());
}

QString CSidexisExchange::InsertAnnouncedPatient(const SLIDA_RECORD &record)
{
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return {};
    const QString sex = record.sex == QStringLiteral("M") ? QStringLiteral("男") : QStringLiteral("女");
    const QString birth = SlidaDayOf(record.birthDate);
    QString id = record.patientId;
    // A record without an id is matched by name, sex and birth date and gets a new id only if
    // nobody matches; a record with an id is matched by that id alone.
    if (id.isEmpty()) {
        if (rs.Query(QStringLiteral("select id from patient where name=%1 and sex=%2 and birthdaydate=%3")
                         .arg(SqlQuote(record.name), SqlQuote(sex), SqlQuote(birth))) > 0)
            return {};
        BusSend<PM_DB_NEW_ID>(m_busSend, 0, &id);
        if (id.isEmpty())
            return {};
    } else if (rs.Query(QStringLiteral("select id from patient where id=%1").arg(SqlQuote(id))) > 0) {
        return {};
    }
    // The patient's log line goes with the row: the head office takes new patients from the log.
    const bool inserted = CTransactionGuard::Run(rs.Get(), [&] {
        // All six values go into one arg call, which substitutes in a single pass, so a "%2"
        // inside a name stays plain text. The log line is attempted only after the insert
        // succeeded.
        return rs.Execute(QStringLiteral("insert patient(id,name,spell,sex,birthdaydate,note) values(%1,%2,%3,%4,%5,%6)")
                              .arg(SqlQuote(id), SqlQuote(record.name), SqlQuote(COlbrecht::C2E(record.name)), SqlQuote(sex),
                                   SqlQuote(birth), SqlQuote(QStringLiteral("从SIDEXIS系统导入"))))
               && WriteLogLine(m_busSend, rs.Get(), "新增", "患者", id,
                               QStringLiteral("姓名：%1,从SIDEXIS系统导入").arg(record.name), NET_PATIENT_ADDED);
    });
    if (!inserted)
        TraceText(QStringLiteral("FENWARRA: the patient announced by SIDEXIS was not stored: ") + record.name);
    return inserted ? id : QString();
}

void CSidexisExchange::AnnounceNewPatient(const QString &id)
{
    // As the patient module announces a registration: id in the first slot, no doctor.
    QByteArray payload(int(NET_ID_FIELD_SIZE), '\0');
    // The id is cut to one byte less than the field, so the zero-filled payload still ends in a
    // zero byte.
    const QByteArray idBytes = id.toUtf8().left(int(NET_ID_FIELD_SIZE) - 1);
    std::memcpy(payload.data(), idBytes.constData(), size_t(idBytes.size()));
    // The record only points into payload, which must therefore live until the send returns.
    NET_RECORD net{NET_PATIENT_ADDED, payload.constData(), uint32_t(payload.size())};
    BusSend<PM_NET_SEND>(m_busSend, &net, 0);
}
