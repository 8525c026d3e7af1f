// The order view offscreen on the test bus: the current patient, staff,
// rights, phrases and the workstation messages answered here; each sent
// record comes back as this desk's own echo.
#pragma once

#include "labfixture.h"

#include "cdlgaddotheritem.h"
#include "cformtaskinfo.h"
#include "labsettings.h"
#include "ordernotice.h"

#include "gridctrl.h"
#include "readwait.h"
#include "trevassa.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>

#include <memory>

// Runs a CFormTaskInfo against the test database, with this fixture answering its bus messages.
// SetUp prepares tables, rights and handlers, a test adds its orders, and OpenView then builds the
// view; the helpers that go through the view need that call first. The handlers read patient,
// staffAllows and terms at each message, so a test can change them while the view is open and call
// Reload.
class OrderViewTest : public LabTest {
protected:
    void SetUp() override
    {
        LabTest::SetUp();
        Start(false);
        CreateTables();
        // Settings go back to their defaults, so that what an earlier test set does not carry
        // over.
        TaskSettings() = LabSettings{};
        AddLab(QStringLiteral("lab1"), QStringLiteral("义齿厂"));
        AddCatalogue();
        fakes.heldRights = {941, 943, 987, 944, 947};
        fakes.echoSent = true;
        bus.AddHandler(PM_PATIENT_GET_CURRENT, [this](intptr_t, intptr_t b) { *BusArgB<PM_PATIENT_GET_CURRENT>(b) = patient; });
        bus.AddHandler(PM_STAFF_LIST_ACTIVE, [](intptr_t a, intptr_t b) {
            // The argument is a bit mask: the doctor is given only when the doctor bit is set. His
            // id d1 is the one AddOrder and EnterNewOrder use.
            if (BusArgA<PM_STAFF_LIST_ACTIVE>(a) & WORKER_SORT_DOCTOR)
                BusArgB<PM_STAFF_LIST_ACTIVE>(b)->push_back({QStringLiteral("d1"), QStringLiteral("李医生")});
        });
        bus.AddHandler(PM_STAFF_CAN_MODIFY, [this](intptr_t, intptr_t b) { *BusArgB<PM_STAFF_CAN_MODIFY>(b) = staffAllows; });
        bus.AddHandler(PM_TERM_LIST, [this](intptr_t a, intptr_t b) {
            // By reference, because the receiver gets pointers: they must point into terms, not at
            // a loop copy.
            for (TERM_ITEM &term : terms)
                if (term.classId == BusArgA<PM_TERM_LIST>(a))
                    BusArgB<PM_TERM_LIST>(b)->push_back(&term);
        });
        // Records can come while no view exists, before OpenView or during teardown, hence the
        // null check.
        bus.AddHandler(PM_NET_RECEIVED, [this](intptr_t a, intptr_t b) {
            if (view)
                view->OnNetRecord(BusArgA<PM_NET_RECEIVED>(a), b);
        });
    }

    void TearDown() override
    {
        // The view goes first, while the bus handlers and the base class's set-up are still there
        // for its destructor.
        view.reset();
        LabTest::TearDown();
    }

    void OpenView()
    {
        // The bus is set before the constructor runs, so that the view can already send messages
        // while it is built.
        CFormTaskInfo::SetModuleBus(&CTestBus::BusSend);
        view = std::make_unique<CFormTaskInfo>();
        view->resize(1000, 660);
        view->show();
        ASSERT_TRUE(WaitForRead(*view));
    }

    // The current patient's orders read again, as a patient switch does.
    void Reload()
    {
        view->ShowOrders(QString());
        ASSERT_TRUE(WaitForRead(*view));
    }

    // The product goes into the column type, and the category is fixed at t1. Values are put into
    // the SQL text as they are, so an argument must not hold an apostrophe; the stored name has a
    // backtick where the current patient's name has one.
    void AddOrder(const char *id, const char *patientId, const char *product, double quantity, int clearState,
                  double cost = 0, const char *section = "")
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO task(id,patient,patName,doctor,category,type,quantity,clearState,cost,"
                                           "section,date_send) VALUES('%1','%2','欧`阳娜','d1','t1','%3',%4,%5,%6,'%7','20260301')")
                                .arg(QLatin1String(id), QLatin1String(patientId), QLatin1String(product))
                                .arg(quantity)
                                .arg(clearState)
                                .arg(cost)
                                .arg(QLatin1String(section))));
    }

    // The casts are unchecked: the id must belong to a control of the class returned.
    QComboBox *Box(int id) { return static_cast<QComboBox *>(view->Control(id)); }
    QLineEdit *Edit(int id) { return static_cast<QLineEdit *>(view->Control(id)); }
    QTabBar *OrderTabs() { return static_cast<QTabBar *>(view->Control(2035)); }
    bool Modified() { return view->Control(1181)->isEnabled(); }

    // As the user picks an entry: the box's own activation runs the handlers.
    void Choose(int id, const QString &data)
    {
        QComboBox *box = Box(id);
        // Empty data means the first entry. Data not in the box gives -1, which the assertion
        // below reports.
        const int index = data.isEmpty() ? 0 : box->findData(data);
        ASSERT_GE(index, 0) << id << " " << data.toStdString();
        box->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for the user's own choice, so it
        // is sent by hand.
        emit box->activated(index);
    }

    // The editor of a new order for the current patient with every choice made.
    void EnterNewOrder(const char *product = "p1")
    {
        view->NewOrder();
        Choose(2042, QString());
        // Category before product: the product is then looked up among the entries left by the
        // category's handlers.
        Choose(1066, QStringLiteral("t1"));
        Choose(1065, QString::fromLatin1(product));
        Choose(1105, QStringLiteral("d1"));
    }

    struct Restoration {
        const char *product;
        QList<int> upperLeftTeeth;   // quadrant 2
        const char *quantity;        // typed over the teeth count when set
        const char *shade;
    };

    // The dialog "添加其他修复体" filled as the user would, then "确定";
    // the view takes what it gives.
    void AddRestoration(const Restoration &r)
    {
        // The dialog writes into this item through a pointer, so the item is declared first and
        // outlives it.
        OTHER_ITEM item;
        CDlgAddOtherItem dialog(&CTestBus::BusSend, QString(), &item, view.get());
        const int type = dialog.OrderTypes()->findData(QStringLiteral("t1"));
        dialog.OrderTypes()->setCurrentIndex(type);
        emit dialog.OrderTypes()->activated(type);
        const int product = dialog.Products()->findData(QString::fromLatin1(r.product));
        dialog.Products()->setCurrentIndex(product);
        emit dialog.Products()->activated(product);
        for (int tooth : r.upperLeftTeeth)
            dialog.Teeth()->ConvertPos(2, tooth);
        // Set after the teeth, so that the typed number stands over the count they gave.
        if (r.quantity)
            dialog.Quantity()->setText(QString::fromLatin1(r.quantity));
        dialog.Shades()->setEditText(QString::fromUtf8(r.shade));
        // Called without exec(), so no event loop blocks the test. If the dialog refuses, the
        // result is not Accepted and nothing reaches the view.
        dialog.accept();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        view->AppendRestoration(item);
    }

    // A list, because the bus hands out pointers to its elements and adding another term does not
    // move them.
    std::list<TERM_ITEM> terms{{QStringLiteral("s1"), QStringLiteral("取模"), QString(), 40, 1},
                               {QStringLiteral("s2"), QStringLiteral("试戴"), QString(), 40, 2},
                               {QStringLiteral("s3"), QStringLiteral("完成"), QString(), 40, 3}};

    // An edit of a step cell as the grid reports its end.
    void EndStepEdit(int row, int col, const QString &text)
    {
        // The notification carries only a row and column, so the text has to be in the cell before
        // it is sent.
        view->StepGrid()->SetItemText(row, col, text);
        emit view->StepGrid()->notify(NM_GRIDVIEW{1194, GVN_ENDLABELEDIT, row, col});
    }

    QStringList StageEvents()
    {
        QStringList stages;
        for (const CTestFakes::SentRecord &sent : fakes.sent) {
            if (sent.event == NET_LABORDER_STAGE_CHANGED) {
                // The record only points at the bytes of sent, which stay in place during the
                // loop.
                const NET_RECORD record{sent.event, sent.data.constData(), uint32_t(sent.data.size())};
                stages << OrderNotice::Field(record, 0, 1) + u'|' + OrderNotice::Field(record, 1, 1);
            }
        }
        return stages;
    }

    PATIENT_ID_NAME patient{QStringLiteral("pat1"), QStringLiteral("欧'阳娜")};
    int32_t staffAllows = 1;
    // Null until OpenView. Declared last, so it is destroyed before the members above.
    std::unique_ptr<CFormTaskInfo> view;
};
