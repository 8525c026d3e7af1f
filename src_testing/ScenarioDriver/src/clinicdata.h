// The people of the clinic day: who is registered and how each is found.
#pragma once

#include <QString>
#include <QStringList>

struct ScenarioPatient {
    const char *name;
    const char *mobile;
    const char *address;
    const char *number;   // typed when the system offers no record number
};

// Two share their initials (wxm); one has an apostrophe in the name.
inline constexpr ScenarioPatient kPatients[] = {
    {"王小明", "13800000001", "东城区和平里一号", "S0001"},
    {"欧'阳娜", "13800000002", "西城区二龙路二号", "S0002"},
    {"王晓梅", "13900000003", "朝阳区三里屯三号", "S0003"},
};

inline constexpr char kDoctorName[] = "李医生";

inline QString Text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A name as the system stores and shows it: an apostrophe becomes a back-quote.
inline QString Shown(const char *utf8)
{
    return Text(utf8).replace(QLatin1Char('\''), QLatin1Char('`'));
}

// The patients of kPatients that a list of shown names lacks, in either
// stored form of the apostrophe.
inline QStringList MissingPatients(const QStringList &seen)
{
    QStringList missing;
    for (const auto &patient : kPatients)
        if (!seen.contains(Shown(patient.name)) && !seen.contains(Text(patient.name)))
            missing << Text(patient.name);
    return missing;
}
