/*
 * Drives one copy of the patient module from text commands and reports back in text lines. SetUp
 * builds the module and binds the bus handlers. Serve then reads a command, Run carries it out,
 * and one answer line goes out once pending events have run. Records the module sends pass through
 * Transmit, which handles them locally and then prints them; the other station's records come in
 * by the "recv" command through Receive and end in the same PM_NET_RECEIVED handler. The handlers
 * read the fixture's module, form and notices when called, so those must exist by then and be torn
 * down in order.
 */
#include "twostationchild.h"

#include "bufferfunctions.h"
#include "cdlg_newpatient.h"
#include "ckvbasicinfoform.h"
#include "ctodaywork.h"
#include "cworkspace.h"
#include "patientbus.h"
#include "patientglobals.h"
#include "patientmodule.h"
#include "patientservices.h"
#include "phonebox.h"

#include "gridctrl.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

const QString kFrontDesk = QStringLiteral("f0000000000000000000000000000f01");
// Must equal the doctor id the parent test inserts into the worker table and later looks for in
// patlog.
const QString kDoctor = QStringLiteral("d0c0000000000000000000000000d0c1");
// Same control number the parent passes in "edit 1100 ..." to change the name.
constexpr int kNameEdit = 1100;

// Flushes after each line because stdout is a pipe to the parent; a line left in the buffer would
// keep the parent's Ask waiting until its deadline.
void Say(const QString &line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// The prefix is 10 characters long, so "--station=B" gives "B". An empty result means the argument
// is absent, and SetUp then skips the test.
QString Role()
{
    for (const QString &arg : QCoreApplication::arguments()) {
        if (arg.startsWith(QLatin1String("--station=")))
            return arg.mid(10);
    }
    return {};
}

} // namespace

// A phone box whose calls the parent raises.
struct StationPhoneBox : IPhoneBox {
    // Stays null until RegisterSink is called; Raise reports failure until then.
    PHONE_EVENT_SINK sink = nullptr;
    void *context = nullptr;

    int Open() override { return 1; }
    int Query(int channel, int) override { return channel < 0 ? 2 : 1; }
    void Set(int, int, int) override {}
    void RegisterSink(int, int, PHONE_EVENT_SINK s, void *c) override
    {
        sink = s;
        context = c;
    }
    int Dial(int, const QString &) override { return 1; }
    void Close() override {}
    // Calls the sink directly with an event built on the stack, so the bytes are valid only during
    // that call.
    bool Raise(int channel, int type, const char *number)
    {
        if (!sink)
            return false;
        unsigned char event[kPhoneEventSize];
        MakePhoneEvent(event, channel, type, number);
        sink(context, event);
        return true;
    }
};

StationChild::StationChild() = default;
StationChild::~StationChild() = default;

// On a skip the module is never created, yet googletest still calls TearDown, which therefore has
// to cope with null pointers.
void StationChild::SetUp()
{
    // The parent's environment already names its database's Config.xml, so
    // the base's own database stays unused.
    if (Role().isEmpty())
        GTEST_SKIP() << "runs only as a child of the two-workstation test";
    // Any role other than "A" becomes the doctor.
    userId = Role() == QLatin1String("A") ? kFrontDesk : kDoctor;
    rights = {170, 172, 174, 175, 190, 192};
    parameters["PatNumberMode"] = "1";
    StartDatabaseModule();
    // Several of these handlers dereference module when their message arrives, so none of those
    // messages may be sent before the next statement has set it.
    AddStationFakes();
    module = std::make_unique<CPatientModule>(&CTestBus::BusSend, nullptr);
    ReserveQuickBuffer();
    PatientOptions.bCaller = true;
    // Ownership of the box goes to whoever calls the factory. phoneBox only borrows it, so that
    // the "call" command can raise an event.
    SetPhoneBoxFactory([this] {
        auto box = std::make_unique<StationPhoneBox>();
        phoneBox = box.get();
        return box;
    });
    // What the module does at login.
    module->WorkSpace()->Refresh(false);
}

void StationChild::TearDown()
{
    // The form goes while the module still exists, and the module goes while the base's bus is
    // still up. The factory captures this fixture, so it is cleared too.
    form.reset();
    module.reset();
    SetPhoneBoxFactory({});
    // The options are global and outlive the fixture, so the caller setting from SetUp is put back
    // to its default.
    PatientOptions = PATIENT_OPTIONS();
    PatientTestBase::TearDown();
}

void StationChild::AddStationFakes()
{
    // The module's own handlers, as its plugin entry binds them.
    bus.AddHandler(PM_NET_RECEIVED, [this](intptr_t a, intptr_t b) {
        // b is 1 for this station's own echo from Transmit and 0 for a record from Receive.
        module->OnNetReceived(reinterpret_cast<const NET_RECORD *>(a), b != 0);
    });
    bus.AddHandler(PM_PATIENT_CHANGED, [this](intptr_t, intptr_t) { module->Services()->OnPatientChanged(); });
    bus.AddHandler(PM_PATIENT_GET_CURRENT, [this](intptr_t, intptr_t b) {
        module->Services()->OnGetCurrent(reinterpret_cast<PATIENT_ID_NAME *>(b));
    });
    bus.AddHandler(PM_NET_SEND, [this](intptr_t a, intptr_t) { Transmit(*reinterpret_cast<NET_RECORD *>(a)); });
    // The host's only open view is the form.
    bus.AddHandler(PM_VIEW_FIND, [this](intptr_t a, intptr_t b) {
        // For another view class, or with no form open, the caller's pointer is left untouched.
        if (form && reinterpret_cast<const QMetaObject *>(a) == &CKvBasicInfoForm::staticMetaObject)
            *reinterpret_cast<QWidget **>(b) = form.get();
    });
    bus.AddHandler(PM_UI_NOTIFY, [this](intptr_t a, intptr_t b) {
        // Notices pile up for the whole run, so a second "call" answer also repeats those of the
        // first.
        notices.append(QString::fromUtf8(reinterpret_cast<const char *>(a)) + u'|' +
                       QString::fromUtf8(reinterpret_cast<const char *>(b)));
    });
    fakes.staffNames = {{kDoctor, QStringLiteral("李医生")}};
    fakes.Install(bus, CTestFakes::StaffNames);
    bus.AddHandler(PM_STAFF_LIST_ACTIVE, [](intptr_t, intptr_t b) {
        reinterpret_cast<WORKER_LIST *>(b)->push_back({kDoctor, QStringLiteral("李医生")});
    });
    bus.AddHandler(PM_STAFF_GET_BRANCH,
                   [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = QStringLiteral("修复科"); });
    // Each item has its own allocation, so the raw pointers handed out by PM_TERM_LIST stay valid
    // when the vector grows.
    for (const auto &[termClass, name] : {std::pair{9, QStringLiteral("补牙")}, std::pair{45, QStringLiteral("修复科")}})
        terms.push_back(std::make_unique<TERM_ITEM>(TERM_ITEM{name, name, {}, termClass, 0}));
    bus.AddHandler(PM_TERM_LIST, [this](intptr_t a, intptr_t b) {
        for (const auto &term : terms)
            if (term->classId == int(a))
                reinterpret_cast<TERM_LIST *>(b)->push_back(term.get());
    });
}

void StationChild::Transmit(const NET_RECORD &record)
{
    // The echo keeps the original flags; only the printed line carries the changed ones.
    NET_RECORD echo = record;
    bus.Send(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&echo), 1);
    const uint32_t flags = (record.flags & ~NET_FLAG_CLEARED_ON_SEND) | NET_FLAG_FROM_LAN;
    // Base64 holds no spaces or line breaks, so arbitrary bytes fit in one word of the line. Null
    // data is written as "-", which lets Receive tell it from data of length zero.
    const QByteArray data = record.data ? QByteArray(static_cast<const char *>(record.data), int(record.len)) : QByteArray();
    Say(QStringLiteral("net %1 %2").arg(flags).arg(record.data ? QString::fromLatin1(data.toBase64()) : QStringLiteral("-")));
}

// A record of the other workstation; one addressed to somebody else is not
// delivered, one addressed to this user loses its address field.
void StationChild::Receive(const QStringList &args)
{
    const uint32_t flags = args.value(0).toUInt();
    const bool hasData = args.value(1) != QLatin1String("-");
    QByteArray data = hasData ? QByteArray::fromBase64(args.value(1).toLatin1()) : QByteArray();
    if ((flags & NET_FLAG_ADDRESSED) && data.size() > int(NET_ID_FIELD_SIZE)) {
        // The id field may be padded with zero bytes, so the comparison stops at the first one or
        // at the field's end. Returning here still answers "ok", since Run's result stays true.
        if (QByteArray(data.constData(), int(qstrnlen(data.constData(), NET_ID_FIELD_SIZE))) != userId.toUtf8())
            return;
        data.remove(0, NET_ID_FIELD_SIZE);
    }
    // The record points into the local byte array, which has to live until Send returns.
    NET_RECORD record{flags, hasData ? data.constData() : nullptr, uint32_t(data.size())};
    bus.Send(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&record), 0);
}

void StationChild::Serve()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        // Arguments are split at spaces, so none can be empty or contain one. A blank line gives
        // an empty command, which Run answers as unknown.
        QStringList args = QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
        const QString command = args.isEmpty() ? QString() : args.takeFirst();
        if (command == QLatin1String("quit"))
            break;
        // Drops earlier message boxes so that the answer names only those of this command.
        capture.Clear();
        QString answer;
        const bool done = Run(command, args, answer);
        // Queued work runs before the answer is printed, so any "net" line it causes comes first.
        // The parent stops reading at the answer and would miss a later one in this step's relay.
        QCoreApplication::processEvents();
        const QStringList boxes = capture.TakeBoxTexts();
        if (!boxes.isEmpty())
            answer += QStringLiteral(" boxes=") + boxes.join(u'/');
        Say((done ? QStringLiteral("ok ") : QStringLiteral("fail ")) + answer);
    }
}

// A missing argument reads as an empty string, or 0 as a number. An "edit" with no form open falls
// through to the unknown-command answer.
bool StationChild::Run(const QString &command, const QStringList &args, QString &answer)
{
    bool done = true;
    if (command == QLatin1String("recv"))
        Receive(args);
    else if (command == QLatin1String("clock"))
        now = QDateTime::fromString(args.value(0), Qt::ISODate);
    else if (command == QLatin1String("register"))
        answer = Register(args, done);
    else if (command == QLatin1String("action"))
        done = Action(args, answer);
    else if (command == QLatin1String("today"))
        answer = TodayRows();
    else if (command == QLatin1String("open")) {
        // The old form is gone before the current patient changes, and the new one is built after
        // the load so that it shows the new patient.
        form.reset();
        done = module->WorkSpace()->LoadCurrentPatient(args.value(0).toUtf8().constData());
        form = std::make_unique<CKvBasicInfoForm>();
        form->ShowPatient();
        answer = PatientView(args.value(0));
    } else if (command == QLatin1String("edit") && form) {
        // The number has to name a line edit, since the cast gives null for any other widget.
        qobject_cast<QLineEdit *>(form->Control(args.value(0).toInt()))->setText(args.value(1));
        done = form->SavePatient();
    } else if (command == QLatin1String("patient"))
        answer = PatientView(args.value(0));
    else if (command == QLatin1String("call")) {
        // Channels count from 0 here: the test's "call 1 ..." is listed as 2线.
        done = phoneBox && phoneBox->Raise(args.value(0).toInt(), PHONE_CALL_ID, args.value(1).toUtf8().constData());
        answer = CallRows() + QStringLiteral(" notice=") + notices.join(u'/');
    } else if (command == QLatin1String("calls"))
        answer = CallRows();
    else {
        answer = QStringLiteral("unknown command ") + command;
        done = false;
    }
    return done;
}

// A new patient with a visit that nobody triaged, as the front desk enters him.
QString StationChild::Register(const QStringList &args, bool &done)
{
    CDlg_NewPatient dialog(true, true, nullptr);
    dialog.findChild<QLineEdit *>(QStringLiteral("name"))->setText(args.value(0));
    dialog.findChild<QComboBox *>(QStringLiteral("sex"))->setEditText(QStringLiteral("男"));
    dialog.findChild<QLineEdit *>(QStringLiteral("mobile"))->setText(args.value(1));
    auto *triage = dialog.findChild<QComboBox *>(QStringLiteral("triageDoctor"));
    // The entry must exist in the list: findText gives -1 for a missing text, which would clear
    // the selection.
    triage->setCurrentIndex(triage->findText(QStringLiteral("未分诊")));
    dialog.OnConfirm();
    done = dialog.result() == QDialog::Accepted;
    // Relies on the confirmed dialog leaving the new patient current; the parent uses this id in
    // its later commands.
    return CurrentPatient.GetId();
}

// The registration action on the patient's row of today's work, with the
// patient current, as the work list's menu runs it.
bool StationChild::Action(const QStringList &args, QString &answer)
{
    CWorkSpace *workSpace = module->WorkSpace();
    const QString patient = args.value(1);
    const int row = workSpace->TodayWork().FindRow(kHidPatient, patient);
    // Row 0 is the header, so a row below 1 means not found, and the patient is then not loaded.
    if (row < 1 || !workSpace->LoadCurrentPatient(patient.toUtf8().constData())) {
        answer = QStringLiteral("no row of ") + patient;
        return false;
    }
    // The action call takes only a number, so the row and the patient are set first. The test uses
    // 10 to accept and 14 to finish, and checks the effect through "today", as true is returned
    // whatever the action did.
    workSpace->TodayWork().Grid()->SetFocusCell(row, 0);
    workSpace->DoRegistrationAction(args.value(0).toInt());
    return true;
}

// Each row of today's work: name|doctor|registered|accepted|finished.
QString StationChild::TodayRows() const
{
    const CTodayWork &today = module->WorkSpace()->TodayWork();
    CGridCtrl *grid = today.Grid();
    // Columns are counted back from the finish column: if that were 12, the doctor would be 7 and
    // the registration time 10.
    const int doctorColumn = today.FinishColumn() - 5;
    QStringList rows;
    // The accept time drops its first 11 characters, so "2024-03-05 09:12:00" becomes "09:12:00";
    // an empty one stays empty, as in "陈新||09:00:00||".
    for (int row = 1; row < grid->GetRowCount(); ++row)
        rows << QStringList{grid->GetItemText(row, 1), grid->GetItemText(row, doctorColumn),
                            grid->GetItemText(row, doctorColumn + 3), today.Hidden(row, kHidStartDoctor).mid(11),
                            grid->GetItemText(row, today.FinishColumn())}
                    .join(u'|');
    return rows.join(u';');
}

// What this workstation knows of a patient: its quick-lookup cache, the
// current patient, the open form and the patient list.
QString StationChild::PatientView(const QString &id)
{
    QString cached;
    GetCachedPatientField(id.toUtf8().constData(), 4, cached);
    const QString current = CurrentPatient.GetId() == id ? CurrentPatient.GetName() : QStringLiteral("-");
    // Shows the open form's name whichever patient it holds; "-" means that no form is open.
    const QString shown = form ? qobject_cast<QLineEdit *>(form->Control(kNameEdit))->text() : QStringLiteral("-");
    CWorkSpace *workSpace = module->WorkSpace();
    const int row = workSpace->PatientList().FindRow(id);
    const QString listed = row > 0 ? workSpace->List(CWorkSpace::kPatientList)->GetItemText(row, 2) : QStringLiteral("-");
    return QStringList{cached.trimmed(), current, shown, listed}.join(u'|');
}

// Each row of the calls list: number|name|time|channel.
QString StationChild::CallRows() const
{
    CGridCtrl *calls = module->WorkSpace()->List(CWorkSpace::kCalls);
    QStringList rows;
    // Starts below the header row, so a list without calls gives an empty answer.
    for (int row = 1; row < calls->GetRowCount(); ++row)
        rows << QStringList{calls->GetItemText(row, 0), calls->GetItemText(row, 1), calls->GetItemText(row, 3),
                            calls->GetItemText(row, 5)}
                    .join(u'|');
    return rows.join(u';');
}
