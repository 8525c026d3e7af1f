// One visit record as the cases list shows it: a card with a header line
// (date, first or return visit, record class, doctor, assistant) and up to
// ten captioned texts. The list keeps its own copy of every row it gets.
#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

struct _DATA_ROW {
    static constexpr int kTexts = 10;

    QString id;
    QString patientName;
    QString patientId;
    QString recordNumber;
    QString date;           // YYYY-MM-DD
    QString type;           // record class
    QString doctorName;
    QString doctorId;
    QString text[kTexts];   // 主诉, 现病史, 既往史, 检查, 辅助检查, 诊断, 治疗, 医嘱, custom, 医生备注
    QString caption[kTexts];
    QString imagePath[3];   // local files of the record's pictures
    // Loaded from imagePath by the list when first drawn; whoever changes a
    // path resets the picture. Shared between copies of a row.
    std::shared_ptr<QImage> picture[3];
    QString sex;
    QString age;
    QString phones;         // phone and mobile, one blank between
    QString address;
    QString assistName;
    QString birthDate;      // YYYY-MM-DD
    uint8_t origin = 0;     // first visit
    uint8_t folded = 1;     // only the header shows
    uint8_t reserved = 0;
    uint8_t remote = 0;     // a record of another branch
};

// The index of the doctor's remark among the texts: printed only with its option.
constexpr int kDoctorRemarkText = 9;
