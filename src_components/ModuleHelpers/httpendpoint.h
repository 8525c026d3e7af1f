// The one reading of a service address in Config.xml ("host" or
// "host:port", blanks around it ignored) as the URL of its HTTP endpoint.
#pragma once

#include <QString>

// "http://host:port", the port defaultPort unless the address names one;
// "" when the address names no host.
QString HttpEndpoint(const QString &address, int defaultPort);
