// Kind 7: the vendor bridge played by a fake that records its calls and
// writes each image it is asked to download into the folder it is given.
#include "devicefixture.h"

#include "ezbridgelink.h"

#include <QDate>
#include <QDir>
#include <QFile>

namespace {

// Runs kind 7 requests against a scripted bridge: a test fills the script, chooses a patient,
// raises a request and compares the recorded calls, message boxes, imports and announcements. The
// fixture owns the script and the records, and the fake bridge refers to them, so the script can
// change while the module keeps its bridge. The factory set in SetUp counts the bridges made,
// which shows when the link is kept and when it is made anew. Loops over cases call Reset first,
// so that one case's records do not reach the next.
struct FakeEzBridgeScript {
    // Zero lets the request go on; the link test uses 5 to make the connection fail.
    int32_t connectDB = 0;
    int32_t getPatient = 0;   // 1: unknown
    int32_t createPatient = 0;
    // An unset optional means the vendor gave no list, which is different from an empty list.
    std::optional<QList<IMAGEINFOTYPE>> byChart;
    std::optional<QList<IMAGEINFOTYPE>> byPatientId;
    QStringList refusedDownloads;   // FILENAMEs whose download returns 1
    bool throwing = false;
};

class CFakeEzBridge : public IEzBridgeManager {
public:
    // Holds references, so the script and both lists must outlive the bridge; what was recorded
    // stays when the module drops it.
    CFakeEzBridge(const FakeEzBridgeScript &script, QStringList &calls, QStringList &folders)
        : m_script(script), m_calls(calls), m_folders(folders) {}
    // The comma expression records the call first and then yields the scripted code as the result.
    int32_t ConnectDB() override { return m_calls << "ConnectDB", m_script.connectDB; }
    int32_t ConnectFileServer() override { return m_calls << "ConnectFileServer", 0; }
    int32_t GetPatient(PATIENTINFOTYPE *patient) override
    {
        m_calls << QStringLiteral("GetPatient %1").arg(patient->CHARTNO);
        // The call is recorded before the throw, so a request that ends here still shows how far
        // it came.
        if (m_script.throwing)
            throw EzBridgeError("bridge gone");
        return m_script.getPatient;
    }
    int32_t CreatePatient(PATIENTINFOTYPE *p) override
    {
        // The first arg() fills %1 to %8 with the strings in one pass; the number Gender needs a
        // call of its own for %9.
        m_calls << QStringLiteral("CreatePatient %1|%2|%3|%4|%5|%6|%7|%8|%9")
                       .arg(p->CHARTNO, p->F_Name, p->L_Name, p->BirthDay, p->Address, p->Telephone, p->H_Phone, p->Reg_Num)
                       .arg(p->Gender);
        return m_script.createPatient;
    }
    std::optional<QList<IMAGEINFOTYPE>> GetImageInfo(const QString &chartNumber) override
    {
        m_calls << QStringLiteral("GetImageInfo %1").arg(chartNumber);
        // "C7" stands for the record number; a question with another value, such as the patient
        // id, gets the second list.
        return chartNumber == QStringLiteral("C7") ? m_script.byChart : m_script.byPatientId;
    }
    int32_t OriginalImageDownLoad(const IMAGEINFOTYPE &image, const QString &savePath) override
    {
        m_calls << QStringLiteral("Download %1").arg(image.FILENAME);
        // A refused download returns before the folder is noted and before a file is written.
        if (m_script.refusedDownloads.contains(image.FILENAME))
            return 1;
        m_folders << savePath;
        // Folder and name are joined without a separator, so the caller must pass a folder that
        // ends in a slash.
        QFile file(savePath + image.FILENAME);
        return file.open(QIODevice::WriteOnly) && file.write("jpeg") == 4 ? 0 : 1;
    }
    int32_t ExecuteEasyDentWithImage(const QString &chartNumber, const QString &imageFileName) override
    {
        return m_calls << QStringLiteral("ExecuteWithImage %1 %2").arg(chartNumber, imageFileName), 0;
    }
    int32_t ExecuteEasyDentWithModality(const QString &chartNumber, MODALITY modality) override
    {
        return m_calls << QStringLiteral("ExecuteWithModality %1 %2").arg(chartNumber).arg(int(modality)), 0;
    }

private:
    const FakeEzBridgeScript &m_script;
    QStringList &m_calls;
    QStringList &m_folders;
};

// The images carry chart number C7 in both lists, also when they are given out for the patient id.
QList<IMAGEINFOTYPE> VendorImages(const QStringList &names)
{
    QList<IMAGEINFOTYPE> images;
    for (const QString &name : names) {
        IMAGEINFOTYPE image;
        image.CHARTNO = QStringLiteral("C7");
        image.FILENAME = name;
        images << image;
    }
    return images;
}

} // namespace

class EzBridgeTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // param1 holds the vendor's file name; a picture with that name counts as already
        // imported.
        ASSERT_TRUE(db.Exec("CREATE TABLE picture(id char(32) NOT NULL PRIMARY KEY, owner char(32), param1 char(100) default '')"));
        Configure({{QStringLiteral("Device_Type"), QStringLiteral("7")}});
        Start();
        // Set after Start, because the link belongs to the started module, and before the first
        // request, which makes the bridge.
        module->EzBridge()->SetFactory([this] {
            ++made;
            return std::make_unique<CFakeEzBridge>(script, calls, folders);
        });
    }
    void Patient(const QString &number, const QString &birth = QStringLiteral("19900102"), const QString &name = QStringLiteral("王小明"))
    {
        // The former row goes first, so a loop can call this again with the same id.
        db.Exec("DELETE FROM patient");
        AddPatient(QStringLiteral("pe"), name, QStringLiteral("男"), birth, number, QStringLiteral("东城区"), QStringLiteral("13800000001"));
        // AddPatient is not given the card number, so it is added here; CreatePatient must receive
        // it as Reg_Num.
        db.Exec("UPDATE patient SET cardid='V9' WHERE id='pe'");
        SelectPatient(QStringLiteral("pe"), name);
    }
    // Clears the records but leaves the script and the count of bridges as they are.
    void Reset()
    {
        calls.clear();
        boxes.clear();
        imports.clear();
        acquired.clear();
        folders.clear();
    }
    void ImportFor(const char *patientId, const char *number) { module->OnImportDeviceImages(patientId, number); }

    FakeEzBridgeScript script;
    QStringList calls;
    QStringList folders;
    int made = 0;
};

TEST_F(EzBridgeTest, AnUnknownPatientIsCreatedFromHisRowAndNoImportRuns)
{
    script.getPatient = 1;
    Patient(QStringLiteral("C7"));
    Acquire();
    // The full name is split after its first character into 王 and 小明, and 男 arrives as gender 1.
    // No GetImageInfo appears, since a patient just created has no images to fetch.
    EXPECT_EQ(calls, (QStringList{"ConnectDB", "ConnectFileServer", "GetPatient C7",
                                  QStringLiteral("CreatePatient C7|王|小明|19900102|东城区|0571-1|13800000001|V9|1"),
                                  "ExecuteWithModality C7 0"}));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(EzBridgeTest, APatientTheBridgeCannotTakeIsRefusedWithAMessage)
{
    // Three refusals: a birthday that is only a year, a bridge that answers 1 to CreatePatient,
    // and an empty record number.
    struct Case {
        const char *number;
        const char *birth;
        int32_t createPatient;
        const char *box;
    } cases[] = {
        {"C7", "1990", 0, "请填写完整患者的生日！"},
        {"C7", "19900102", 1, "添加患者失败!"},
        {"", "19900102", 0, "患者病历号不能为空！"},
    };
    script.getPatient = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        Reset();
        script.createPatient = c.createPatient;
        Patient(QString::fromLatin1(c.number), QString::fromLatin1(c.birth));
        Acquire();
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(c.box)});
        // "Execute" is part of both program calls, so this rules out either of them.
        EXPECT_FALSE(calls.join(u' ').contains(QStringLiteral("Execute")));
    }
}

TEST_F(EzBridgeTest, OnlyVendorImagesTheArchiveLacksAreImportedAndAnnounced)
{
    // The expected import line is the patient id, today's date and the file name, in that order.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    Acquire();   // no patient chosen: only the requester is kept, for the images announced below
    // In the last case a.jpg is refused by the vendor, b.jpg gets an empty id from the archive and
    // c.jpg gets p2. That makes three downloads, two imports and one announcement.
    struct Case {
        const char *name;
        std::optional<QStringList> byChart;
        std::optional<QStringList> byPatientId;
        QStringList known;      // param1 of pictures already there
        QStringList refused;    // downloads that return 1
        // An empty id stands for an import that failed; such an image must not be announced.
        QStringList ids;        // the archive's answers in turn
        QStringList imported;
        QStringList announced;
        qsizetype downloads;    // asked of the vendor
    } cases[] = {
        {"all known", QStringList{"a.jpg", "b.jpg"}, std::nullopt, {"a.jpg", "b.jpg"}, {}, {}, {}, {}, 0},
        {"by patient id", std::nullopt, QStringList{"c.jpg"}, {}, {}, {"p1"}, {"c.jpg"}, {"p1"}, 1},
        {"none at all", std::nullopt, std::nullopt, {}, {}, {}, {}, {}, 0},
        {"refused and failed", QStringList{"a.jpg", "b.jpg", "c.jpg"}, std::nullopt, {}, {"a.jpg"}, {"", "p2"}, {"b.jpg", "c.jpg"},
         {"p2"}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        // Pictures known to the former case would keep images out of this one.
        db.Exec("DELETE FROM picture");
        for (const QString &name : c.known)
            db.Exec(QStringLiteral("INSERT INTO picture VALUES('%1','pe','%1')").arg(name));
        // An unset list is passed on as unset, so that the module sees "no answer" and not an
        // empty list.
        script.byChart = c.byChart ? std::optional(VendorImages(*c.byChart)) : std::nullopt;
        script.byPatientId = c.byPatientId ? std::optional(VendorImages(*c.byPatientId)) : std::nullopt;
        script.refusedDownloads = c.refused;
        pictureIds = c.ids;
        ImportFor("pe", "C7");
        QStringList expectedImports;
        for (const QString &name : c.imported)
            expectedImports << QStringLiteral("pe %1 %2").arg(today, name);
        EXPECT_EQ(imports, expectedImports);
        QStringList announced;
        for (const auto &[who, id] : acquired) {
            EXPECT_EQ(who, requester);
            announced << id;
        }
        EXPECT_EQ(announced, c.announced);
        // The download folders must be gone afterwards, also when the archive failed to take an
        // image, as with b.jpg.
        for (const QString &folder : folders)
            EXPECT_FALSE(QFileInfo::exists(folder)) << "downloads left in " << folder.toStdString();
        // Refused downloads count too. For "all known" the number is 0, so known images are sorted
        // out before anything is downloaded.
        EXPECT_EQ(calls.filter(QStringLiteral("Download")).size(), c.downloads);
    }
}

TEST_F(EzBridgeTest, AKnownPatientHasHisNewImagesImportedThenTheProgramOpened)
{
    script.byChart = VendorImages({QStringLiteral("n.jpg")});
    Patient(QStringLiteral("C7"));
    Acquire();
    // The exact list fixes the order: images are fetched before the vendor's program opens.
    EXPECT_EQ(calls, (QStringList{"ConnectDB", "ConnectFileServer", "GetPatient C7", "GetImageInfo C7", "Download n.jpg",
                                  "ExecuteWithModality C7 0"}));
    EXPECT_EQ(acquired.size(), 1);
}

// Four requests need three bridges: the first is lost to code 5, the second to the exception, and
// the third serves the last two requests, which gives two ExecuteWithModality lines.
TEST_F(EzBridgeTest, AFailedLinkIsMadeAgainAtTheNextRequest)
{
    Patient(QStringLiteral("C7"));
    script.connectDB = 5;
    Acquire();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("怡友数据库连接失败！")});
    script.connectDB = 0;
    script.throwing = true;   // a call that fails outright ends the request
    Acquire();
    script.throwing = false;
    Acquire();
    Acquire();
    EXPECT_EQ(made, 3);   // kept once it worked
    EXPECT_EQ(calls.count(QStringLiteral("ExecuteWithModality C7 0")), 2);

    Reset();
    module.reset();   // the module's own factory: no bridge server here
    Start();
    Acquire();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("创建EzBridge对象失败！")});
}

TEST_F(EzBridgeTest, OpeningAVendorImageNeedsAPatientWithARecordNumber)
{
    struct Case {
        const char *patient;
        const char *number;
        QStringList boxes;
        // Null means that no program call may appear.
        const char *opened;
    } cases[] = {
        {"", "C7", {}, nullptr},
        {"pe", "", {QStringLiteral("患者病历号不能为空！")}, nullptr},
        {"pe", "C7", {}, "ExecuteWithImage C7 IMG_01.jpg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        Reset();
        Patient(QString::fromLatin1(c.number));
        // Comes after Patient(), which selects "pe" itself; the first case needs the selection to
        // be empty.
        SelectPatient(QString::fromLatin1(c.patient), QStringLiteral("王小明"));
        module->OnOpenDevicePatient("IMG_01.jpg");
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(calls.filter(QStringLiteral("Execute")), c.opened ? QStringList{QString::fromLatin1(c.opened)} : QStringList());
    }
    Reset();
    // A null file name or a null patient id must end the request before the bridge is called.
    module->OnOpenDevicePatient(nullptr);
    ImportFor(nullptr, "C7");
    EXPECT_TRUE(calls.isEmpty());
}
