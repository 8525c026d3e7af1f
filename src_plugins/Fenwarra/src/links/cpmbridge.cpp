// See cpmbridge.h.
#include "cpmbridge.h"

#include "messagebox.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QStringList>

#include <dlfcn.h>

namespace {

// Opens a vendor library at run time and turns Qt strings into the forms its exports take. The
// constructor runs Load, which opens the library and has Bind fill the table m_dx. The Dx wrappers
// then encode their texts and call through that table, where an empty slot gives a result code
// instead of a crash. Load leaves one of two states: library open with its four required entries
// bound, or no library and an empty table. The destructor says goodbye with DxExit before the code
// is unmapped.
constexpr int16_t kPmMissing = -1;

// The caller keeps the returned array in a local, because the export only receives a pointer into
// it and that must stay valid until the call returns.
QByteArray PmText(const QString &text)
{
    QStringEncoder encoder("GB18030");
    return encoder(text);
}

// A QString's own zero-ended UTF-16, alive as long as the text.
const char16_t *PmWide(const QString &text)
{
    // utf16() hands out unsigned short; the cast only renames it to the equally wide char16_t and
    // copies nothing.
    return reinterpret_cast<const char16_t *>(text.utf16());
}

// A null slot gives -1 without a call, the same number an export could return itself, so -1 alone
// does not prove that the library is missing.
template <typename F, typename... Args>
int16_t PmForward(F function, Args... args)
{
    return function ? function(args...) : kPmMissing;
}

// F is deduced from the table slot, so the cast follows the slot's declared type. dlsym gives null
// for an unknown name, and that null is what PmForward tests later.
template <typename F>
void PmBind(void *library, const char *name, F &function)
{
    function = reinterpret_cast<F>(::dlsym(library, name));
}

} // namespace

CPmBridge::CPmBridge(const QString &dimaxisFolder)
{
    // A failed load does not throw: the object still exists, and IsLoaded tells the difference.
    Load(dimaxisFolder);
}

CPmBridge::~CPmBridge()
{
    // DxExit runs code inside the library, so it has to come before dlclose. After a failed Load
    // the handle is null and the exit call is skipped.
    if (m_library)
        DxExit();
    Unload();
}

QString CPmBridge::LibraryPath(const QString &dimaxisFolder)
{
    // A folder "/opt/pm" gives "/opt/pm/Program/PmBridge.so".
    return QDir(dimaxisFolder).filePath(QStringLiteral("Program/PmBridge.so"));
}

// Each of the three failures shows its own message and leaves m_library null.
void CPmBridge::Load(const QString &dimaxisFolder)
{
    // QDir takes an empty path as the current directory, so without this test the library would be
    // looked for below the working directory.
    if (dimaxisFolder.isEmpty()) {
        ShowMessageBox(QStringLiteral("未设置普兰梅卡软件目录：请在系统设置“数字化X光机”页填写“普兰梅卡软件目录”！"), QString(),
                       QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    // Only the Planmeca folder's own library: a bare name would take whatever the loader finds first.
    const QString path = LibraryPath(dimaxisFolder);
    // RTLD_NOW makes unresolved functions fail here rather than in the middle of a later call;
    // RTLD_LOCAL keeps the library's symbols out of the lookup of others.
    m_library = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library) {
        ShowMessageBox(QStringLiteral("不能加载普兰梅卡接口库%1：请检查系统设置“数字化X光机”页的“普兰梅卡软件目录”！")
                           .arg(QDir::toNativeSeparators(path)),
                       QStringLiteral("Error"), QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    Bind();
    // Only these four are required. A library without DxCaptureImage stays loaded and that one
    // call gives -1; one without DxInsertPatientW is dropped whole.
    if (!m_dx.start || !m_dx.setWindowPlacement || !m_dx.selectPatient || !m_dx.insertPatient) {
        ShowMessageBox(QStringLiteral("Failed to register the PmBridge functions"), QStringLiteral("Error"), QMessageBox::Ok,
                       QMessageBox::Critical);
        // Clears the handle as well, so the destructor will not call DxExit on a rejected library.
        Unload();
    }
}

void CPmBridge::Bind()
{
    // The string must match the export's name letter for letter and belong to the slot beside it;
    // the compiler checks neither.
    PmBind(m_library, "DxStart", m_dx.start);
    PmBind(m_library, "DxGetDBStatus", m_dx.getDBStatus);
    PmBind(m_library, "DxExit", m_dx.exit);
    PmBind(m_library, "DxSetWindowPlacement", m_dx.setWindowPlacement);
    PmBind(m_library, "DxSelectPatient", m_dx.selectPatient);
    PmBind(m_library, "DxInsertPatientW", m_dx.insertPatient);
    PmBind(m_library, "DxUpdatePatientW", m_dx.updatePatient);
    PmBind(m_library, "DxDeletePatient", m_dx.deletePatient);
    PmBind(m_library, "DxSelectImage", m_dx.selectImage);
    PmBind(m_library, "DxCaptureImage", m_dx.captureImage);
    PmBind(m_library, "DxCaptureImageIntra", m_dx.captureImageIntra);
    PmBind(m_library, "DxInquireImage", m_dx.inquireImage);
    PmBind(m_library, "DxGetImage", m_dx.getImage);
    PmBind(m_library, "DxGetImageByID", m_dx.getImageByID);
    PmBind(m_library, "DxOpenImage", m_dx.openImage);
    PmBind(m_library, "DxGetOverviewImage", m_dx.getOverviewImage);
    PmBind(m_library, "DxGetOverviewImageByID", m_dx.getOverviewImageByID);
    PmBind(m_library, "DxSetUser", m_dx.setUser);
    PmBind(m_library, "DxDeselectPatient", m_dx.deselectPatient);
    PmBind(m_library, "DxSetImageRetrievalWindowSize", m_dx.setRetrievalWindowSize);
    PmBind(m_library, "DxGetImageRetrievalWindowSize", m_dx.getRetrievalWindowSize);
    PmBind(m_library, "DxMoveWindow", m_dx.moveWindow);
    PmBind(m_library, "DxShowToolbar", m_dx.showToolbar);
    PmBind(m_library, "DxShowStatusbar", m_dx.showStatusbar);
    PmBind(m_library, "DxSetMaxLimits", m_dx.setMaxLimits);
    PmBind(m_library, "DxSetWorklistEntry", m_dx.setWorklistEntry);
}

void CPmBridge::Unload()
{
    if (m_library)
        ::dlclose(m_library);
    m_library = nullptr;
    // The old pointers lead into unmapped code once the library is closed; null slots turn later
    // calls into -1.
    m_dx = EntryPoints{};
}

int16_t CPmBridge::DxStart() { return PmForward(m_dx.start); }

int16_t CPmBridge::DxGetDBStatus()
{
    // Without the library the status reads as connected; the selection then fails.
    return m_dx.getDBStatus ? m_dx.getDBStatus() : 0;
}

int16_t CPmBridge::DxExit() { return PmForward(m_dx.exit); }
int16_t CPmBridge::DxSetWindowPlacement(int16_t placement) { return PmForward(m_dx.setWindowPlacement, placement); }

// Without the export nothing is written to imageCount, so the caller's earlier value stands.
int16_t CPmBridge::DxSelectPatient(const QString &patientId, int16_t *imageCount)
{
    const QByteArray id = PmText(patientId);
    return PmForward(m_dx.selectPatient, id.constData(), imageCount);
}

// The encodings are mixed: id and birth date go as GB18030 bytes, the names and the doctor as
// UTF-16 borrowed from the caller's strings.
int16_t CPmBridge::DxInsertPatientW(const QString &patientId, const QString &familyName, const QString &firstName,
                                    const QString &birthDate, const QString &doctor)
{
    const QByteArray id = PmText(patientId);
    const QByteArray birth = PmText(birthDate);
    return PmForward(m_dx.insertPatient, id.constData(), PmWide(familyName), PmWide(firstName), birth.constData(), PmWide(doctor));
}

int16_t CPmBridge::DxUpdatePatientW(const QString &patientId, const QString &familyName, const QString &firstName,
                                    const QString &birthDate, const QString &doctor)
{
    const QByteArray id = PmText(patientId);
    const QByteArray birth = PmText(birthDate);
    return PmForward(m_dx.updatePatient, id.constData(), PmWide(familyName), PmWide(firstName), birth.constData(), PmWide(doctor));
}

int16_t CPmBridge::DxDeletePatient(const QString &patientId)
{
    const QByteArray id = PmText(patientId);
    return PmForward(m_dx.deletePatient, id.constData());
}

int16_t CPmBridge::DxSelectImage() { return PmForward(m_dx.selectImage); }
int16_t CPmBridge::DxCaptureImage(int16_t captureKind) { return PmForward(m_dx.captureImage, captureKind); }
int16_t CPmBridge::DxCaptureImageIntra(int16_t a, int16_t b) { return PmForward(m_dx.captureImageIntra, a, b); }

int16_t CPmBridge::DxInquireImage(int16_t index, unsigned char *record, unsigned char *second)
{
    return PmForward(m_dx.inquireImage, index, record, second);
}

int16_t CPmBridge::DxGetImage(int16_t index, int16_t eightBits, int16_t enhance, int16_t fileFormat, const QString &path)
{
    // A path goes in the file system's encoding, not GB18030, so that it names the same file Qt
    // would open.
    const QByteArray file = QFile::encodeName(path);
    return PmForward(m_dx.getImage, index, eightBits, enhance, fileFormat, file.constData());
}

int16_t CPmBridge::DxOpenImage(int16_t index, int32_t imageId) { return PmForward(m_dx.openImage, index, imageId); }

int16_t CPmBridge::DxGetOverviewImage(int16_t index, int16_t fileFormat, const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    return PmForward(m_dx.getOverviewImage, index, fileFormat, file.constData());
}

int16_t CPmBridge::DxSetUser(const QString &user, int16_t level)
{
    const QByteArray name = PmText(user);
    return PmForward(m_dx.setUser, name.constData(), level);
}

int16_t CPmBridge::DxDeselectPatient() { return PmForward(m_dx.deselectPatient); }
int16_t CPmBridge::DxSetImageRetrievalWindowSize(int16_t size) { return PmForward(m_dx.setRetrievalWindowSize, size); }

int16_t CPmBridge::DxMoveWindow(int32_t left, int32_t top, int32_t width, int32_t height)
{
    return PmForward(m_dx.moveWindow, left, top, width, height);
}

int16_t CPmBridge::DxShowToolbar(int16_t show) { return PmForward(m_dx.showToolbar, show); }
int16_t CPmBridge::DxShowStatusbar(int16_t show) { return PmForward(m_dx.showStatusbar, show); }

// The order is top, bottom, left, right, unlike DxMoveWindow's left, top, width, height; all are
// int32_t, so a mix-up compiles.
int16_t CPmBridge::DxSetMaxLimits(int32_t top, int32_t bottom, int32_t left, int32_t right)
{
    return PmForward(m_dx.setMaxLimits, top, bottom, left, right);
}

int16_t CPmBridge::DxSetWorklistEntry(const QString &patientId, const QStringList &texts, unsigned char *buffer)
{
    // The call below indexes bytes[0] to bytes[8], so any other count is turned away with the code
    // of a missing export.
    if (texts.size() != 9)
        return kPmMissing;
    // Holds all the encoded texts until the export returns; the pointers are taken only after the
    // list has stopped growing.
    QList<QByteArray> bytes;
    for (const QString &text : texts)
        bytes << PmText(text);
    const QByteArray id = PmText(patientId);
    return PmForward(m_dx.setWorklistEntry, id.constData(), bytes[0].constData(), bytes[1].constData(), bytes[2].constData(),
                     bytes[3].constData(), bytes[4].constData(), bytes[5].constData(), bytes[6].constData(),
                     bytes[7].constData(), bytes[8].constData(), buffer);
}
