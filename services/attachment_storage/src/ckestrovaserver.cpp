/*
 * Accepts connections on one listening SOAP context and hands each admitted one to a detached
 * thread. Run sets the limits and hooks on the listener, binds the port, checks that the store can
 * be written and then loops; soap_copy passes the settings on to each connection. The threads
 * reach the store through a pointer to this object's member, so the object must outlive them.
 * Serve wraps that pointer in per-connection state, which lives on its stack until the last
 * request is done.
 */
#include "ckestrovaserver.h"

#include "kestrovaconnection.h"
#include "kestrovanamespaces.h"
#include "soapH.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kTimeoutSeconds = 60;
constexpr int kKeepAliveRequests = 100;
constexpr int kBacklog = 100;
// The HTTP status of a request announced above the cap.
constexpr int kTooLarge = 413;

// The header parser gSOAP installed itself, kept so that the hook below can pass headers on. Run
// sets it before any connection is accepted.
int (*s_parseHeader)(struct soap *, const char *, const char *) = nullptr;

// A request whose announced length is above the cap ends at its headers,
// before any of its body is read.
int RefuseOversizeRequest(struct soap *soap, const char *key, const char *value)
{
    // soap_tag_cmp returns 0 on a match. With a cap of 1000, a length of 1000 goes on to the
    // normal parser and 1001 ends the request.
    if (key && value && !soap_tag_cmp(key, "Content-Length")
        && std::strtoull(value, nullptr, 10) > static_cast<unsigned long long>(soap->recv_maxlength))
        return soap->error = kTooLarge;
    return s_parseHeader(soap, key, value);
}

} // namespace

CKestrovaServer::CKestrovaServer(const KestrovaOptions &options, const CPeerFilter &filter)
    : m_options(options)
    , m_filter(filter)
    , m_store(options.store)
{
}

int CKestrovaServer::Run()
{
    struct soap *listener = soap_new1(SOAP_IO_KEEPALIVE);
    soap_set_namespaces(listener, KestrovaNamespaces());
    listener->recv_timeout = kTimeoutSeconds;
    listener->send_timeout = kTimeoutSeconds;
    listener->max_keep_alive = kKeepAliveRequests;
    // Lets a restarted service bind the port while old connections are still in TIME_WAIT.
    listener->bind_flags = SO_REUSEADDR;
    listener->user = &m_store;   // each connection wraps it in its KestrovaConnection
    listener->recv_maxlength = ULONG64(m_options.maxRequest);
    // The original parser must be saved before it is replaced, or the hook would end up calling
    // itself.
    s_parseHeader = listener->fparsehdr;
    listener->fparsehdr = RefuseOversizeRequest;
    const QByteArray host = m_options.listen.toUtf8();
    // An empty host is passed as null, which binds all interfaces.
    if (!soap_valid_socket(soap_bind(listener, host.isEmpty() ? nullptr : host.constData(), m_options.port, kBacklog))) {
        soap_print_fault(listener, stderr);
        soap_free(listener);
        return 1;
    }
    // A store this user cannot write would answer every upload with a failure.
    if (const QString problem = m_store.WriteProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "Kestrova: cannot write the store %s: %s\n", m_options.store.toUtf8().constData(),
                     problem.toUtf8().constData());
        soap_destroy(listener);
        soap_end(listener);
        soap_free(listener);
        return 1;
    }
    std::printf("Kestrova serving %s on port %d\n", m_options.store.toUtf8().constData(), m_options.port);
    std::fflush(stdout);
    int exitCode = 0;
    for (;;) {
        if (!soap_valid_socket(soap_accept(listener))) {
            // errnum holds the socket error; 0 means a time-out, which ends the loop with exit
            // code 0.
            if (listener->errnum) {
                soap_print_fault(listener, stderr);
                exitCode = 1;
            } else {
                std::fprintf(stderr, "server timed out\n");
            }
            break;
        }
        if (!m_filter.AllowsSocket(listener->socket)) {
            soap_force_closesock(listener);
            continue;
        }
        // The copy takes over the accepted socket and belongs to the thread, which frees it in
        // Serve. The listener is free to accept the next connection.
        struct soap *connection = soap_copy(listener);
        if (!connection)
            break;
        std::thread(&CKestrovaServer::Serve, connection).detach();
    }
    soap_destroy(listener);
    soap_end(listener);
    soap_free(listener);
    return exitCode;
}

void CKestrovaServer::Serve(struct soap *connection)
{
    // user still holds the store pointer set in Run; it is read here before the next line replaces
    // it with the connection's own state.
    KestrovaConnection shared{static_cast<const CAttachmentStore *>(connection->user), {}};
    connection->user = &shared;
    // Tries whether unnamed files can be made here; if not, the connection is still served, with
    // uploads kept in memory.
    const int probe = shared.store->OpenIncoming();
    if (probe < 0)
        std::fprintf(stderr, "Kestrova: the store %s refused a connection's files: %s\n",
                     shared.store->Root().toUtf8().constData(), std::strerror(errno));
    KestrovaStreamAttachments(connection, probe >= 0);
    if (probe >= 0)
        ::close(probe);
    soap_serve(connection);
    // Runs after soap_serve, when no request is left that could adopt an upload.
    shared.CloseUploads();
    soap_destroy(connection);
    soap_end(connection);
    soap_free(connection);
}
