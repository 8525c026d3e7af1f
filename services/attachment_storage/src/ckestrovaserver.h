// The service's listening loop: one thread per accepted connection with its
// own copy of the SOAP context, 60-second time-outs, up to 100 requests a
// kept-alive connection; connections from networks not allowed are closed unread.
#pragma once

#include "cattachmentstore.h"
#include "kestrovaoptions.h"
#include "peerfilter.h"

class CKestrovaServer {
public:
    CKestrovaServer(const KestrovaOptions &options, const CPeerFilter &filter);

    // Serves until accepting fails; 1 when the port cannot be bound or
    // accepting fails with a socket error.
    int Run();

private:
    static void Serve(struct soap *connection);

    KestrovaOptions m_options;
    CPeerFilter m_filter;
    CAttachmentStore m_store;
};
