/*
 * Finds the insurance library, loads it and calls its INIT with a zeroed message buffer. Each
 * failing step writes a trace line and ends Start without telling the caller, so start-up goes on.
 */
#include "insurancelink.h"

#include "vendorlibrary.h"

#include "configxml.h"
#include "trace.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace InsuranceLink {

namespace {

using InitFn = int (*)(char *buffer);

constexpr int kErrorBufferSize = 1024;
const QString kFileName = QStringLiteral("HZSiInterface.so");

// The working folder stays as it is: the library is opened by its full path.
QString LibraryPath()
{
    QString folder;
    ReadConfigValue(QStringLiteral("Libraries"), QStringLiteral("HZSiInterface"), folder);
    // A leading space would make an absolute path look relative, and the setting would be ignored.
    folder = folder.trimmed();
    if (!folder.isEmpty() && QDir::isAbsolutePath(folder) && QFileInfo(folder).isDir())
        return QDir(folder).absoluteFilePath(kFileName);
    return CVendorLibrary::ProgramFolder() + u'/' + kFileName;
}

} // namespace

void Start()
{
    static CVendorLibrary library;   // stays loaded for the whole run
    if (!library.Open(LibraryPath())) {
        Trace("加载HZSiInterface.dll失败！error:%d TOLV.Error", errno);
        return;
    }
    auto init = library.Get<InitFn>("INIT");
    if (!init) {
        Trace("得到HZSiInterface.dll初始化函数地址失败，代码：%d TOLV.Error", errno);
        return;
    }
    char buffer[kErrorBufferSize];
    memset(buffer, 0, sizeof buffer);
    if (init(buffer) != 0) {
        // A message that fills all 1024 bytes gives up its last one, so that %s ends inside the
        // buffer.
        buffer[kErrorBufferSize - 1] = 0;
        Trace("HZSiInterface.dll初始化失败：%s TOLV.Error", buffer);
    }
}

} // namespace InsuranceLink
