/*
 * Hands the capture steps to the SANE C library and returns its status codes unchanged. Work of
 * its own is done in two places: the device list is turned into Qt strings, and the device's
 * options are searched to learn whether it feeds documents.
 */
#include "sanelibrary.h"

#include <sane/saneopts.h>

#include <cstring>
#include <vector>

SANE_Status CSaneLibrary::Init()
{
    SANE_Int version = 0;
    // The null callback tells SANE that this program supplies no user name or password.
    return sane_init(&version, nullptr);
}

void CSaneLibrary::Exit()
{
    sane_exit();
}

QList<CaptureDevice> CSaneLibrary::Devices()
{
    QList<CaptureDevice> devices;
    const SANE_Device **list = nullptr;
    // Cameras sit on this machine; scanners shared over the network are not asked.
    if (sane_get_devices(&list, SANE_TRUE) != SANE_STATUS_GOOD || !list)
        return devices;
    // The array ends with a null pointer and belongs to SANE, which may replace it at the next
    // query, so the strings are copied out.
    for (; *list; ++list) {
        const SANE_Device *device = *list;
        devices.append({QString::fromLocal8Bit(device->name),
                        QStringLiteral("%1 %2 (%3)").arg(QString::fromLocal8Bit(device->vendor),
                                                         QString::fromLocal8Bit(device->model),
                                                         QString::fromLocal8Bit(device->type))});
    }
    return devices;
}

SANE_Status CSaneLibrary::Open(const QByteArray &name, SANE_Handle *handle)
{
    return sane_open(name.constData(), handle);
}

void CSaneLibrary::Close(SANE_Handle handle)
{
    sane_close(handle);
}

SANE_Status CSaneLibrary::Start(SANE_Handle handle)
{
    return sane_start(handle);
}

SANE_Status CSaneLibrary::GetParameters(SANE_Handle handle, SANE_Parameters *parameters)
{
    return sane_get_parameters(handle, parameters);
}

SANE_Status CSaneLibrary::Read(SANE_Handle handle, SANE_Byte *data, SANE_Int maxLength, SANE_Int *length)
{
    return sane_read(handle, data, maxLength, length);
}

void CSaneLibrary::Cancel(SANE_Handle handle)
{
    sane_cancel(handle);
}

bool CSaneLibrary::FeedsDocuments(SANE_Handle handle)
{
    // Option 0 holds the number of options, so the search starts at 1; the null descriptor past
    // the last option ends it.
    for (SANE_Int option = 1;; ++option) {
        const SANE_Option_Descriptor *descriptor = sane_get_option_descriptor(handle, option);
        if (!descriptor)
            return false;
        if (!descriptor->name || std::strcmp(descriptor->name, SANE_NAME_SCAN_SOURCE) != 0
            || descriptor->type != SANE_TYPE_STRING || descriptor->size <= 0)
            continue;
        // The extra byte keeps the text terminated even if the device fills the whole size.
        std::vector<char> value(size_t(descriptor->size) + 1, '\0');
        if (sane_control_option(handle, option, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
            return false;
        const QString source = QString::fromLocal8Bit(value.data());
        // "ADF Duplex" and "Automatic Document Feeder" both count, "Flatbed" does not.
        return source.contains(QLatin1String("ADF"), Qt::CaseInsensitive)
               || source.contains(QLatin1String("Feeder"), Qt::CaseInsensitive);
    }
}
