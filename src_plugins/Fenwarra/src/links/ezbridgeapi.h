// The vendor bridge of kind 7 as this module uses it: the manager's eight
// calls, its patient and image records and the capture modalities. The
// bridge is a COM server elsewhere; here it is an interface that the
// module's factory cannot make (no server on this platform) and tests fake.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

enum MODALITY : int32_t {
    NONE = 0,
    Pano_Modality = 1,
    Standard_Modality = 2,
    Camera_Modality = 3,
    Ceph_Modality = 4,
    CT_Modality = 5,
};

struct PATIENTINFOTYPE {
    QString CHARTNO;
    QString OLDCHARTNO;
    QString F_Name;
    QString M_Name;
    QString L_Name;
    QString Reg_Num;
    int32_t Gender = 0;   // 1 male
    QString BirthDay;     // YYYYMMDD
    QString VISIT_Date;
    QString Address;
    QString SubAddress;
    QString Telephone;
    QString H_Phone;
    QString Mail;
};

struct IMAGEINFOTYPE {
    QString CHARTNO;
    QString CSCDATE;
    int32_t TOOTH_POS = 0;
    int32_t SEQ = 0;
    int32_t C_TYPE = 0;
    int32_t CSUBTYPE = 0;
    int32_t FTYPE = 0;
    QString FILENAME;
    QString THUMBNAME;
};

// A bridge call that fails instead of returning a code.
struct EzBridgeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Every call returns the bridge's code, 0 meaning success.
class IEzBridgeManager {
public:
    virtual ~IEzBridgeManager() = default;
    virtual int32_t ConnectDB() = 0;
    virtual int32_t ConnectFileServer() = 0;
    virtual int32_t GetPatient(PATIENTINFOTYPE *patient) = 0;   // 1: unknown to the vendor
    virtual int32_t CreatePatient(PATIENTINFOTYPE *patient) = 0;   // 1: not created
    // No value when the vendor has no image array for that number.
    virtual std::optional<QList<IMAGEINFOTYPE>> GetImageInfo(const QString &chartNumber) = 0;
    virtual int32_t OriginalImageDownLoad(const IMAGEINFOTYPE &image, const QString &savePath) = 0;   // 1: not downloaded
    virtual int32_t ExecuteEasyDentWithImage(const QString &chartNumber, const QString &imageFileName) = 0;
    virtual int32_t ExecuteEasyDentWithModality(const QString &chartNumber, MODALITY modality) = 0;
};

// A new bridge object, or null.
using EzBridgeFactory = std::function<std::unique_ptr<IEzBridgeManager>()>;
