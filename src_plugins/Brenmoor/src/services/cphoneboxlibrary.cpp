/*
 * Loads the phone box driver in the constructor, binds its calls to typed pointers and forwards
 * the interface methods to them. m_valid becomes true only when every call was found, and each
 * forwarding method tests it first, so a partly bound driver is never entered. Close ends the
 * session with the box; the destructor only closes the library.
 */
#include "cphoneboxlibrary.h"

#include "configxml.h"
#include "trace.h"

#include <QDir>
#include <QFileInfo>

#include <type_traits>

CPhoneBoxLibrary::CPhoneBoxLibrary(const QString &path)
{
    if (!m_library.Open(path)) {
        Trace("TOLV: phone box library %s: %s TOLV.Error", path.toUtf8().constData(),
              m_library.LastError().toUtf8().constData());
        return;
    }
    m_valid = Resolve();
    if (!m_valid)
        Trace("TOLV: phone box library %s lacks a driver call TOLV.Error", path.toUtf8().constData());
}

CPhoneBoxLibrary::~CPhoneBoxLibrary()
{
    m_library.Close();
}

QString CPhoneBoxLibrary::ConfiguredPath()
{
    // A relative setting such as drv/box.so is resolved against the folder of the configuration
    // file, not the working folder.
    const QDir folder = QFileInfo(ConfigXmlPath()).absoluteDir();
    QString path = QStringLiteral("qnviccub.so");
    ReadConfigValue(QStringLiteral("SysConfig"), QStringLiteral("PhoneBoxLibrary"), path);
    return QDir::isAbsolutePath(path) ? path : folder.filePath(path);
}

bool CPhoneBoxLibrary::Resolve()
{
    // The member passed in supplies the function type; its reference must be stripped before Get
    // can use it. Binding stops at the first missing name.
    const auto bind = [this](const char *name, auto &target) {
        target = m_library.Get<std::remove_reference_t<decltype(target)>>(name);
        return target != nullptr;
    };
    return bind("qnv_open", m_open) && bind("qnv_query", m_query) && bind("qnv_set", m_set) &&
           bind("qnv_register", m_register) && bind("qnv_dial", m_dial) && bind("qnv_close", m_close);
}

int CPhoneBoxLibrary::Open()
{
    if (!m_library.IsOpen())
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
