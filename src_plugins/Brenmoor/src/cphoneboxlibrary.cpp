/*
 * Loads the phone box driver at run time and forwards calls to its C functions. The constructor
 * opens the library and resolves the six entry points; only when all are found does m_valid become
 * true, and the forwarding methods test it before using a pointer. The destructor unloads the
 * library but does not call Close.
 */
#include "cphoneboxlibrary.h"

#include "configxml.h"
#include "trace.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>


namespace {

// dlsym returns an untyped address and the cast takes the signature on trust, so the target's type
// must match the driver's.
template <class Fn>
bool Bind(void *library, const char *name, Fn &target)
{
    target = reinterpret_cast<Fn>(dlsym(library, name));
    return target != nullptr;
}

} // namespace

CPhoneBoxLibrary::CPhoneBoxLibrary(const QString &path)
{
    // RTLD_NOW makes unresolved symbols fail here instead of during a later call.
    m_library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library) {
        Trace("TOLV: phone box library %s: %s TOLV.Error", path.toUtf8().constData(), dlerror());
        return;
    }
    m_valid = Resolve();
    if (!m_valid)
        Trace("TOLV: phone box library %s lacks a driver call TOLV.Error", path.toUtf8().constData());
}

CPhoneBoxLibrary::~CPhoneBoxLibrary()
{
    if (m_library)
        dlclose(m_library);
}

QString CPhoneBoxLibrary::ConfiguredPath()
{
    const QDir folder = QFileInfo(ConfigXmlPath()).absoluteDir();
    QString path = QStringLiteral("qnviccub.so");
    ReadConfigValue(QStringLiteral("SysConfig"), QStringLiteral("PhoneBoxLibrary"), path);
    // A relative name counts from the configuration file's folder: beside /opt/app/config.xml,
    // qnviccub.so becomes /opt/app/qnviccub.so.
    return QDir::isAbsolutePath(path) ? path : folder.filePath(path);
}

bool CPhoneBoxLibrary::Resolve()
{
    return Bind(m_library, "qnv_open", m_open) && Bind(m_library, "qnv_query", m_query) &&
           Bind(m_library, "qnv_set", m_set) && Bind(m_library, "qnv_register", m_register) &&
           Bind(m_library, "qnv_dial", m_dial) && Bind(m_library, "qnv_close", m_close);
}

int CPhoneBoxLibrary::Open()
{
    // Tells two failures apart: 0 when nothing was loaded, kPhoneBoxInvalid when a function is
    // missing.
    if (!m_library)
        return 0;
    if (!m_valid)
        return kPhoneBoxInvalid;
    return m_open(0, 0, 0);
}

int CPhoneBoxLibrary::Query(int channel, int what)
{
    return m_valid ? m_query(channel, what) : 0;
}

void CPhoneBoxLibrary::Set(int channel, int what, int value)
{
    if (m_valid)
        m_set(channel, what, value);
}

void CPhoneBoxLibrary::RegisterSink(int channel, int what, PHONE_EVENT_SINK sink, void *context)
{
    if (m_valid)
        m_register(channel, what, sink, context, 0, 0);
}

int CPhoneBoxLibrary::Dial(int channel, const QString &number)
{
    return m_valid ? m_dial(channel, 1, 0, number.toUtf8().constData()) : 0;
}

void CPhoneBoxLibrary::Close()
{
    if (m_valid)
        m_close(255, 0);
}
