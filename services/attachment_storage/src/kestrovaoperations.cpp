// The service's three operations, called by the generated dispatcher with
// the connection's context; soap->user is the KestrovaConnection.
#include "cattachmentstore.h"
#include "cstoragename.h"
#include "kestrovaconnection.h"

#include "soapH.h"

#include <QDate>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// RFC 2392 message id: the left part is what clients look for.
constexpr char kContentId[] = "<ServerResponse@kestrova>";
constexpr char kContentType[] = "application/x-stream";

KestrovaConnection &ConnectionOf(struct soap *soap)
{
    return *static_cast<KestrovaConnection *>(soap->user);
}

const CAttachmentStore &StoreOf(struct soap *soap)
{
    return *ConnectionOf(soap).store;
}

char *Copy(struct soap *soap, const QString &text)
{
    return soap_strdup(soap, text.toUtf8().constData());
}

QString NameOf(const SOAP_Att_Msg *entry)
{
    return entry && entry->strFullName ? QString::fromUtf8(entry->strFullName) : QString();
}

// The reply's entries after the first: a chain of records behind it.
class ReplyList {
public:
    ReplyList(struct soap *soap, nsAtt__SOAP_Att_Msg &first) : m_soap(soap), m_first(first) {}

    template <class Fill>
    void Add(Fill fill)
    {
        if (m_count++ == 0) {
            fill(m_first.strFullName, m_first.iFileSize, m_first.bResult);
            return;
        }
        SOAP_Att_Msg *entry = soap_new_SOAP_Att_Msg(m_soap);
        fill(entry->strFullName, entry->iFileSize, entry->bResult);
        *(m_last ? &m_last->pNext : &m_first.pNext) = entry;
        m_last = entry;
    }

private:
    struct soap *m_soap;
    nsAtt__SOAP_Att_Msg &m_first;
    SOAP_Att_Msg *m_last = nullptr;
    int m_count = 0;
};

// A file of the reply is read from disk while it is sent, never held whole:
// the attachment's pointer is its name until the stream opens it.
void *OpenStreamedFile(struct soap *soap, void *name, const char *, const char *, const char *)
{
    qint64 size = 0;
    const int fd = StoreOf(soap).Open(QString::fromUtf8(static_cast<const char *>(name)), &size);
    return fd < 0 ? nullptr : new int(fd);
}

size_t ReadStreamedFile(struct soap *, void *handle, char *buffer, size_t length)
{
    for (;;) {
        const ssize_t got = ::read(*static_cast<int *>(handle), buffer, length);
        if (got < 0 && errno == EINTR)
            continue;
        return got < 0 ? 0 : size_t(got);
    }
}

void CloseStreamedFile(struct soap *, void *handle)
{
    ::close(*static_cast<int *>(handle));
    delete static_cast<int *>(handle);
}

// An uploaded attachment goes to an unnamed file as it arrives.
void *OpenUpload(struct soap *soap, void *, const char *, const char *, const char *, enum soap_mime_encoding)
{
    const int fd = StoreOf(soap).OpenIncoming();
    if (fd < 0)
        return nullptr;
    int *handle = new int(fd);
    ConnectionOf(soap).uploads.push_back(handle);
    return handle;
}

int WriteUpload(struct soap *soap, void *handle, const char *bytes, size_t length)
{
    return StoreOf(soap).WriteIncoming(*static_cast<int *>(handle), bytes, length) ? SOAP_OK : SOAP_EOF;
}

void CloseUpload(struct soap *, void *)
{
}

// The upload's file when the part streamed to disk, else -1 (its bytes are in memory).
int UploadOf(struct soap *soap, const soap_multipart &part)
{
    for (int *handle : ConnectionOf(soap).uploads) {
        if (static_cast<const void *>(handle) == static_cast<const void *>(part.ptr))
            return *handle;
    }
    return -1;
}

} // namespace

// Each non-empty attachment is stored under a new name with the extension of
// the first entry's name; the first failure ends the walk with that entry false.
int nsAtt__SetAttachment(struct soap *soap, SOAP_Att_Msg *pFileList, nsAtt__SOAP_Att_Msg &reply)
{
    const QString ext = CStorageName::ExtensionOf(NameOf(pFileList));
    ReplyList list(soap, reply);
    soap_multipart::iterator part = soap->mime.begin();
    if (part == soap->mime.end())
        return SOAP_OK;
    // The first part is the envelope.
    while (++part != soap->mime.end()) {
        const int upload = UploadOf(soap, *part);
        struct stat info {};
        const qint64 size = upload < 0 ? qint64((*part).size) : ::fstat(upload, &info) == 0 ? info.st_size : 0;
        if (size == 0 || !(*part).ptr)
            continue;
        const QString name = CStorageName::New(QDate::currentDate(), ext);
        const bool stored = upload < 0 ? StoreOf(soap).Store(name, (*part).ptr, (*part).size)
                                       : StoreOf(soap).Adopt(name, upload);
        list.Add([&](char *&fullName, int &fileSize, bool &result) {
            fullName = Copy(soap, name);
            fileSize = int(size);
            result = stored;
        });
        if (!stored) {
            std::fprintf(stderr, "Kestrova: the store %s refused the file %s\n",
                         StoreOf(soap).Root().toUtf8().constData(), name.toUtf8().constData());
            break;
        }
    }
    ConnectionOf(soap).CloseUploads();
    return SOAP_OK;
}

// The files go back as attachments in list order, streamed from disk; the
// first that cannot be opened ends the list. A name asked twice is refused:
// one small request must not make the service send a file many times.
int nsAtt__GetAttachment(struct soap *soap, SOAP_Att_Msg *pFileList, nsAtt__SOAP_Att_Msg &)
{
    if (!pFileList || !pFileList->strFullName)
        return SOAP_OK;
    QSet<QString> asked;
    for (const SOAP_Att_Msg *entry = pFileList; entry; entry = entry->pNext) {
        const QString name = NameOf(entry);
        if (asked.contains(name))
            return soap_sender_fault(soap, "a file is named more than once", nullptr);
        asked.insert(name);
    }
    soap_set_mime(soap, nullptr, nullptr);
    for (const SOAP_Att_Msg *entry = pFileList; entry; entry = entry->pNext) {
        qint64 size = 0;
        const int fd = StoreOf(soap).Open(NameOf(entry), &size);
        if (fd < 0)
            break;
        ::close(fd);
        if (soap_set_mime_attachment(soap, soap_strdup(soap, entry->strFullName), size_t(size), SOAP_MIME_BINARY,
                                     kContentType, kContentId, nullptr, nullptr)) {
            soap_clr_mime(soap);
            return soap->error;
        }
    }
    return SOAP_OK;
}

// One entry per name: true when the file is gone, a missing one too.
int nsAtt__DelAttachment(struct soap *soap, SOAP_Att_Msg *pFileList, nsAtt__SOAP_Att_Msg &reply)
{
    if (!pFileList || !pFileList->strFullName)
        return SOAP_OK;
    ReplyList list(soap, reply);
    for (const SOAP_Att_Msg *entry = pFileList; entry; entry = entry->pNext) {
        const bool deleted = StoreOf(soap).Delete(NameOf(entry));
        list.Add([deleted](char *&, int &, bool &result) { result = deleted; });
    }
    return SOAP_OK;
}

void KestrovaStreamAttachments(struct soap *soap, bool uploads)
{
    soap->fmimereadopen = OpenStreamedFile;
    soap->fmimeread = ReadStreamedFile;
    soap->fmimereadclose = CloseStreamedFile;
    if (!uploads)
        return;
    soap->fmimewriteopen = OpenUpload;
    soap->fmimewrite = WriteUpload;
    soap->fmimewriteclose = CloseUpload;
}
