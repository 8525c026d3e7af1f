/*
 * Turns store, fetch and delete calls into SOAP requests and copies the answers into Qt
 * containers. Each call builds its own context, which owns the request list, the attachment copies
 * and the decoded reply, so results must be copied out before the method returns. File bytes
 * travel as MIME attachments, names and results in the chained records. A failed call goes through
 * Failed, which reads the error while the context still exists, and leaves the caller's list
 * untouched.
 */
#include "cattachmentclient.h"

#include "kestrovanamespaces.h"
#include "soapH.h"

#include <memory>

namespace {

constexpr int kTimeoutSeconds = 60;
// A server machine that is off must not hold a picture up for minutes.
constexpr int kConnectSeconds = 5;

struct SoapDeleter {
    // The order matters: the first two calls release what the context manages and need it alive;
    // soap_free releases the context itself.
    void operator()(struct soap *soap) const
    {
        soap_destroy(soap);
        soap_end(soap);
        soap_free(soap);
    }
};
using SoapContext = std::unique_ptr<struct soap, SoapDeleter>;

SoapContext NewContext()
{
    SoapContext soap(soap_new());
    soap_set_namespaces(soap.get(), KestrovaNamespaces());
    soap->recv_timeout = kTimeoutSeconds;
    soap->send_timeout = kTimeoutSeconds;
    soap->connect_timeout = kConnectSeconds;
    return soap;
}

// The names as a request list chained through pNext.
SOAP_Att_Msg *NameList(struct soap *soap, const QStringList &names)
{
    SOAP_Att_Msg *first = nullptr;
    // next points at the link to fill, so the first entry needs no case of its own: with two names
    // it is first, then the first entry's pNext. No names give a null list.
    SOAP_Att_Msg **next = &first;
    for (const QString &name : names) {
        SOAP_Att_Msg *entry = soap_new_SOAP_Att_Msg(soap);
        // toUtf8() makes a temporary that dies with this statement, so the text is copied into the
        // context's memory.
        entry->strFullName = soap_strdup(soap, name.toUtf8().constData());
        *next = entry;
        next = &entry->pNext;
    }
    return first;
}

QString FaultText(struct soap *soap)
{
    const char **detail = soap_faultstring(soap);
    return detail && *detail ? QString::fromUtf8(*detail) : QStringLiteral("SOAP error %1").arg(soap->error);
}

} // namespace

CAttachmentClient::CAttachmentClient(const QString &endpoint) : m_endpoint(endpoint.toUtf8())
{
}

bool CAttachmentClient::Failed(struct soap *soap)
{
    // A time-out counts as unreachable too, since gSOAP reports it as SOAP_EOF.
    m_unreachable = soap->error == SOAP_TCP_ERROR || soap->error == SOAP_EOF || soap->error == SOAP_UDP_ERROR;
    m_error = FaultText(soap);
    return false;
}

bool CAttachmentClient::Store(const QList<QByteArray> &files, const QString &firstName, QList<StoredAttachment> *stored)
{
    SoapContext soap = NewContext();
    soap_set_mime(soap.get(), nullptr, nullptr);
    for (const QByteArray &file : files) {
        // gSOAP keeps the pointer, not the bytes, so the copy must last until the call is over. An
        // empty file still asks for one byte of memory, though its size is sent as 0.
        char *copy = static_cast<char *>(soap_malloc(soap.get(), size_t(qMax<qsizetype>(file.size(), 1))));
        memcpy(copy, file.constData(), size_t(file.size()));
        soap_set_mime_attachment(soap.get(), copy, size_t(file.size()), SOAP_MIME_BINARY, "application/x-stream",
                                 nullptr, nullptr, nullptr);
    }
    SOAP_Att_Msg *request = NameList(soap.get(), firstName.isEmpty() ? QStringList() : QStringList{firstName});
    nsAtt__SOAP_Att_Msg reply;
    if (soap_call_nsAtt__SetAttachment(soap.get(), m_endpoint.constData(), nullptr, request, reply) != SOAP_OK)
        return Failed(soap.get());
    stored->clear();
    if (!reply.strFullName)
        return true;
    // The reply is itself the first record; those of further files hang from its pNext.
    stored->append({QString::fromUtf8(reply.strFullName), reply.iFileSize, reply.bResult});
    for (const SOAP_Att_Msg *entry = reply.pNext; entry; entry = entry->pNext)
        stored->append({QString::fromUtf8(entry->strFullName ? entry->strFullName : ""), entry->iFileSize, entry->bResult});
    return true;
}

bool CAttachmentClient::Fetch(const QStringList &names, QList<QByteArray> *files)
{
    SoapContext soap = NewContext();
    nsAtt__SOAP_Att_Msg reply;
    if (soap_call_nsAtt__GetAttachment(soap.get(), m_endpoint.constData(), nullptr, NameList(soap.get(), names), reply)
        != SOAP_OK)
        return Failed(soap.get());
    files->clear();
    soap_multipart::iterator part = soap->mime.begin();
    if (part == soap->mime.end())
        return true;
    // The first part is the envelope.
    while (++part != soap->mime.end())
        files->append(QByteArray((*part).ptr, qsizetype((*part).size)));
    return true;
}

bool CAttachmentClient::Delete(const QStringList &names, QList<bool> *results)
{
    SoapContext soap = NewContext();
    nsAtt__SOAP_Att_Msg reply;
    if (soap_call_nsAtt__DelAttachment(soap.get(), m_endpoint.constData(), nullptr, NameList(soap.get(), names), reply)
        != SOAP_OK)
        return Failed(soap.get());
    results->clear();
    // The reply carries a bResult even when nothing was asked, so without this return an empty
    // request would yield one result.
    if (names.isEmpty())
        return true;
    results->append(reply.bResult);
    for (const SOAP_Att_Msg *entry = reply.pNext; entry; entry = entry->pNext)
        results->append(entry->bResult);
    return true;
}
