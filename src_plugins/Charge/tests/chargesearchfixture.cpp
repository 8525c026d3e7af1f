/*
 * Builds the surroundings in which the charge search pages run: staff rows in the database, the
 * staff module on the bus, and handlers that stand in for the patient, grid, revisit, text and log
 * services. Pages send their questions over the bus; a handler either writes the answer through
 * the second argument or records the request in a member that the test reads afterwards. Message
 * boxes are answered here as well, so no test waits for a click. `AddReceipt` supplies the data
 * before a page runs, and `Rows` and `Value` read the grid and the database after it.
 */
#include "chargesearchfixture.h"

#include "messagebox.h"

namespace {

// id, name, categories (WORKER_SORT bits), branch
const char kSearchStaffRows[] =
    "INSERT INTO worker(id,name,type,sort,bActive,branch,section,phone,mobile,sequence) VALUES"
    "('D1','李医生',0,1,1,'','B1','','',1),('D2','张医生',0,1,1,'','','','',2),"
    "('A1','赵助理',0,8,1,'','','','',3),('N1','孙护士',0,2,1,'','','','',4),"
    "('C1','王收款',0,16,1,'','B1','','',5),('C2','钱收款',0,16,1,'','','','',6)";

// The argument carries a pointer to the UTF-8 id. Ids that begin with P count as known patients,
// so "P1" with the prefix "139" gives "139P1"; other ids, such as "0" or an empty one, give an
// empty text.
QString SearchPatientText(intptr_t a, const char *prefix)
{
    const QString id = QString::fromUtf8(reinterpret_cast<const char *>(a));
    return id.startsWith(QLatin1Char('P')) ? QString::fromUtf8(prefix) + id : QString();
}

} // namespace

void ChargeSearchFixture::LoadMoreModules()
{
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("Stavenor"))) << bus.LastError().toStdString();
}

void ChargeSearchFixture::SetUp()
{
    // The user and the clock are set before the base `SetUp` so that they hold from its first
    // step. C1 is the cashier 王收款, whose row is only inserted further down.
    userId = QStringLiteral("C1");
    now = QDateTime(QDate(2026, 3, 15), QTime(10, 0));
    ChargeTablesTest::SetUp();
    // A failed ASSERT leaves only the function it stands in, so a failure in the base `SetUp` has
    // to be asked for before going on.
    if (HasFatalFailure())
        return;
    fakes.Install(bus, CTestFakes::Rights | CTestFakes::NetSend);
    AnswerBranches(&headOffice);
    ASSERT_TRUE(db.Exec(QString::fromUtf8(kSearchStaffRows))) << db.LastError().toStdString();
    // The staff rows go in by plain SQL, which tells no module about them. This notice has to
    // follow the insert, so that whoever reads the staff list on it finds the new rows.
    NET_RECORD staffChanged{NET_STAFF_LIST_CHANGED | NET_FLAG_FROM_LAN, nullptr, 0};
    bus.Send(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&staffChanged), 0);

    // The page gets the address of the fixture's own grid and fills it directly, which is why the
    // tests can read results without a search window.
    bus.AddHandler(PM_SEARCH_GET_GRID, [this](intptr_t, intptr_t b) { *BusArgB<PM_SEARCH_GET_GRID>(b) = &grid; });
    bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t a, intptr_t b) { *BusArgB<PM_PATIENT_GET_NAME>(b) = SearchPatientText(a, "患者"); });
    bus.AddHandler(PM_PATIENT_GET_NUMBER, [](intptr_t a, intptr_t b) { *BusArgB<PM_PATIENT_GET_NUMBER>(b) = SearchPatientText(a, "No"); });
    bus.AddHandler(PM_PATIENT_GET_MOBILE, [](intptr_t a, intptr_t b) { *BusArgB<PM_PATIENT_GET_MOBILE>(b) = SearchPatientText(a, "139"); });
    bus.AddHandler(PM_PATIENT_GET_PHONE, [](intptr_t a, intptr_t b) { *BusArgB<PM_PATIENT_GET_PHONE>(b) = SearchPatientText(a, "010"); });
    bus.AddHandler(PM_PATIENT_SELECT, [this](intptr_t a, intptr_t) { selected << QString::fromUtf8(BusArgA<PM_PATIENT_SELECT>(a)); });
    bus.AddHandler(PM_REVIEW_NEW, [this](intptr_t a, intptr_t) { revisits << *BusArgA<PM_REVIEW_NEW>(a); });
    bus.AddHandler(PM_SMS_COMPOSE, [this](intptr_t a, intptr_t) {
        const auto *recipient = BusArgA<PM_SMS_COMPOSE>(a);
        texted << QString::fromUtf8(recipient->name) + QLatin1Char(':') + QString::fromUtf8(recipient->mobile);
    });
    bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
        const auto *log = BusArgA<PM_LOG_WRITE>(a);
        // The three texts are filled in by one `arg` call, so a percent sign inside one of them is
        // not taken for a placeholder. A null `objId` becomes an empty text.
        logged << QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(log->oper), QString::fromUtf8(log->obj),
                                                 QString::fromUtf8(log->objId ? log->objId : ""));
    });
    SetMessageBoxAnswerer([this](const MessageBoxRequest &box) {
        boxes << box.text;
        // Only boxes that offer Yes are questions and get `answer`; plain notices get Ok. A test
        // that sets `answer` to No therefore does not change how notices are closed.
        return box.buttons.testFlag(QMessageBox::Yes) ? answer : QMessageBox::Ok;
    });
}

void ChargeSearchFixture::TearDown()
{
    // The answerer captures `this` and is kept outside the fixture, so it must be removed before
    // the fixture is destroyed.
    SetMessageBoxAnswerer(nullptr);
    ChargeTablesTest::TearDown();
}

// Columns and values are kept as two comma-separated texts in the same order. The pairs go in as
// raw SQL, so strings bring their own quotes and NULL is possible. A value may contain "=" but not
// ";", and a comma inside a value would shift the positions used when a later pair replaces a
// default. The day column is derived from the time: "2026-03-02 09:00:00" gives 20260302.
void ChargeSearchFixture::AddReceipt(const QString &id, const QString &fid, const QString &client,
                                     const QString &operTime, const QString &more)
{
    QString columns = QStringLiteral("id,fid,Client,oper_time,date,section");
    QString values = QStringLiteral("'%1','%2','%3','%4','%5',''")
                         .arg(id, fid, client, operTime, operTime.left(10).remove(QLatin1Char('-')));
    for (const QString &pair : more.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString column = pair.section(QLatin1Char('='), 0, 0);
        const QString value = pair.section(QLatin1Char('='), 1);
        // The match is exact, including case: "section='B1'" is found at index 5 and replaces the
        // empty default, while a different spelling would add the column a second time.
        const int at = columns.split(QLatin1Char(',')).indexOf(column);
        if (at >= 0) {   // replaces a default above
            QStringList list = values.split(QLatin1Char(','));
            list[at] = value;
            values = list.join(QLatin1Char(','));
            continue;
        }
        columns += QLatin1Char(',') + column;
        values += QLatin1Char(',') + value;
    }
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO receipt (%1) VALUES (%2)").arg(columns, values)))
        << db.LastError().toStdString();
}

QStringList ChargeSearchFixture::Rows(int fromColumn) const
{
    QStringList rows;
    // Row 0 is the header and is left out, so a grid with only a header gives an empty list.
    for (int r = 1; r < grid.GetRowCount(); ++r)
        rows << grid.RowTexts(r).mid(fromColumn).join(QLatin1Char('|'));
    return rows;
}

// Answers the first cell of the first row, or a null string when the query gives no row.
QString ChargeSearchFixture::Value(const QString &sql)
{
    const QList<QStringList> rows = db.Rows(sql);
    return rows.isEmpty() || rows.first().isEmpty() ? QString() : rows.first().first();
}
