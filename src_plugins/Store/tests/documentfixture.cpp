// The shared world of the stock document tests.
#include "documentfixture.h"

#include "documentwindows.h"
#include "logintransaction.h"

// The base fixture must be up first, since the tables, fakes and bus used below come from it.
// Handlers capture this and read the members when a message arrives, so a test can change userId,
// scope or refuseLogs after SetUp and the next message sees it.
void StoreDocumentTest::SetUp()
{
    StoreDatabaseTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the code below would run on a half-built fixture.
    if (HasFatalFailure())
        return;
    CreateAll();
    AnswerBoxes(true);
    // The masks overlap on purpose: n2 has two bits, d1 has neither of them.
    staff = {{QStringLiteral("n1"), QStringLiteral("李护士"), WORKER_SORT_STOCK_RECIPIENT},
             {QStringLiteral("n2"), QStringLiteral("赵护士"), WORKER_SORT_STOCK_RECIPIENT | WORKER_SORT_NURSE},
             {QStringLiteral("d1"), QStringLiteral("王医生"), WORKER_SORT_DOCTOR}};
    for (const auto &[id, name, mask] : staff)
        fakes.staffNames[id] = name;
    FakeStaffLists();
    // Given a name but not put in staff, so u1 never appears in the list for entry below.
    fakes.staffNames[QStringLiteral("u1")] = QStringLiteral("库管员");
    // One shared bit is enough: WORKER_SORT_NURSE alone yields n2, WORKER_SORT_STOCK_RECIPIENT
    // yields n1 and then n2. Matches are appended to the caller's list, which is not cleared here.
    bus.AddHandler(PM_STAFF_LIST_FOR_ENTRY, [this](intptr_t a, intptr_t b) {
        for (const auto &[id, name, mask] : staff)
            if (mask & a)
                reinterpret_cast<WORKER_LIST *>(b)->push_back({id, name});
    });
    bus.AddHandler(PM_USER_GET_ID, [this](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = userId; });
    bus.AddHandler(PM_STAFF_GET_SCOPE_CONDITION, [this](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = scope; });
    // A line with a token goes to the head office: it counts only inside its save's transaction.
    bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
        auto *log = reinterpret_cast<LOG_RECORD *>(a);
        // The handler returns nothing, so a cleared objId is how the sender learns that the line
        // was refused.
        if (refuseLogs)
            log->objId = nullptr;
        if (refuseLogs || (log->token != 0 && !LogLineInTransaction(log)))
            return;
        logs << QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(log->oper), QString::fromUtf8(log->obj), QString::fromUtf8(log->note));
    });
    // 耗材 > 敷料; 药品; a hidden category; not the table's first category.
    ASSERT_TRUE(db.Exec(QStringLiteral("delete from store_term")));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into store_term(id,code,name,parent,state) values"
                                       "('c1',1,'耗材','',0),('c2',2,'敷料','c1',0),('c3',3,'药品','',0),('c4',4,'停用','',1)")));
    // i1 and i4 share category c2 and both names contain 纱布, so only bShow tells them apart. i2
    // sits directly in the parent c1.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into resCode(id,name,unit,size,quantity,class,spell,bShow) values"
                                       "('i1','纱布','包','10cm',20,'c2','SB',1),('i2','棉签','支','',100,'c1','MQ',1),"
                                       "('i3','阿莫西林','盒','0.25g',5,'c3','AMXL',1),('i4','旧纱布','包','',1,'c2','JSB',0)")));
}

void StoreDocumentTest::TearDown()
{
    // The runner is set on the class, not on the fixture, so one installed by a test is cleared
    // before the fixture goes.
    DocumentWindows::SetRunner(nullptr);
    StoreDatabaseTest::TearDown();
}

void StoreDocumentTest::AddRequisition(const QString &id, const QString &number, int state, const QString &date,
                                     const QString &claimant)
{
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into requisition(id,number,claimant,date,state,note) values('%1','%2','%3','%4',%5,'')")
                            .arg(id, number, claimant, date)
                            .arg(state)))
        << db.LastError().toStdString();
}

void StoreDocumentTest::AddDetail(const QString &id, const QString &requisition, const QString &item, double quantity)
{
    // Name, size and unit are fixed whatever the item: a line for i2 still reads 纱布, not 棉签.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into requisition_detail(id,requisition,codeid,name,size,unit,quantity) "
                                       "values('%1','%2','%3','纱布','10cm','包',%4)")
                            .arg(id, requisition, item)
                            .arg(quantity)))
        << db.LastError().toStdString();
}

void StoreDocumentTest::AddPurchase(const QString &id, const QString &number, int state, const QString &date,
                                    const QString &claimant)
{
    // %4 appears twice, so date and lastdate start out equal.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into purchase(id,number,claimant,date,lastdate,state,note) values('%1','%2','%3','%4','%4',%5,'')")
                            .arg(id, number, claimant, date)
                            .arg(state)))
        << db.LastError().toStdString();
}

void StoreDocumentTest::AddPurchaseLine(const QString &id, const QString &purchase, const QString &item, double price,
                                        double quantity)
{
    // Each further arg fills the lowest marker left, so price must come before quantity.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into purchase_detail(id,purchase,codeid,name,size,unit,price,quantity) "
                                       "values('%1','%2','%3','纱布','10cm','包',%4,%5)")
                            .arg(id, purchase, item)
                            .arg(price)
                            .arg(quantity)))
        << db.LastError().toStdString();
}
