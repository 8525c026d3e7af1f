// The package texts and steps of the designer's two package buttons.
#include "packagetransfer.h"

#include "formatpackage.h"
#include "messagebox.h"
#include "printfolders.h"
#include "printformats.h"
#include "xmldomopt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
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
constexpr char kFormatExists[] = "格式%1已存在，是否覆盖？";
constexpr char kBadLength[] = "文件%1的长度与内容不符，未导入!";
constexpr char kBadControl[] = "文件%1不是有效的格式控制文件，未导入!";
constexpr char kImported[] = "格式包导入完毕!";

// A null arg marks a text without %1. An empty but non-null name still goes through arg(), so the
// placeholder does not show up in the message.
void TellPackage(const char *text, const QString &arg = QString(), QMessageBox::Icon icon = QMessageBox::NoIcon)
{
    const QString shown = arg.isNull() ? QString::fromUtf8(text) : QString::fromUtf8(text).arg(arg);
    ShowMessageBox(shown, QString::fromUtf8(kPackageCaption), QMessageBox::Ok, icon);
}

bool ReadMember(const QString &folder, const QString &name, QList<CFormatPackage::Member> &members)
{
    // An empty name counts as read, which lets a format with only one of the two files be
    // exported.
    if (name.isEmpty())
        return true;
    QFile file(folder + name);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The member carries the bare name without its folder, and the whole content is held in memory
    // until the package is written.
    members.append({name, file.readAll()});
    return true;
}

// A temporary file beside the target renamed over it: a failed write leaves
// the old file whole.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // The order matters: commit() is reached only after every byte went in. On a short write the
    // QSaveFile is destroyed uncommitted and drops its temporary file.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool AskOverwrite(const char *question, const QString &name)
{
    return ShowMessageBox(QString::fromUtf8(question).arg(name), QString::fromUtf8(kImportCaption),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
           == QMessageBox::Yes;
}

// The kind is the root element's "name" attribute. A missing root or attribute yields an empty
// string, which ImportControl takes as "no kind".
QString KindOf(CXmlDomOpt &doc)
{
    return QString::fromUtf8(doc.GetRoot().node().attribute("name").as_string());
}

// The package's formats added to the kind's control file here; a format of
// the same id replaced only when the user says so. The file's own
// attributes (the remembered format) stay.
bool MergeControl(CXmlDomOpt &incoming, const QString &target)
{
    CXmlDomOpt local;
    if (!local.LoadFile(target))
        return false;
    pugi::xml_node root = local.GetRoot().node();
    bool changed = false;
    for (pugi::xml_node format : incoming.GetRoot().node().children()) {
        // Comments and text between the formats are passed over.
        if (format.type() != pugi::node_element)
            continue;
        const char *id = format.attribute("id").as_string();
        // A match needs both the same element name and the same id. Accepted formats go straight
        // into root, so a second one with that id in the same package finds the first and asks
        // again.
        pugi::xml_node existing = root.find_child_by_attribute(format.name(), "id", id);
        if (existing) {
            if (!AskOverwrite(kFormatExists, QString::fromUtf8(id)))
                continue;
            // The copy goes in before the old node is removed because the old node marks the
            // place. Removing it first would leave nothing to insert before, and the format would
            // lose its position in the file.
            root.insert_copy_before(format, existing);
            root.remove_child(existing);
        } else {
            root.append_copy(format);
        }
        changed = true;
    }
    // When the user declines every replacement the file is not rewritten, and the merge still
    // counts as a success.
    if (!changed)
        return true;
    QSaveFile file(target);
    return file.open(QIODevice::WriteOnly) && local.SaveTo(&file) && file.commit();
}

// One extracted control file into the working folder: refused when it does
// not load or names no kind; merged into the kind's file when the kind is
// here, else written under its own name. False when nothing was taken.
bool ImportControl(const QString &extracted, const QString &name)
{
    CXmlDomOpt incoming;
    if (!incoming.LoadFile(extracted) || KindOf(incoming).isEmpty()) {
        TellPackage(kBadControl, name);
        return false;
    }
    const QString kind = KindOf(incoming);
    const QString target = PrintFolders::CustomControls() + name;
    QString merged;
    // A file of this kind with the package's own name is preferred, otherwise the first of the
    // kind is used. With a.xml and b.xml here, an incoming b.xml merges into b.xml, while an
    // incoming c.xml merges into a.xml and no c.xml is made.
    const QStringList ofKind = PrintFormats::ControlFilesOf(kind);
    for (const QString &path : ofKind)
        if (QFileInfo(path).fileName() == name)
            merged = path;
    if (merged.isEmpty() && !ofKind.isEmpty())
        merged = ofKind.first();
    if (!merged.isEmpty()) {
        // A false result covers both a local file that does not load and one that cannot be
        // written. The message names the package's file, not the one merged into.
        if (MergeControl(incoming, merged))
            return true;
        TellPackage(kWriteFailed, name);
        return false;
    }
    // Another kind's file (or one that does not load) of that name is not
    // lost without a question.
    if (QFileInfo::exists(target) && !AskOverwrite(kStyleExists, name))
        return false;
    // The extracted bytes are copied as they are, not saved again from the parsed document, so
    // their layout and encoding stay.
    if (WriteFile(target, ReadFile(extracted)))
        return true;
    TellPackage(kWriteFailed, name);
    return false;
}

// Extracts the members into folder; control files end in "xml", other
// names of more than three characters are style files.
void Extract(const CFormatPackage &package, const QString &folder, QStringList &controls, QStringList &styles)
{
    for (const QString &name : package.Names()) {
        // The name is joined to the folder as it stands further down, so this check has to come
        // before the member is read or written. A refused member is reported and the rest go on.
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
        if (read == CFormatPackage::ReadResult::BadLength) {
            TellPackage(kBadLength, name);
            continue;
        }
        // Any other result than the two reported above skips the member without a message.
        if (read != CFormatPackage::ReadResult::Done)
            continue;
        if (!WriteFile(folder + name, bytes)) {
            TellPackage(kWriteFailed, name);
            continue;
        }
        // The test is case-sensitive and needs no dot: "a.xml" is a control file, "a.XML" goes to
        // the styles. A name such as "a.b" is extracted but enters neither list, so it goes when
        // the import folder is removed.
        if (name.endsWith(QLatin1String("xml")))
            controls << name;
        else if (name.size() > 3)
            styles << name;
    }
}

} // namespace

namespace PackageTransfer {

bool Export(const QString &package, const QString &controlFile, const QString &styleFile)
{
    // The old package goes first, so that after a failed export it cannot be taken for the new
    // one.
    QFile::remove(package);
    QList<CFormatPackage::Member> members;
    // Each name is paired with its working folder. The control file comes first in the member
    // list, then the style file.
    for (const auto &[folder, name] : {std::pair{PrintFolders::CustomControls(), controlFile},
                                       std::pair{PrintFolders::CustomStyles(), styleFile}}) {
        if (!ReadMember(folder, name, members)) {
            TellPackage(kExportFailed, name);
            return false;
        }
    }
    QString failed;
    if (!CFormatPackage::Write(package, members, &failed)) {
        // The member named by Write is shown when there is one, otherwise the package path itself.
        TellPackage(kExportFailed, failed.isEmpty() ? package : failed);
        return false;
    }
    TellPackage(kExported, QString(), QMessageBox::Information);
    return true;
}

bool Import(const QString &package)
{
    const QString folderPath = package + QStringLiteral("-DIR");
    // The folder must be new, since it is later deleted with all it holds. For "a.sgp" it is
    // "a.sgp-DIR", and one that already exists stops the import before anything is touched.
    if (QFileInfo::exists(folderPath) || !QDir().mkdir(folderPath)) {
        TellPackage(kNoFolder, folderPath);
        return false;
    }
    QDir folder(folderPath);
    CFormatPackage opened;
    if (!opened.Open(package)) {
        TellPackage(kNoPackage);
        // Without this removal the next try at the same package would be refused because the
        // folder exists.
        folder.removeRecursively();
        return false;
    }
    QStringList controls;
    QStringList styles;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    Extract(opened, folderPath + QLatin1Char('/'), controls, styles);
    // The normal cursor is back before the loops below, which may ask the user about overwriting.
    QGuiApplication::restoreOverrideCursor();
    bool anyImported = false;
    bool allImported = true;
    for (const QString &name : controls) {
        // The result is taken into its own variable first. Put inside the && below, the call would
        // be skipped for every file after the first failure.
        const bool taken = ImportControl(folder.filePath(name), name);
        anyImported = anyImported || taken;
        allImported = allImported && taken;
    }
    for (const QString &name : styles) {
        const QString target = PrintFolders::CustomStyles() + name;
        // A declined style file leaves both flags as they were, so it does not hold back the
        // closing message. A declined control file does, because ImportControl returns false for
        // it.
        if (QFileInfo::exists(target) && !AskOverwrite(kStyleExists, name))
            continue;
        const bool taken = WriteFile(target, ReadFile(folder.filePath(name)));
        if (!taken)
            TellPackage(kWriteFailed, name);
        anyImported = anyImported || taken;
        allImported = allImported && taken;
    }
    folder.removeRecursively();
    // anyImported keeps a package from which nothing was taken from being announced as imported.
    if (anyImported && allImported)
        TellPackage(kImported, QString(), QMessageBox::Information);
    return true;
}

} // namespace PackageTransfer
