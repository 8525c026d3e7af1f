// The package texts and steps of the designer's two package buttons.
#include "packagetransfer.h"

#include "formatpackage.h"
#include "messagebox.h"
#include "printfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>

namespace {

constexpr char kPackageCaption[] = "打印配置";
constexpr char kImportCaption[] = "打印格式导入";
constexpr char kExported[] = "格式包导出完毕!";
constexpr char kExportFailed[] = "文件%1导出不成功!";
constexpr char kNoFolder[] = "不能创建目录%1, 还原不成功!";
constexpr char kNoPackage[] = "不能打开要还原的文件, 还原不成功!";
constexpr char kMemberFailed[] = "文件%1还原不成功!";
constexpr char kWriteFailed[] = "还原文件%1不成功!";
constexpr char kStyleExists[] = "%1文件已存在，是否覆盖？";
constexpr char kImported[] = "格式包导入完毕!";

void TellPackage(const char *text, const QString &arg = QString(), QMessageBox::Icon icon = QMessageBox::NoIcon)
{
    const QString shown = arg.isNull() ? QString::fromUtf8(text) : QString::fromUtf8(text).arg(arg);
    ShowMessageBox(shown, QString::fromUtf8(kPackageCaption), QMessageBox::Ok, icon);
}

bool ReadMember(const QString &folder, const QString &name, QList<CFormatPackage::Member> &members)
{
    if (name.isEmpty())
        return true;
    QFile file(folder + name);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    members.append({name, file.readAll()});
    return true;
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Extracts the members into folder; control files end in "xml", other
// names of more than three characters are style files.
void Extract(const CFormatPackage &package, const QString &folder, QStringList &controls, QStringList &styles)
{
    for (const QString &name : package.Names()) {
        if (!PrintFolders::IsPlainFileName(name)) {
            TellPackage(kMemberFailed, name);
            continue;
        }
        QByteArray bytes;
        const CFormatPackage::ReadResult read = package.Read(name, bytes);
        if (read == CFormatPackage::ReadResult::NotStorage) {
            TellPackage(kMemberFailed, name);
            continue;
        }
        if (read != CFormatPackage::ReadResult::Done)
            continue;
        if (!WriteFile(folder + name, bytes))
            TellPackage(kWriteFailed, name);
        if (name.endsWith(QLatin1String("xml")))
            controls << name;
        else if (name.size() > 3)
            styles << name;
    }
}

bool ReplaceWorkingFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

} // namespace

namespace PackageTransfer {

bool Export(const QString &package, const QString &controlFile, const QString &styleFile)
{
    QFile::remove(package);
    QList<CFormatPackage::Member> members;
    for (const auto &[folder, name] : {std::pair{PrintFolders::CustomControls(), controlFile},
                                       std::pair{PrintFolders::CustomStyles(), styleFile}}) {
        if (!ReadMember(folder, name, members)) {
            TellPackage(kExportFailed, name);
            return false;
        }
    }
    QString failed;
    if (!CFormatPackage::Write(package, members, &failed)) {
        TellPackage(kExportFailed, failed.isEmpty() ? package : failed);
        return false;
    }
    TellPackage(kExported, QString(), QMessageBox::Information);
    return true;
}

bool Import(const QString &package)
{
    const QString folderPath = package + QStringLiteral("-DIR");
    if (QFileInfo::exists(folderPath) || !QDir().mkdir(folderPath)) {
        TellPackage(kNoFolder, folderPath);
        return false;
    }
    QDir folder(folderPath);
    CFormatPackage opened;
    if (!opened.Open(package)) {
        TellPackage(kNoPackage);
        folder.removeRecursively();
        return false;
    }
    QStringList controls;
    QStringList styles;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    Extract(opened, folderPath + QLatin1Char('/'), controls, styles);
    QGuiApplication::restoreOverrideCursor();
    for (const QString &name : controls)
        ReplaceWorkingFile(folder.filePath(name), PrintFolders::CustomControls() + name);
    bool copied = false;
    bool anyCopied = false;
    for (const QString &name : styles) {
        const QString target = PrintFolders::CustomStyles() + name;
        if (QFileInfo::exists(target)
            && ShowMessageBox(QString::fromUtf8(kStyleExists).arg(name), QString::fromUtf8(kImportCaption),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
                   != QMessageBox::Yes)
            continue;
        copied = ReplaceWorkingFile(folder.filePath(name), target);
        anyCopied = true;
    }
    folder.removeRecursively();
    if (anyCopied && copied)
        TellPackage(kImported, QString(), QMessageBox::Information);
    return true;
}

} // namespace PackageTransfer
