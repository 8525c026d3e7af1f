// The service's three operations, called by the generated dispatcher with
// the connection's context; soap->user is the store.
#include "cattachmentstore.h"
#include "cstoragename.h"

#include "soapH.h"

#include <QDate>

#include <cstring>

namespace {

// RFC 2392 message id: the left part is what clients look for.
constexpr char kContentId[] = "<ServerResponse@kestrova>";
constexpr char kContentType[] = "application/x-stream";

const CAttachmentStore &StoreOf(struct soap *soap)
{
    return *static_cast<const CAttachmentStore *>(soap->user);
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
        if ((*part).size == 0 || !(*part).ptr)
            continue;
        const QString name = CStorageName::New(QDate::currentDate(), ext);
        const bool stored = StoreOf(soap).Store(name, (*part).ptr, (*part).size);
        list.Add([&](char *&fullName, int &size, bool &result) {
            fullName = Copy(soap, name);
            size = int((*part).size);
            result = stored;
        });
        if (!stored)
            break;
    }
    return SOAP_OK;
}

// The files go back as attachments in list order; the first that cannot be
// read ends the list.
int nsAtt__GetAttachment(struct soap *soap, SOAP_Att_Msg *pFileList, nsAtt__SOAP_Att_Msg &)
{
    if (!pFileList || !pFileList->strFullName)
        return SOAP_OK;
    soap_set_mime(soap, nullptr, nullptr);
    for (const SOAP_Att_Msg *entry = pFileList; entry; entry = entry->pNext) {
        QByteArray bytes;
        if (!StoreOf(soap).Fetch(NameOf(entry), &bytes))
            break;
        char *copy = static_cast<char *>(soap_malloc(soap, size_t(qMax<qsizetype>(bytes.size(), 1))));
        if (!copy) {
            soap_clr_mime(soap);
            return soap->error;
        }
        std::memcpy(copy, bytes.constData(), size_t(bytes.size()));
        if (soap_set_mime_attachment(soap, copy, size_t(bytes.size()), SOAP_MIME_BINARY, kContentType, kContentId,
                                     nullptr, nullptr)) {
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
