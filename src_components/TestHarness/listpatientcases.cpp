/*
 * Gives tests one fixed set of patients in two forms: rows in a patient table and answers to the
 * patient messages on the test bus. Both are made from the same list, so what a list reads by SQL
 * can be held against what it gets by asking. Each handler looks its patient up through Asked,
 * which also counts the asks for patients that are in the table.
 */
#include "listpatientcases.h"

#include "bus.h"
#include "testbus.h"
#include "testdatabase.h"

const QList<ListPatientCase> &ListPatientCases()
{
    // The last three are not in the table: one still has a name and numbers, the others are the
    // ids "0" and empty, with no details.
    static const QList<ListPatientCase> cases = {
        {QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa01"), QStringLiteral("王表中"), QStringLiteral("N01"),
         QStringLiteral("13800000001"), QStringLiteral("0101"), true, false},
        {QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa02"), QStringLiteral("李拒信"), QStringLiteral("N02"),
         QStringLiteral("13800000002"), QString(), true, true},
        {QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa09"), QStringLiteral("赵已删"), QStringLiteral("N09"),
         QStringLiteral("13800000009"), QStringLiteral("0109"), false, false},
        {QStringLiteral("0"), QString(), QString(), QString(), QString(), false, false},
        {QString(), QString(), QString(), QString(), QString(), false, false},
    };
    return cases;
}

const ListPatientCase &ListPatientCaseOf(const QString &id)
{
    // Static, because the caller gets a reference to it.
    static const ListPatientCase none;
    for (const ListPatientCase &c : ListPatientCases())
        if (c.id == id)
            return c;
    return none;
}

QStringList ListPatientIds()
{
    QStringList ids;
    for (const ListPatientCase &c : ListPatientCases())
        ids << c.id;
    // Sorted as text: the empty id first, then "0", then those ending 01, 02 and 09.
    ids.sort();
    return ids;
}

bool AddListPatients(CTestDatabase &db)
{
    // A table already there is kept as it is, so it must have the columns filled below. A second
    // call on the same database fails on the primary key and returns false.
    if (!db.Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS patient(id char(32) NOT NULL PRIMARY KEY, name varchar(40) NOT "
                                "NULL DEFAULT '', str1 varchar(20) NOT NULL DEFAULT '', mobile varchar(40) NOT NULL DEFAULT "
                                "'', phone varchar(40) NOT NULL DEFAULT '', bRefuse tinyint NOT NULL DEFAULT 0) ENGINE=InnoDB")))
        return false;
    for (const ListPatientCase &c : ListPatientCases()) {
        if (c.inTable
            && !db.Exec(QStringLiteral("INSERT INTO patient(id,name,str1,mobile,phone,bRefuse) VALUES('%1','%2','%3','%4','%5',%6)")
                            .arg(c.id, c.name, c.number, c.mobile, c.phone)
                            .arg(c.refusesSms ? 1 : 0)))
            return false;
    }
    return true;
}

namespace {

int g_tableAsks = 0;

const ListPatientCase &Asked(intptr_t a)
{
    // A null id is looked up as the empty one.
    const char *id = reinterpret_cast<const char *>(a);
    const ListPatientCase &c = ListPatientCaseOf(QString::fromUtf8(id ? id : ""));
    // Asks for "0", an empty id or a patient not in the table leave the count alone.
    g_tableAsks += c.inTable ? 1 : 0;
    return c;
}

// For these messages a is the id as UTF-8 text and b points to the caller's QString, which is
// overwritten. A case outside the table still answers with its own texts.
template <int Message> void AnswerText(QString ListPatientCase::*field)
{
    CTestBus::Instance().AddHandler(Message, [field](intptr_t a, intptr_t b) {
        *reinterpret_cast<QString *>(b) = Asked(a).*field;
    });
}

} // namespace

void AnswerListPatients()
{
    // The count starts again here, so call this before the work whose asks are to be counted.
    g_tableAsks = 0;
    AnswerText<PM_PATIENT_GET_NAME>(&ListPatientCase::name);
    AnswerText<PM_PATIENT_GET_NUMBER>(&ListPatientCase::number);
    AnswerText<PM_PATIENT_GET_MOBILE>(&ListPatientCase::mobile);
    AnswerText<PM_PATIENT_GET_PHONE>(&ListPatientCase::phone);
    CTestBus::Instance().AddHandler(PM_PATIENT_REFUSES_SMS, [](intptr_t a, intptr_t b) {
        // The module reads the table's column: a patient it lacks is not refused.
        const ListPatientCase &c = Asked(a);
        *reinterpret_cast<bool *>(b) = c.inTable && c.refusesSms;
    });
}

int ListPatientTableAsks()
{
    return g_tableAsks;
}
