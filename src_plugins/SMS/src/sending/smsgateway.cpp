// See smsgateway.h.
#include "smsgateway.h"

#include "configxml.h"
#include "httpendpoint.h"
#include "trace.h"

#include <QStringEncoder>
#include <QTextBoundaryFinder>

#include <curl/curl.h>

namespace {

// Messages and balance queries go to the gateway as HTTP form posts over one curl handle, which
// lives as long as the object. FormBody encodes the fields, Post sends them and returns the HTTP
// status as text, or an empty string when no exchange took place. SplitText and PartLength serve
// to cut a long message into parts beforehand.
constexpr long kConnectSeconds = 10;
constexpr long kRequestSeconds = 30;

struct Answer {
    QByteArray *bytes;
    int limit;
};

// Bytes over the limit are dropped: with 100 held and a limit of 127, a chunk of 50 adds 27. The
// full size is returned all the same, because libcurl takes a smaller number as a write error and
// aborts the transfer.
size_t KeepAnswer(char *data, size_t size, size_t count, void *user)
{
    auto *answer = static_cast<Answer *>(user);
    if (answer->bytes && answer->bytes->size() < answer->limit)
        answer->bytes->append(data, qMin<qsizetype>(qsizetype(size * count), answer->limit - answer->bytes->size()));
    return size * count;
}

QByteArray Gb18030(const QString &text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

} // namespace

CSmsGateway::CSmsGateway(const QString &host)
    : m_host(host.trimmed())
{
    // Without a host no handle is made, and Post then returns an empty string at once.
    if (m_host.isEmpty()) {
        Trace("TOLV SMS: GetHttpConnection Exception!");
        return;
    }
    m_curl = curl_easy_init();
    if (!m_curl)
        Trace("TOLV SMS: GetHttpConnection Exception!");
}

CSmsGateway::~CSmsGateway()
{
    if (m_curl)
        curl_easy_cleanup(static_cast<CURL *>(m_curl));
}

QString CSmsGateway::ConfiguredHost()
{
    QString host;
    ReadConfigValue(QStringLiteral("SMS"), QStringLiteral("Gateway"), host);
    return host;
}

// Counted in characters as the reader sees them, so a part never ends inside
// a surrogate pair or an emoji sequence.
QStringList CSmsGateway::SplitText(const QString &text, int maxLength)
{
    QStringList parts;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    int count = 0;
    while (characters.toNextBoundary() >= 0) {
        // A part ends when it is full or the text is: "abcde" with 2 gives "ab", "cd" and "e". An
        // empty text gives no parts.
        if (++count < maxLength && characters.position() < text.size())
            continue;
        parts.append(text.mid(start, characters.position() - start));
        start = characters.position();
        count = 0;
    }
    return parts;
}

int CSmsGateway::PartLength(int current, const QString &parameter)
{
    if (parameter.isEmpty())
        return current;
    // Text that is not a number reads as 0 and so becomes 60; "2000" becomes 1020.
    return qBound(60, parameter.trimmed().toInt(), 1020);
}

QByteArray CSmsGateway::FormBody(const QList<QPair<const char *, QString>> &fields)
{
    QByteArray body;
    for (const auto &field : fields) {
        if (!body.isEmpty())
            body += '&';
        body += field.first;
        body += '=';
        // Encoding the GB18030 bytes keeps an & or = inside a message from being read as a field
        // separator.
        body += Gb18030(field.second).toPercentEncoding();
    }
    return body;
}

QString CSmsGateway::Post(const char *path, const QByteArray &body, QByteArray *answer, int limit)
{
    if (!m_curl)
        return QString();
    CURL *curl = static_cast<CURL *>(m_curl);
    const QByteArray url = (HttpEndpoint(m_host, 80) + QLatin1String(path)).toUtf8();
    Answer sink{answer, limit};
    curl_slist *headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // libcurl does not copy the body, so it has to stay alive until the transfer is over.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &KeepAnswer);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kRequestSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const CURLcode result = curl_easy_perform(curl);
    // The handle still points to this list and to the local sink; each Post sets both anew before
    // performing.
    curl_slist_free_all(headers);
    if (result != CURLE_OK) {
        Trace("TOLV SMS: SendRequest CInternetException occour with: %d!", int(result));
        return QString();
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return QString::number(status);
}

QString CSmsGateway::PostMessage(const QString &user, const QString &password, const QString &batch,
                                 const QString &part)
{
    const QByteArray body = FormBody({{"fusername", user}, {"fpassword", password}, {"fphone", batch}, {"fcontent", part}});
    return Post("/tolvsms/SendMessage.do", body, nullptr, 0);
}

bool CSmsGateway::QueryBalance(const QString &user, const QString &password, QByteArray &answer)
{
    answer.clear();
    const QByteArray body = FormBody({{"fusername", user}, {"fpassword", password}});
    // True means that some HTTP status arrived, whatever its number; at most 127 bytes of the
    // answer are kept.
    return !Post("/tolvsms/GetBalance.do", body, &answer, 127).isEmpty();
}
