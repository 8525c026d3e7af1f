// The runtime library expects the table under the global name `namespaces`;
// it is defined once, here.
#include "kestrovanamespaces.h"

#include "Kestrova.nsmap"

const Namespace *KestrovaNamespaces()
{
    return namespaces;
}
