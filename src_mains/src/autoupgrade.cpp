// A module file is installed only when the upgrade copy carries its SHA-256
// digest (section "sha256") and the fetched file matches it: the file store
// is outside this system, and a module is code the host will load.
#include "autoupgrade.h"

#include "bus.h"
#include "hosttexts.h"
#include "messagebox.h"
#include "messagebus.h"
#include "trace.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSettings>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// InstallFile and ReplacePluginIni put this before the name of the file they replace, and
// DeleteOldFiles deletes by it, so both sides must use the same prefix.
const QString kOldPrefix = QStringLiteral("--");
const QString kPluginIni = QStringLiteral("Plugin.ini");
const QString kDigestSection = QStringLiteral("sha256");
constexpr int kMaxStoreKey = 259;

const char kUpgraded[] = "刚完成了自动升级操作，Morvex软件即将退出，请重新打开软件，谢谢！";
const char kUpgradeFailed[] = "自动升级失败，请与网管或Morvex软件公司联系！您要继续运行软件吗？\n"
                              " 点击“是”将继续运行软件，点击“否”将退出。";

// QSettings cannot be copied, so this has to stay a direct return of a temporary, which C++17
// builds in the caller's object.
QSettings HostSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tolvane"),
                     QString::fromUtf8(kAppTitle));
}

fs::path PathOf(const QString &path)
{
    return fs::path(path.toStdString());
}

QByteArray Utf8(const QString &text)
{
    return text.toUtf8();
}

// The local path of a copy of the stored file, empty when it could not be fetched.
QString Fetch(const QString &key)
{
    // Stays empty unless a receiver of the message fills it in, which is how callers recognise a
    // failed fetch.
    QString local;
    const QByteArray storeKey = key.toUtf8();
    BusSend<PM_FILE_FETCH>(MessageBus::BusSend, storeKey.constData(), &local);
    return local;
}

// Returns lower-case hex, or an empty string when the file cannot be opened or read to its end.
QString FileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

// Names in the upgrade copy name files of one folder, never a path elsewhere.
bool IsPlainFileName(const QString &name)
{
    // "a/b", "a\b" and ".." are refused, while "a..b" passes. An empty name would pass too, but
    // InstallSection skips those beforehand.
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && name != QLatin1String(".")
           && name != QLatin1String("..");
}

void DeleteOldFiles(const QString &folder, bool reportListing)
{
    std::error_code ec;
    fs::directory_iterator it(PathOf(folder), ec);
    if (ec) {
        if (reportListing)
            Trace("TOLV: 搜索文件失败, 错误码：%d", ec.value());
        return;
    }
    // A failing increment turns the iterator into the end iterator, so an error midway ends the
    // loop instead of throwing.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        // is_regular_file follows links, so a link whose target is gone needs the second test;
        // remove then deletes the link, not its target.
        if (!it->is_regular_file(typeError) && !it->is_symlink(typeError))
            continue;
        if (!QString::fromStdString(it->path().filename().string()).startsWith(kOldPrefix))
            continue;
        std::error_code removeError;
        if (!fs::remove(it->path(), removeError))
            Trace("TOLV: 删除文件%s失败, 错误码：%d", it->path().c_str(), removeError.value());
    }
}

} // namespace

// The folder must end with a slash, because "plugin/" and file names are appended to it directly.
CAutoUpgrade::CAutoUpgrade(const QString &programFolder, QMap<QString, int> versions)
    : m_programFolder(programFolder), m_pluginFolder(programFolder + QStringLiteral("plugin/")),
      m_versions(std::move(versions))
{
}

QString CAutoUpgrade::RememberedKey()
{
    return HostSettings().value(QStringLiteral("Update/PathIni")).toString();
}

void CAutoUpgrade::Remember(const QString &key)
{
    QSettings settings = HostSettings();
    settings.setValue(QStringLiteral("Update/PathIni"), key);
    // Writes the key out at once, since the program is about to exit when Run stores it.
    settings.sync();
}

CAutoUpgrade::Outcome CAutoUpgrade::Run()
{
    const QString remembered = RememberedKey();
    // A remembered key means an earlier upgrade succeeded, so the set-aside files can go.
    if (!remembered.isEmpty())
        CleanUp();

    // Starts as the remembered key, so an unanswered request compares equal below and the start
    // simply proceeds.
    QString published = remembered;
    BusSend<PM_SETTING_GET>(MessageBus::BusSend, "UpdatePathIni", &published);
    if (published.isEmpty() || published == remembered)
        return Outcome::Proceed;

    const QString copyPath = Fetch(published);
    if (copyPath.isEmpty()) {
        Trace("TOLV: 获取升级配置文件失败！相对路径:%s", Utf8(published).constData());
        return Outcome::Proceed;
    }
    Trace("TOLV: 升级配置文件:%s 本地路径:%s", Utf8(published).constData(), Utf8(copyPath).constData());
    // Has to precede InstallSection, which compares against these versions.
    AddLocalModuleVersions();
    const CProfileFile copy(copyPath);
    bool success = InstallSection(copy, QStringLiteral("num"), QStringLiteral("load"), m_pluginFolder);
    if (success) {
        // Plugin.ini is replaced whatever the other files gave.
        const bool otherFiles = InstallSection(copy, QStringLiteral("module"), QStringLiteral("module"), m_programFolder);
        // Kept in its own variable because a direct && would skip this call after a failed
        // InstallSection.
        const bool iniReplaced = ReplacePluginIni(copyPath);
        success = otherFiles && iniReplaced;
    }

    if (success) {
        // Stored only on success, so after a failure the next Run sees a different key and tries
        // again. It comes before the message box so that the result does not depend on the box
        // being closed.
        Remember(published);
        ShowMessageBox(QString::fromUtf8(kUpgraded), QString::fromUtf8(kAppTitle));
        return Outcome::Exit;
    }
    const auto answer = ShowMessageBox(QString::fromUtf8(kUpgradeFailed), QString::fromUtf8(kAppTitle),
                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Question);
    return answer == QMessageBox::Yes ? Outcome::Proceed : Outcome::Exit;
}

void CAutoUpgrade::CleanUp() const
{
    DeleteOldFiles(m_pluginFolder, true);
    DeleteOldFiles(m_programFolder, false);
}

void CAutoUpgrade::AddLocalModuleVersions()
{
    const CProfileFile local(m_programFolder + kPluginIni);
    const int count = local.ReadInt(QStringLiteral("module"), QStringLiteral("count"), 0);
    for (int i = 1; i <= count; ++i) {
        const QString name = local.ReadString(QStringLiteral("module"), QString::number(i));
        // Overrides the version given to the constructor; a listed module without a version entry
        // counts as 0.
        if (!name.isEmpty())
            m_versions[name] = local.ReadInt(QStringLiteral("version"), name, 0);
    }
}

// Entries are numbered from 1. The first failure stops the section and leaves the files already
// installed in place; a section with nothing newer counts as success.
bool CAutoUpgrade::InstallSection(const CProfileFile &copy, const QString &countSection, const QString &nameSection,
                                  const QString &folder)
{
    const int count = copy.ReadInt(countSection, QStringLiteral("count"), 0);
    for (int i = 1; i <= count; ++i) {
        const QString name = copy.ReadString(nameSection, QString::number(i));
        if (name.isEmpty())
            continue;
        const int published = copy.ReadInt(QStringLiteral("version"), name, 0);
        // With version 3 here, a published 4 is installed and a published 3 is skipped. A module
        // unknown here counts as 0, so any published version from 1 up is installed; a missing
        // published version reads as 0 and is skipped.
        if (published < 1 || m_versions.value(name, 0) >= published)
            continue;
        if (!InstallFile(copy, name, folder))
            return false;
    }
    return true;
}

// All checks that can refuse the file come before the rename, so a refused module leaves the
// installed one untouched.
bool CAutoUpgrade::InstallFile(const CProfileFile &copy, const QString &name, const QString &folder)
{
    const QByteArray shownName = Utf8(name);
    const QString key = copy.ReadString(QStringLiteral("path"), name, QString(), kMaxStoreKey);
    if (!IsPlainFileName(name)) {
        Trace("TOLV: 模块名%s含有路径，不予安装！", shownName.constData());
        return false;
    }
    if (key.isEmpty()) {
        Trace("TOLV: 获取模块%s的文件服务器相对路径失败！", shownName.constData());
        return false;
    }
    const QString fetched = Fetch(key);
    if (fetched.isEmpty()) {
        Trace("TOLV: 从文件服务器下载文件%s失败！", Utf8(key).constData());
        return false;
    }
    const QString digest = copy.ReadString(kDigestSection, name);
    // The empty test is needed because FileDigest also returns an empty string for an unreadable
    // file, and two empty strings would compare equal.
    if (digest.isEmpty() || digest.compare(FileDigest(fetched), Qt::CaseInsensitive) != 0) {
        Trace("TOLV: 模块%s的文件校验值不符，不予安装！", shownName.constData());
        return false;
    }
    const fs::path target = PathOf(folder + name);
    std::error_code ec;
    // Moves the present file aside, "x" becoming "--x", rather than writing over its contents.
    // This fails when no such file exists yet, as with a new module, so an error is only traced
    // and the copy goes ahead.
    fs::rename(target, PathOf(folder + kOldPrefix + name), ec);
    if (ec)
        Trace("TOLV: 为模块%s改名的操作不成功！错误码：%d", shownName.constData(), ec.value());
    ec.clear();
    fs::copy_file(PathOf(fetched), target, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        Trace("TOLV: 复制文件%s的操作不成功！错误码：%d", Utf8(fetched).constData(), ec.value());
        return false;
    }
    return true;
}

// The upgrade copy itself becomes the local Plugin.ini, so its "module" and "version" sections are
// what AddLocalModuleVersions reads on the next upgrade. Only the copy decides the result; a
// failed rename is ignored.
bool CAutoUpgrade::ReplacePluginIni(const QString &copyPath) const
{
    const fs::path ini = PathOf(m_programFolder + kPluginIni);
    std::error_code ec;
    fs::rename(ini, PathOf(m_programFolder + kOldPrefix + kPluginIni), ec);
    ec.clear();
    fs::copy_file(PathOf(copyPath), ini, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        Trace("TOLV: 复制配置文件的操作不成功！错误码：%d", ec.value());
        return false;
    }
    return true;
}
