// A message's fields are filled in one pass: values are never read again
// for fields, fields not given stay, and a value is asked only when needed.
#include "smsfields.h"

#include <gtest/gtest.h>

namespace {

struct ExpandCase {
    const char *name;
    const char *text;
    const char *patient;
    const char *expanded;
    // How often the <Call> value may be computed: once however often the field occurs, and not at
    // all when the text lacks it.
    int salutationsAsked;
};

// In the second row the patient's name itself reads as two fields. Filling it again would give
// "李医生:李医生先生" and ask for the salutation once instead of zero times. In the last row only the
// inner <PatName> of "<<PatName>>" matches, so the outer brackets survive as "<王五>".
const ExpandCase kExpandCases[] = {
    {"every field", "<PatName><Call>，<DateTime>请到<Hospital>找<DoctorName>，电话<Tel>", "王五",
     "王五先生，2024-03-05 09:30请到康乐口腔找李医生，电话0571-1234", 1},
    {"a name holding a field stays as written", "<DoctorName>:<PatName>", "<DoctorName><Call>",
     "李医生:<DoctorName><Call>", 0},
    {"a field twice, asked once", "<Call><Call>", "王五", "先生先生", 1},
    {"no field", "明天停诊", "王五", "明天停诊", 0},
    {"not a field", "<PatNam <<PatName>> <Unknown>", "王五", "<PatNam <王五> <Unknown>", 0},
};

} // namespace

TEST(SmsFieldsTest, FieldsAreFilledInOnePass)
{
    for (const ExpandCase &c : kExpandCases) {
        // Starts at zero for each row; the salutation lambda raises it by reference whenever
        // Expand calls it.
        int asked = 0;
        const QString patient = QString::fromUtf8(c.patient);
        const QString expanded = SmsFields::Expand(
            QString::fromUtf8(c.text),
            {{SmsFields::kPatientName, [&] { return patient; }},
             {SmsFields::kSalutation, [&] { return ++asked, QStringLiteral("先生"); }},
             {SmsFields::kDateTime, [] { return QStringLiteral("2024-03-05 09:30"); }},
             {SmsFields::kClinic, [] { return QStringLiteral("康乐口腔"); }},
             {SmsFields::kClinicPhone, [] { return QStringLiteral("0571-1234"); }},
             {SmsFields::kDoctor, [] { return QStringLiteral("李医生"); }}});
        EXPECT_EQ(expanded, QString::fromUtf8(c.expanded)) << c.name;
        EXPECT_EQ(asked, c.salutationsAsked) << c.name;
    }
}

TEST(SmsFieldsTest, AFieldNotGivenStays)
{
    // <DoctorName> is a field elsewhere, but without a value here it must stay as typed, not turn
    // into empty text.
    EXPECT_EQ(SmsFields::Expand(QStringLiteral("<PatName>,<DoctorName>"),
                                {{SmsFields::kPatientName, [] { return QStringLiteral("王五"); }}}),
              QStringLiteral("王五,<DoctorName>"));
}
