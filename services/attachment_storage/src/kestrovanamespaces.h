// The XML namespaces of the attachment service, for every SOAP context.
#pragma once

struct Namespace;

const Namespace *KestrovaNamespaces();
