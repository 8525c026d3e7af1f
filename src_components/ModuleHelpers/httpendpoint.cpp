/*
 * Lets QUrl take the address apart and builds a new URL from scheme, host and port alone, so a
 * path typed after them is dropped.
 */
#include "httpendpoint.h"

#include <QUrl>

QString HttpEndpoint(const QString &address, int defaultPort)
{
    const QString trimmed = address.trimmed();
    const QUrl url = QUrl::fromUserInput(QStringLiteral("http://") + trimmed);
    if (trimmed.isEmpty() || !url.isValid() || url.host().isEmpty())
        return QString();
    QUrl endpoint;   // an IPv6 host in brackets
    endpoint.setScheme(QStringLiteral("http"));
    endpoint.setHost(url.host());
    endpoint.setPort(url.port(defaultPort));
    return endpoint.toString();
}
