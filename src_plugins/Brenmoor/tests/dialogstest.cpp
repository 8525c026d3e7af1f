/*
 * Prepares what a patient dialog needs to run without the real program: tables, two patients, and
 * bus handlers that answer its questions from the fixture's own maps and lists. Boxes, selections,
 * log lines and sent events are collected on the way back, so a test sets the answers first,
 * drives the dialog, then reads the records. The handlers hold references to the fixture's
 * members, so changes a test makes after SetUp take effect.
 */
#include "dialogstest.h"

#include "logintransaction.h"

#include "messagebox.h"
#include "patientglobals.h"
#include "patientschema.h"

void DialogsTest::SetUp()
{
    PatientTestBase::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so it has to be asked for
    // here before the database is used.
    if (HasFatalFailure())
        return;
    StartDatabaseModule();
    CreateTables({"friends", "first_exam"});
    for (const PatientRow *row : {&zhang, &li}) {
        AddPatient(*row);
        cachedNames[row->id] = row->name;
        cachedNumbers[row->id] = row->str1;
    }

    SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
        boxes.append(request.text);
        return answer;
    });
    fakes.Install(bus, CTestFakes::NetSend | CTestFakes::StaffNames);
    bus.AddHandler(PM_PATIENT_SELECT,
                   [this](intptr_t a, intptr_t) { selected.append(QString::fromUtf8(reinterpret_cast<const char *>(a))); });
    bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
        auto *log = reinterpret_cast<LOG_RECORD *>(a);
        // A null objId stands for a line that was not written; such a line is not recorded either.
        if (log->token == refusedLogToken) {
            log->objId = nullptr;
            return;
        }
        if (!LogLineInTransaction(log))
            return;
        logs.append({QString::fromUtf8(log->oper), QString::fromUtf8(log->obj), QString::fromUtf8(log->objId),
                     QString::fromUtf8(log->note), QString::number(log->token)});
    });
    const auto lookUp = [](const QMap<QString, QString> &map) {
        // An id missing from the map gives an empty text, not an untouched output.
        return [&map](intptr_t a, intptr_t b) {
            *reinterpret_cast<QString *>(b) = map.value(QString::fromUtf8(reinterpret_cast<const char *>(a)));
        };
    };
    bus.AddHandler(PM_PATIENT_GET_NAME, lookUp(cachedNames));
    bus.AddHandler(PM_PATIENT_GET_NUMBER, lookUp(cachedNumbers));
    bus.AddHandler(PM_STAFF_GET_BRANCH, lookUp(branches));
    bus.AddHandler(PM_STAFF_LIST_ACTIVE, [this](intptr_t a, intptr_t b) {
        auto *out = reinterpret_cast<WORKER_LIST *>(b);
        for (const WORKER_ITEM &worker : a == WORKER_SORT_DOCTOR ? doctors : nurses)
            out->push_back(worker);
    });
    bus.AddHandler(PM_TERM_LIST, [this](intptr_t a, intptr_t b) {
        if (a != 45)
            return;
        // The dialogs get pointers to these items, which a std::list keeps in place when others
        // are added.
        for (TERM_ITEM &term : departments)
            reinterpret_cast<TERM_LIST *>(b)->push_back(&term);
    });
    bus.AddHandler(PM_HOST_GET_SELFMODE, [this](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = selfMode; });
}

QString DialogsTest::Field(const QByteArray &data, int offset)
{
    const QByteArray rest = data.mid(offset);
    // Text that fills its field to the end of the data has no zero, and then the whole rest is
    // taken.
    const qsizetype end = rest.indexOf('\0');
    return QString::fromUtf8(end < 0 ? rest : rest.left(end));
}

void DialogsTest::MakeCurrent(const PatientRow &row)
{
    CurrentPatient.Clear();
    CurrentPatient.SetId(row.id);
    CurrentPatient.SetValue(QStringLiteral("name"), row.name);
    CurrentPatient.SetValue(QStringLiteral("str1"), row.str1);
    CurrentPatient.SetFirstDoctor(row.firstDoctor);
}

void DialogsTest::AddWorker(WORKER_LIST &list, const QString &id, const QString &name, const QString &branch)
{
    list.push_back({id, name});
    workerNames[id] = name;
    branches[id] = branch;
}
