// The order view offscreen: entering, numbering, saving and deleting orders,
// further restorations, process steps, and following what other desks
// announce.
#include "orderviewfixture.h"

#include "cataloguestore.h"
#include "gridtyping.h"
#include "labcatalogue.h"
#include "restorationgrid.h"
#include "showorder.h"

#include "lockwaitender.h"
#include "savewait.h"
#include "systemtexts.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

// Follows a plain order from two ticked teeth to everything the save leaves behind: the row, the
// tab, the log line and the notice to other desks. The product costs 300.00 a tooth, so two teeth
// make quantity 2 and fee 600.00.
TEST_F(OrderViewTest, ANewOrderTakesTheTeethTickedItsFeeAndATabOnSave)
{
    OpenView();
    EXPECT_EQ(OrderTabs()->count(), 0);
    EXPECT_FALSE(view->Control(2042)->isEnabled()) << "no order: the editor is locked";
    EnterNewOrder();
    // The arguments are quadrant and tooth: (1, 1) becomes the token *11 and (1, 2) becomes *12.
    // The quantity is counted from these tokens, and the fee follows the quantity.
    view->ToothPicker()->ConvertPos(1, 1);
    view->ToothPicker()->ConvertPos(1, 2);
    EXPECT_EQ(Edit(2194)->text(), QStringLiteral("2"));
    EXPECT_EQ(Edit(2192)->text(), QStringLiteral("600.00"));
    view->SaveOrder();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    // concat_ws skips NULL but keeps empty strings, so the blank at the end of the expected text
    // shows that plant was stored as an empty string. Turning that column into NULL would drop the
    // blank and fail here.
    EXPECT_EQ(db.Value("select concat_ws(' ',patient,patName,type,quantity,cost,pos,plant) from task"),
              QStringLiteral("pat1 欧`阳娜 p1 2 600.00 *11*12 "));
    const QString id = db.Value("select id from task");
    // The id compared here is read back from the row, so the view has to take over the very id
    // under which the order was stored, and the tab at index 0 belongs to it.
    EXPECT_EQ(view->OrderIds(), QStringList{id});
    EXPECT_EQ(OrderTabs()->currentIndex(), 0);
    EXPECT_EQ(OrderTabs()->tabText(0), QStringLiteral("烤瓷冠"));
    EXPECT_FALSE(Modified());
    ASSERT_EQ(logs.size(), 1);
    // Without a number of its own the order is named as the lists show it.
    const QString shown = db.Value("select lpad(number, 6, '0') from task");
    // Only the start of the log line is compared, up to the label of the delivery date, because
    // what follows depends on the day of the run. The order number is the row's number padded to
    // six digits, such as 000001.
    EXPECT_TRUE(logs[0].startsWith(QStringLiteral("新增 加工单 %1 20528 加工单：%2, 患者：欧`阳娜, 送件日：").arg(id, shown)))
        << logs[0].toStdString();
    ASSERT_EQ(fakes.sent.size(), 1);
    EXPECT_EQ(fakes.sent[0].event, NET_LABORDER_ADDED);
    // The record only points into the bytes kept in fakes.sent, so that entry must stay unchanged
    // while the fields are read. Patient is field 1 of the packed list; field 3, behind the three
    // list fields, holds the order type.
    const NET_RECORD added{NET_LABORDER_ADDED, fakes.sent[0].data.constData(), uint32_t(fakes.sent[0].data.size())};
    EXPECT_EQ(OrderNotice::Field(added, 1, 3), QStringLiteral("pat1"));
    EXPECT_EQ(OrderNotice::Field(added, 3, 3), QStringLiteral("t1"));
    // The picture is for looking at after a run. The result of save() is not checked, so a build
    // directory that cannot be written does not fail the test.
    view->grab().save(QStringLiteral(Q8_BUILD_DIR "/lab-order-view.png"));
}

TEST_F(OrderViewTest, TheFeeFollowsTheTeethOnlyForWhoMaySeeIt)
{
    struct Case {
        bool feeRight;
        const char *fee;
    };
    // The order of the cases matters: the right 947 is taken away in the second pass and not put
    // back, so the case that holds it has to come first. Three teeth of p2 at 100.00 make 300.00;
    // without the right the field stays empty while the quantity still counts to 3.
    for (const Case c : {Case{true, "300.00"}, Case{false, ""}}) {
        if (!c.feeRight)
            fakes.heldRights.remove(947);
        OpenView();
        EnterNewOrder("p2");
        for (int tooth = 1; tooth <= 3; ++tooth)
            view->ToothPicker()->ConvertPos(2, tooth);
        EXPECT_EQ(Edit(2194)->text(), QStringLiteral("3"));
        EXPECT_EQ(Edit(2192)->text(), QString::fromUtf8(c.fee)) << c.feeRight;
        // The view is destroyed before the next pass so that OpenView builds one under the changed
        // rights instead of reusing fields already set up.
        view.reset();
    }
}

// A fee clicked into is typed over; typed by hand it stands against later
// teeth, until another product is chosen.
TEST_F(OrderViewTest, ATypedFeeReplacesTheShownOneAndOutlivesTheQuantity)
{
    OpenView();
    // Focus changes reach the widgets only in an active window, and the fee's type-over behaviour
    // depends on the click that enters the field, so the window is made active before any input.
    QApplication::setActiveWindow(view.get());
    EnterNewOrder();
    view->ToothPicker()->ConvertPos(1, 1);
    QLineEdit *fee = Edit(2192);
    ASSERT_EQ(fee->text(), QStringLiteral("300.00"));
    // The click lands near the right edge, behind the shown 300.00. A plain line edit would put
    // the cursor at the end and give 300.00450; the expected 450 shows that entering the field
    // marks the whole text for replacement.
    QTest::mouseClick(fee, Qt::LeftButton, Qt::NoModifier, QPoint(fee->width() - 4, fee->height() / 2));
    QTest::keyClicks(fee, QStringLiteral("450"));
    QTest::keyClicks(fee, QStringLiteral(",-x"));
    EXPECT_EQ(fee->text(), QStringLiteral("450")) << "a separator, sign or letter is refused at the field";
    // The quantity field refuses the point as well as the letter, so the count of 1 taken from the
    // single tooth remains.
    QTest::keyClicks(Edit(2194), QStringLiteral(".x"));
    EXPECT_EQ(Edit(2194)->text(), QStringLiteral("1"));
    view->ToothPicker()->ConvertPos(1, 2);
    EXPECT_EQ(Edit(2194)->text(), QStringLiteral("2"));
    EXPECT_EQ(fee->text(), QStringLiteral("450"));
    // A fee that is no amount, however it got there, is asked for again, not stored as 0.
    fee->setText(QStringLiteral("4五0"));
    view->SaveOrder();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("请输入正确的金额！")});
    EXPECT_EQ(db.Value("select count(*) from task"), QStringLiteral("0"));
    fee->setText(QStringLiteral("450"));
    view->SaveOrder();
    EXPECT_EQ(db.Value("select concat_ws(' ',quantity,cost) from task"), QStringLiteral("2 450.00"));
    // Starting over after the save clears the mark of the typed fee: with one tooth of p1 the fee
    // is priced again until 99 is typed over it.
    view->NewOrder();
    Choose(2042, QString());
    Choose(1066, QStringLiteral("t1"));
    Choose(1065, QStringLiteral("p1"));
    view->ToothPicker()->ConvertPos(1, 1);
    // The focus is moved away first, so that the next click counts as entering the fee field
    // again. This time it lands near the left edge, showing that the place of the click makes no
    // difference.
    Edit(2194)->setFocus();
    QTest::mouseClick(fee, Qt::LeftButton, Qt::NoModifier, QPoint(4, fee->height() / 2));
    QTest::keyClicks(fee, QStringLiteral("99"));
    // Choosing p2 drops the typed 99 and prices the one ticked tooth at 100.00. Unlike a new
    // tooth, a new product ends the hold of a typed fee.
    Choose(1065, QStringLiteral("p2"));
    EXPECT_EQ(fee->text(), QStringLiteral("100.00")) << "another product prices anew";
}

// A stored fee that the prices do not make was typed: the order shows it as
// stored, keeps it against new teeth and puts a restoration's price on top.
// A fee the prices make follows them.
TEST_F(OrderViewTest, AStoredFeeShowsAsStoredAndATypedOneTakesRestorationsOnTop)
{
    struct Case {
        double stored;
        const char *shown;
        const char *afterTooth;
        const char *afterRestoration;
        const char *saved;
    };
    // The order is stored without tooth tokens, so the first tick sets the quantity to 1. The
    // priced fee then falls from 600.00 to 300.00, and a p2 restoration on one tooth lifts it to
    // 400.00. The typed 550.00 ignores the tick and rises by the same 100.00 to 650.00.
    for (const Case &c : {Case{550, "550.00", "550.00", "650.00", "650.00"},
                          Case{600, "600.00", "300.00", "400.00", "400.00"}}) {
        // Each pass needs the table to itself, since the view loads the patient's orders and the
        // last check reads cost without naming an order.
        ASSERT_TRUE(db.Exec("DELETE FROM task"));
        AddOrder("o1", "pat1", "p1", 2, 0, c.stored);
        OpenView();
        EXPECT_EQ(Edit(2192)->text(), QString::fromUtf8(c.shown)) << c.stored;
        view->ToothPicker()->ConvertPos(1, 3);
        EXPECT_EQ(Edit(2192)->text(), QString::fromUtf8(c.afterTooth)) << c.stored;
        AddRestoration({"p2", {1}, nullptr, ""});
        EXPECT_EQ(Edit(2192)->text(), QString::fromUtf8(c.afterRestoration)) << c.stored;
        view->SaveOrder();
        EXPECT_EQ(db.Value("select cost from task"), QString::fromUtf8(c.saved)) << c.stored;
        view.reset();
    }
}

// Closing the view's tab with a filled order asks first; yes saves it.
TEST_F(OrderViewTest, ClosingWithAFilledOrderAsksToSave)
{
    for (const QMessageBox::StandardButton reply : {QMessageBox::No, QMessageBox::Yes}) {
        OpenView();
        EnterNewOrder();
        // Emptied here so that the comparison below sees nothing but the question asked by
        // close().
        boxes.clear();
        answer = reply;
        // The reply must be set before this call, because the question is asked and answered
        // inside close(). A true result means the order's save or its rejection did not stop the
        // closing.
        EXPECT_TRUE(view->close());
        EXPECT_EQ(boxes, QStringList{QStringLiteral("加工单内容已被修改，需要保存吗？")});
        EXPECT_EQ(db.Value("select count(*) from task"), reply == QMessageBox::Yes ? QStringLiteral("1") : QStringLiteral("0"));
        view.reset();
    }
}

// The number comes from the row's auto-increment value, which is known only once the row is
// inserted. Until then the field shows a placeholder text; after the save it shows the value
// padded to six digits.
TEST_F(OrderViewTest, AutomaticNumbersAreShownAsSuchAndGivenAtTheFirstSave)
{
    TaskSettings().bAutoNumber = true;
    // Moves the counter so that the next row gets 42 and the expected text is 000042 regardless of
    // where the counter stood.
    ASSERT_TRUE(db.Exec("ALTER TABLE task AUTO_INCREMENT=42"));
    OpenView();
    EnterNewOrder();
    EXPECT_EQ(Edit(2196)->text(), QStringLiteral("自动编号"));
    view->SaveOrder();
    EXPECT_EQ(db.Value("select jgsid from task"), QStringLiteral("000042"));
    EXPECT_EQ(Edit(2196)->text(), QStringLiteral("000042"));
    ASSERT_FALSE(logs.isEmpty());
    // The log has to name the number given by this save and not the placeholder that stood in the
    // field when the save began.
    EXPECT_TRUE(logs.last().contains(QStringLiteral("加工单：000042, 患者：欧`阳娜"))) << logs.last().toStdString();
}

// Numbered by the daily rule: this desk was offered the day's first number
// when another desk stored an order under it; the save numbers again. A
// number typed by hand that another order holds is refused and told.
TEST_F(OrderViewTest, AnOfferedNumberTakenMeanwhileIsMadeAgainAndATypedOneIsRefused)
{
    TaskSettings().nCustomNumber = 1;
    ASSERT_TRUE(db.Exec("CREATE TABLE operlog (id int NOT NULL auto_increment PRIMARY KEY, date varchar(20) NOT NULL default '',"
                        "token int NOT NULL default 0)"));
    // The handler turns every log record sent over the bus into an operlog row with its time and
    // token. The order saved below therefore leaves its trace in the same table as the other
    // desk's addition, which is written there by hand.
    bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
        const LOG_RECORD *log = BusArgA<PM_LOG_WRITE>(a);
        db.Exec(QStringLiteral("INSERT INTO operlog(date,token) VALUES('%1',%2)")
                    .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                    .arg(log->token));
    });
    // The date is taken once for the whole test, so a run that crosses midnight would compare
    // numbers of two different days.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    OpenView();
    EnterNewOrder();
    EXPECT_EQ(Edit(2196)->text(), today + QStringLiteral("01"));
    // The other desk.
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO task(id,jgsid,patient) VALUES('other','%1','pat9')").arg(today + QStringLiteral("01"))));
    // The other desk's order is given both traces of a real addition: its row in task and its log
    // entry of the same day. Leaving one out would describe a state that a finished save does not
    // produce.
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO operlog(date,token) VALUES('%1',%2)")
                            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                            .arg(NET_LABORDER_ADDED)));
    // At this point the field still shows 01, which the other order now holds. The save has to
    // notice the clash, take 02 and go through without a message.
    view->SaveOrder();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Edit(2196)->text(), today + QStringLiteral("02"));

    EnterNewOrder();
    EXPECT_EQ(Edit(2196)->text(), today + QStringLiteral("03"));
    // Replaces the offered 03 by a number already in use, which makes it a typed number although
    // it has the shape of an automatic one.
    Edit(2196)->setText(today + QStringLiteral("01"));
    view->SaveOrder();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("该加工单号已存在，请重新输入！")});
    EXPECT_EQ(db.Value(QStringLiteral("select group_concat(jgsid order by jgsid) from task")), today + "01," + today + "02");
    EXPECT_TRUE(Modified()) << "the edit stays to be numbered anew";
}

// The checks run in a fixed order: lab, doctor, order type, product. A save reports the first gap
// and stops, so four saves with one choice made after each give four different messages.
TEST_F(OrderViewTest, EachMissingChoiceIsAskedForInTurnAndNothingIsStored)
{
    OpenView();
    view->NewOrder();
    // Index -1 means no entry at all. This differs from the entry with an empty id, which stands
    // for a lab not yet decided and is accepted by a save.
    Box(2042)->setCurrentIndex(-1);
    // The product comes after the type because the products offered depend on the type chosen.
    const std::function<void()> choices[] = {
        [this] { Choose(2042, QStringLiteral("lab1")); },
        [this] { Choose(1105, QStringLiteral("d1")); },
        [this] { Choose(1066, QStringLiteral("t1")); },
        [this] { Choose(1065, QStringLiteral("p1")); },
    };
    // Saving before choosing lets every save meet exactly one new gap. The last choice is not
    // followed by a save, which is why the table is still empty although the form is complete by
    // then.
    for (const auto &choose : choices) {
        view->SaveOrder();
        choose();
    }
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("请选择加工厂！"), QStringLiteral("请选择医生！"),
                                  QStringLiteral("请选择订单类型！"), QStringLiteral("请选择修复体！")}));
    EXPECT_EQ(db.Value("select count(*) from task"), QStringLiteral("0"));
    // Another lab keeps the public type and its product.
    Choose(2042, QString());
    EXPECT_EQ(Box(1065)->currentData().toString(), QStringLiteral("p1"));
}

// A new install has no order type: the order says where they are added, and
// an open order offers what 加工产品管理 adds, at another desk or at this one.
TEST_F(OrderViewTest, AnEmptyCatalogueSaysWhereToAddAndAnOpenOrderTakesWhatIsAdded)
{
    const QString where = QStringLiteral("请在“加工产品管理”中添加");
    ASSERT_TRUE(db.Exec("delete from task_term"));
    // The catalogue is kept in memory, so a change made directly in the table has no effect on the
    // view until it is read again.
    LabCatalogue::Reload();
    OpenView();
    view->NewOrder();
    // The doctor is chosen first because that check comes before the one for the type; otherwise
    // the save would ask for the doctor and not explain the empty list.
    Choose(1105, QStringLiteral("d1"));
    EXPECT_EQ(Box(1066)->placeholderText(), where);
    view->SaveOrder();

    // Another desk adds the type: its announcement reaches this desk after its catalogue was read again.
    ASSERT_TRUE(db.Exec("insert into task_term(id,code,class,name,parent,domain,bShow,price) "
                        "values('t1',1,0,'烤瓷冠','','',1,0)"));
    LabCatalogue::Reload();
    const NET_RECORD typeAdded{NET_LABCATALOGUE_CHANGED, "t1", 2};
    // Sent over the bus, as a record from the network would be, so the way from the bus to the
    // open order's list is covered too. The length 2 is that of the id t1.
    BusSend<PM_NET_RECEIVED>(&CTestBus::BusSend, &typeAdded, 0);
    ASSERT_EQ(Box(1066)->count(), 1);
    Choose(1066, QStringLiteral("t1"));
    EXPECT_EQ(Box(1065)->placeholderText(), where);
    view->SaveOrder();

    // This desk adds the product; the type chosen stays.
    CSaveWait wait(view.get(), &CTestBus::BusSend);
    // The arguments make an entry of class 1, a product, that belongs to no particular lab and has
    // t1 as its parent. No reload or announcement is made by hand here: adding through the store
    // has to refresh the open order by itself.
    ASSERT_TRUE(CatalogueStore::AddEntry(wait, &CTestBus::BusSend, 1, QStringLiteral("全瓷冠"), QString(), QStringLiteral("t1")));
    EXPECT_EQ(Box(1066)->currentData().toString(), QStringLiteral("t1"));
    // Refilling must leave the type selected, since the products offered are those of the type.
    // Losing it would empty this list again.
    ASSERT_EQ(Box(1065)->count(), 1);
    Box(1065)->setCurrentIndex(0);
    view->SaveOrder();
    // Two texts for three saves: the third one was accepted without a message.
    EXPECT_EQ(boxes, (QStringList{
                         QStringLiteral("还没有订单类型：请在“加工产品管理”中添加订单类型及其修复体，本加工单已打开时列表随即更新。"),
                         QStringLiteral("该订单类型还没有修复体：请在“加工产品管理”中为它添加修复体，本加工单已打开时列表随即更新。")}));
    EXPECT_EQ(db.Value("select count(*) from task"), QStringLiteral("1"));
}

// As a user fills the form: 加工厂 left at 待定, the type picked with the
// keyboard, then the lab, then the lab's own type whose product is named
// unlike it. The products always follow the type shown.
TEST_F(OrderViewTest, ProductsFollowTheTypeShownWhicheverWayItWasChosen)
{
    // The lab's own type t3 bears the same name as the public t1, while its product p3 has a
    // different name and costs 450. Matching types by name instead of id would offer the wrong
    // products.
    ASSERT_TRUE(db.Exec("INSERT INTO task_term(id,code,class,name,parent,domain,bShow,price) VALUES"
                        "('t3',5,0,'烤瓷冠','','lab1',1,0),('p3',6,1,'钴铬烤瓷冠','t3','lab1',1,450)"));
    OpenView();
    view->NewOrder();
    // With nothing selected, Down goes to the first entry, t1, and its two products have to appear
    // although no list was opened and no entry clicked.
    QTest::keyClick(Box(1066), Qt::Key_Down);
    EXPECT_EQ(Box(1066)->currentData().toString(), QStringLiteral("t1"));
    EXPECT_EQ(Box(1065)->count(), 2);
    Choose(2042, QStringLiteral("lab1"));
    EXPECT_EQ(Box(1066)->currentData().toString(), QStringLiteral("t1")) << "still offered by the lab";
    EXPECT_EQ(Box(1065)->count(), 2);
    // Home jumps to the first entry, where the lab's own type stands marked with an asterisk. The
    // text differs from the public type's only by that mark, so the product list is what proves
    // that t3 is in effect.
    QTest::keyClick(Box(1066), Qt::Key_Home);
    EXPECT_EQ(Box(1066)->currentText(), QStringLiteral("*烤瓷冠"));
    ASSERT_EQ(Box(1065)->count(), 1);
    EXPECT_EQ(Box(1065)->itemText(0), QStringLiteral("钴铬烤瓷冠"));
    QTest::keyClick(Box(1065), Qt::Key_Down);
    view->ToothPicker()->ConvertPos(1, 1);
    Choose(1105, QStringLiteral("d1"));
    view->SaveOrder();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    // One tooth of p3 makes 450.00, and category holds t3, the lab's type, and not the public type
    // of the same name that was chosen earlier.
    EXPECT_EQ(db.Value("select concat_ws(' ',plant,category,type,cost) from task"), QStringLiteral("lab1 t3 p3 450.00"));
}

// clearState 2 marks a settled order. A refused save leaves the row as it was and the edit in the
// form, so the user can still correct it.
TEST_F(OrderViewTest, ASettledOrderKeepsProductAndQuantityAsStored)
{
    struct Case {
        const char *what;
        int storedState;       // clearState in the row when loaded
        int settledElsewhere;  // clearState written by a second desk after loading, -1 none
        std::function<void()> edit;
        const char *message;   // empty: saved
    };
    // The third case shows that the whole-count check answers 2.005 before the settlement check
    // does. The fourth loads the order with state 0 and settles it afterwards, so a save that
    // relied on the loaded state would let the new product through.
    const Case cases[] = {
        {"other product", 2, -1, [this] { Choose(1065, QStringLiteral("p2")); },
         "该加工单已结算完毕，不能修改修复体！"},
        {"quantity +1", 2, -1, [this] { Edit(2194)->setText(QStringLiteral("3")); },
         "该加工单已结算完毕，不能修改颗数！"},
        {"quantity 2.005, no whole count", 2, -1, [this] { Edit(2194)->setText(QStringLiteral("2.005")); },
         "请输入正确的金额！"},
        {"settled after loading", 0, 2, [this] { Choose(1065, QStringLiteral("p2")); },
         "该加工单已结算完毕，不能修改修复体！"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(db.Exec("DELETE FROM task"));
        AddOrder("o1", "pat1", "p1", 2, c.storedState, 600);
        boxes.clear();
        OpenView();
        ASSERT_EQ(view->CurrentOrder().GetId(), QStringLiteral("o1")) << c.what;
        if (c.settledElsewhere >= 0) {
            ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE task SET clearState=%1 WHERE id='o1'").arg(c.settledElsewhere)));
        }
        c.edit();
        view->SaveOrder();
        // Only the first message is compared; value(0) gives an empty text when there was none, so
        // a missing refusal fails the check instead of reading past the end of the list.
        EXPECT_EQ(boxes.value(0), QString::fromUtf8(c.message)) << c.what;
        // A refusal must leave the order marked as modified. Clearing the mark would let the edit
        // be lost on the next switch without a question.
        EXPECT_EQ(Modified(), *c.message != 0) << c.what;
        EXPECT_EQ(db.Value("select concat_ws(' ',type,cost) from task"), QStringLiteral("p1 600.00")) << c.what;
        view.reset();
    }
}

// State 1 already fixes the fee, one step before settlement. 555 is not the 600.00 that two units
// of p1 would make, so any new pricing, at loading or at the tick of a tooth, would show.
TEST_F(OrderViewTest, AReconciledOrderShowsItsStoredFeeReadOnly)
{
    AddOrder("o1", "pat1", "p1", 2, 1, 555);
    OpenView();
    EXPECT_EQ(Edit(2192)->text(), QStringLiteral("555.00"));
    EXPECT_TRUE(Edit(2192)->isReadOnly());
    view->ToothPicker()->ConvertPos(1, 3);
    EXPECT_EQ(Edit(2192)->text(), QStringLiteral("555.00"));
}

// Two kinds of notice arrive here. An added order joins the tabs without disturbing the one being
// edited; a changed order touches the edit, so the user decides.
TEST_F(OrderViewTest, OrdersAnnouncedByOtherDesksJoinOrAskBeforeReplacingEdits)
{
    AddOrder("o1", "pat1", "p1", 2, 0);
    OpenView();
    // The patient id in the notice decides whether the order belongs in this view. The packed
    // bytes must outlive the record, which only points to them; here both last until OnNetRecord
    // returns.
    const auto added = [this](const char *id, const char *patientId) {
        const QByteArray payload = OrderNotice::Pack({QLatin1String(id), QLatin1String(patientId), QStringLiteral("d1")},
                                                     QStringLiteral("t2"));
        const NET_RECORD record{NET_LABORDER_ADDED, payload.constData(), uint32_t(payload.size())};
        view->OnNetRecord(&record, 0);
    };
    // No row for o2 exists in the table, so its tab and the title 全瓷 come from the notice alone,
    // by way of the type t2 it carries.
    added("o2", "pat1");
    added("o3", "other");
    EXPECT_EQ(view->OrderIds(), (QStringList{QStringLiteral("o1"), QStringLiteral("o2")}));
    EXPECT_EQ(OrderTabs()->tabText(1), QStringLiteral("全瓷"));
    EXPECT_EQ(view->CurrentOrder().GetId(), QStringLiteral("o1"));

    // An edit in the note is what makes the view ask. The two texts, mine and theirs, show
    // afterwards which side was kept.
    static_cast<QPlainTextEdit *>(view->Control(2193))->setPlainText(QStringLiteral("mine"));
    ASSERT_TRUE(Modified());
    ASSERT_TRUE(db.Exec("UPDATE task SET note='theirs' WHERE id='o1'"));
    answer = QMessageBox::No;
    const QByteArray changed = OrderNotice::Pack({QStringLiteral("o1"), QStringLiteral("p1"), QStringLiteral("20260301"), QString()});
    const NET_RECORD record{NET_LABORDER_CHANGED, changed.constData(), uint32_t(changed.size())};
    // The same record is delivered twice with different replies. It carries no note, so the text
    // theirs shown after the yes has to come from reading the row again.
    view->OnNetRecord(&record, 0);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("当前加工单内容已被别人修改了，需要刷新吗？如果选择是，将不保留您对当前加工单所做的修改！")});
    EXPECT_EQ(static_cast<QPlainTextEdit *>(view->Control(2193))->toPlainText(), QStringLiteral("mine"));
    answer = QMessageBox::Yes;
    view->OnNetRecord(&record, 0);
    EXPECT_EQ(static_cast<QPlainTextEdit *>(view->Control(2193))->toPlainText(), QStringLiteral("theirs"));
}

// After a deletion the view loads an order that is left: removing the last of three tabs leads to
// index 1. When none is left, the editor is emptied and locked as it was before the first order.
TEST_F(OrderViewTest, DeletingLoadsTheNeighbourOrEmptiesTheEditor)
{
    for (const char *id : {"o1", "o2", "o3"})
        AddOrder(id, "pat1", "p1", 1, 0);
    // Gives o3 a step, so that the count of 0 further down shows that an order's steps are deleted
    // together with it.
    ASSERT_TRUE(db.Exec("INSERT INTO task_work(id,task) VALUES('w3','o3')"));
    OpenView();
    answer = QMessageBox::Yes;
    OrderTabs()->setCurrentIndex(2);
    ASSERT_EQ(view->CurrentOrder().GetId(), QStringLiteral("o3"));
    view->DeleteOrder();
    EXPECT_EQ(view->OrderIds(), (QStringList{QStringLiteral("o1"), QStringLiteral("o2")}));
    EXPECT_EQ(view->CurrentOrder().GetId(), QStringLiteral("o2"));
    EXPECT_EQ(OrderTabs()->currentIndex(), 1);
    EXPECT_EQ(db.Value("select count(*) from task_work"), QStringLiteral("0"));
    // Removed behind the view's back and followed by a reload, so that o2 is the only order left
    // and its deletion reaches the empty state.
    ASSERT_TRUE(db.Exec("DELETE FROM task WHERE id='o1'"));
    Reload();
    view->DeleteOrder();
    EXPECT_TRUE(view->OrderIds().isEmpty());
    EXPECT_TRUE(view->CurrentOrder().GetId().isEmpty());
    EXPECT_FALSE(view->Control(1065)->isEnabled());
}

// Two independent gates: the right 944 and the check of the staff scope. The right is given back
// before the scope is closed, so each refusal can have only one cause.
TEST_F(OrderViewTest, ADeleteNeedsTheRightAndTheStaffScope)
{
    AddOrder("o1", "pat1", "p1", 1, 0);
    OpenView();
    answer = QMessageBox::Yes;
    fakes.heldRights.remove(944);
    view->DeleteOrder();
    // Exactly one box means that the missing right is told before any question whether to delete.
    EXPECT_EQ(boxes.size(), 1) << "the refusal of the right";
    fakes.heldRights.insert(944);
    staffAllows = 0;
    view->DeleteOrder();
    EXPECT_EQ(boxes.last(), QStringLiteral("对不起，未通过权限范围检查，您无权删除此加工单!"));
    EXPECT_EQ(db.Value("select count(*) from task"), QStringLiteral("1"));
}

TEST_F(OrderViewTest, RestorationsAddToTheFeeShownAndAreStoredWithoutLineBreaks)
{
    struct Case {
        bool feeRight;
        Restoration restoration;
        const char *shadeTypedInGrid;   // over the dialog's, when set
        const char *fee;
        const char *stored;
    };
    // The stored text separates the five fields of a restoration by \r and ends it with \r\n:
    // product, teeth, quantity, shade and a last text. Two teeth of p2 add 200.00 to the 600.00.
    // The shade typed as A2 and B1 on two lines is stored as A2B1, because a line break inside a
    // field would split the record.
    const Case cases[] = {
        {true, {"p2", {1, 2}, nullptr, "A2"}, nullptr, "800.00", "p2\r*21*22\r2\rA2\r\r\n"},
        {false, {"p2", {1, 2}, nullptr, "A2"}, nullptr, "", "p2\r*21*22\r2\rA2\r\r\n"},
        {true, {"p2", {}, "0.0005", "A2"}, "A2\nB1", "600.00", "p2\r\r0.0005\rA2B1\r\r\n"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(db.Exec("DELETE FROM task"));
        AddOrder("o1", "pat1", "p1", 2, 0, 600);
        // Put back at the start of each pass, because the pass before may have removed it; the
        // cases therefore do not depend on their order.
        fakes.heldRights.insert(947);
        if (!c.feeRight)
            fakes.heldRights.remove(947);
        OpenView();
        AddRestoration(c.restoration);
        // Row 0 holds the headings, so one restoration makes two rows.
        EXPECT_EQ(view->Restorations()->GetRowCount(), 2) << c.fee;
        if (c.shadeTypedInGrid)
            view->Restorations()->SetItemText(1, 3, QString::fromUtf8(c.shadeTypedInGrid));
        EXPECT_EQ(Edit(2192)->text(), QString::fromUtf8(c.fee));
        EXPECT_TRUE(Modified());
        view->SaveOrder();
        EXPECT_EQ(db.Value("select otherItems from task"), QString::fromUtf8(c.stored)) << c.fee;
        view.reset();
    }
}

// A restoration's quantity and a step's take the shared parser's rules at
// the key: a part of a unit for restorations, whole counts for steps.
TEST_F(OrderViewTest, QuantityColumnsTakeTheirRules)
{
    AddOrder("o1", "pat1", "p1", 2, 0, 600);
    ASSERT_TRUE(db.Exec("INSERT INTO task_work(id,task,Stage,Worker,Time_begin,quantity) VALUES('w1','o1','取模','u1','2026-03-02 10:00:00',1)"));
    OpenView();
    const auto restorations = view->Restorations()->ColumnAmountRule(RestorationGrid::kQuantity);
    ASSERT_TRUE(restorations);
    // Four decimals are what a quantity such as 0.0005 needs to be entered and stored without
    // rounding.
    EXPECT_EQ(restorations->decimals, 4);
    EXPECT_FALSE(restorations->negative);
    const auto steps = view->StepGrid()->ColumnAmountRule(3);
    ASSERT_TRUE(steps);
    EXPECT_EQ(steps->decimals, 0);
    EXPECT_FALSE(steps->negative);
}

// Typed key by key into the view's grids: what the shared parser refuses
// cannot be typed into a restoration's or a step's quantity, so the fee and
// the step follow only the number left in the cell; a step's texts stop at
// their columns' lengths, and a drop-down cell keeps what its first edit typed.
TEST_F(OrderViewTest, KeysTypedIntoTheGridsAreRefusedOrStoredAsShown)
{
    AddOrder("o1", "pat1", "p1", 2, 0, 600);
    ASSERT_TRUE(db.Exec("INSERT INTO task_work(id,task,Stage,Worker,Time_begin,quantity) VALUES('w1','o1','取模','u1','2026-03-02 10:00:00',1)"));
    fakes.heldRights.insert(947);
    OpenView();
    AddRestoration({"p2", {1}, nullptr, "A2"});
    // The keys that are refused drop out and the rest stays. For 12.5 the restoration keeps the
    // point and adds 1250.00 to 600.00, giving 1850.00; the step refuses the point and becomes
    // 125. For abc nothing is left, so the fee returns to 600.00 and the step is stored as 0.
    const struct {
        const char *typed;
        const char *quantity;
        const char *fee;
        const char *step;
    } numbers[] = {{"12.5", "12.5", "1850.00", "125"},   {"-3", "3", "900.00", "3"}, {"1,234", "1234", "124000.00", "1234"},
                   {"50元", "50", "5600.00", "50"},      {"abc", "", "600.00", "0"}, {"", "", "600.00", "0"},
                   {"-0", "0", "600.00", "0"}};
    for (const auto &c : numbers) {
        SCOPED_TRACE(c.typed);
        boxes.clear();
        EXPECT_EQ(TypeIntoGridCell(view->Restorations(), 1, RestorationGrid::kQuantity, QString::fromUtf8(c.typed)),
                  QString::fromUtf8(c.quantity));
        EXPECT_EQ(Edit(2192)->text(), QString::fromUtf8(c.fee));
        TypeIntoGridCell(view->StepGrid(), 1, 3, QString::fromUtf8(c.typed));
        EXPECT_EQ(db.Value("select quantity from task_work"), QString::fromUtf8(c.step));
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    }

    // 101 characters, one more than the note takes. The last one differs from the others, so it
    // can be seen that the end is cut and not the beginning.
    const QString longNote = QString(100, QChar(u'备')) + QStringLiteral("注");
    // The shade takes 10 characters, counted as characters and not bytes: A3 偏黄一点 加透 is ten with
    // its two blanks. Comparing the cell and the column with the same text rules out a cell that
    // shows more than was stored.
    const struct {
        int col;
        QString typed;
        const char *column;
        QString stored;
    } texts[] = {
        {4, QStringLiteral("A3"), "color", QStringLiteral("A3")},
        {4, QStringLiteral("A3 偏黄一点 加透明度"), "color", QStringLiteral("A3 偏黄一点 加透")},
        {1, QStringLiteral("试戴"), "stage", QStringLiteral("试戴")},
        {6, longNote, "note", longNote.left(100)},
    };
    for (const auto &c : texts) {
        SCOPED_TRACE(c.typed.toStdString());
        boxes.clear();
        EXPECT_EQ(TypeIntoGridCell(view->StepGrid(), 1, c.col, c.typed), c.stored);
        EXPECT_EQ(db.Value(QStringLiteral("select %1 from task_work").arg(QLatin1String(c.column))), c.stored);
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    }
}

TEST_F(OrderViewTest, AStoredRestorationThatDoesNotParseIsLeftOutAndDroppedAtTheNextSave)
{
    AddOrder("o1", "pat1", "p1", 2, 0);
    // Three records: a complete one, one with a single field, and one whose fields are empty. Only
    // the first has the shape of a restoration.
    ASSERT_TRUE(db.Exec("UPDATE task SET otherItems='p2\r*21\r1\rA1\r1年\r\nbroken\r\n\r\r\n' WHERE id='o1'"));
    OpenView();
    ASSERT_EQ(view->Restorations()->GetRowCount(), 2);
    EXPECT_EQ(view->Restorations()->GetItemText(1, 2), QStringLiteral("贴面"));
    // Two units of p1 at 300.00 and one p2 at 100.00; the records left out add nothing to the fee.
    EXPECT_EQ(Edit(2192)->text(), QStringLiteral("700.00"));
    // Any edit would do: it gives the save something to store, and the save writes the
    // restorations anew from the grid, which is how the two bad records disappear.
    Edit(2198)->setText(QStringLiteral("2年"));
    view->SaveOrder();
    EXPECT_EQ(db.Value("select otherItems from task"), QStringLiteral("p2\r*21\r1\rA1\r1年\r\n"));
}

// Settlement freezes the fee but not the list of restorations. One tooth of p2 would add 100.00 to
// an open order; here 600.00 stays both in the field and in the row.
TEST_F(OrderViewTest, ASettledOrderTakesRestorationsButKeepsItsFee)
{
    AddOrder("o1", "pat1", "p1", 2, 2, 600);
    OpenView();
    AddRestoration({"p2", {1}, nullptr, ""});
    EXPECT_EQ(Edit(2192)->text(), QStringLiteral("600.00"));
    view->SaveOrder();
    EXPECT_EQ(db.Value("select concat_ws(' ',cost,otherItems) from task"), QStringLiteral("600.00 p2\r*21\r1\r\r\r\n"));
    // Removing works on the focused row. After the first removal only the headings are left, so
    // the second finds no row to act on and asks for one instead.
    view->Restorations()->SetFocusCell(1, 0);
    view->RemoveRestoration();
    EXPECT_EQ(view->Restorations()->GetRowCount(), 1);
    view->RemoveRestoration();
    EXPECT_EQ(boxes.value(0), QStringLiteral("请选中要删除的其他修复体！"));
}

// Each new step takes the phrase that follows the last row's stage. Past the last phrase, or after
// a stage that is not among the phrases, there is no successor and the step starts with an empty
// stage.
TEST_F(OrderViewTest, StepsFollowThePhrasesAndTheOrderTakesTheNewestStage)
{
    AddOrder("o1", "pat1", "p1", 2, 0);
    fakes.heldRights << 991 << 969 << 998;
    OpenView();
    for (int i = 0; i < 4; ++i)
        view->AddStep();
    QStringList stages;
    for (int row = 1; row < view->StepGrid()->GetRowCount(); ++row)
        stages << view->StepGrid()->GetItemText(row, 1);
    EXPECT_EQ(stages, (QStringList{QStringLiteral("取模"), QStringLiteral("试戴"), QStringLiteral("完成"), QString()}));
    // The order carries the stage of its newest step even when that is empty: after the fourth
    // step Stage is blank, while worker and time are set. All four additions are announced, the
    // blank one included.
    EXPECT_EQ(db.Value("select concat_ws('|',Stage,Worker,Time_begin<>'') from task"), QStringLiteral("|u1|1"));
    EXPECT_EQ(StageEvents().value(0), QStringLiteral("o1|取模"));
    EXPECT_EQ(StageEvents().size(), 4);

    // A stage typed by hand into the last row is announced and has no successor.
    fakes.sent.clear();
    EndStepEdit(4, 1, QStringLiteral("手工"));
    // Row 1 is not the newest step, so its new stage is stored in its own row but neither becomes
    // the order's stage nor is announced.
    EndStepEdit(1, 1, QStringLiteral("取模2"));
    EXPECT_EQ(StageEvents(), QStringList{QStringLiteral("o1|手工")});
    view->AddStep();
    EXPECT_EQ(view->StepGrid()->GetItemText(5, 1), QString());
    EXPECT_EQ(db.Value("select count(*) from task_work where stage='取模2'"), QStringLiteral("1"));
}

// Another client holds the step table: the view stays alive while the new
// step waits, tells the server busy and stores nothing; the patient's name
// was asked on the interface thread before. The next click stores the step.
TEST_F(OrderViewTest, AStepMeetingALockedTableIsToldBusyAndTheNextOneStores)
{
    AddOrder("o1", "pat1", "p1", 2, 0);
    // With no name in the order's row the view has to ask for it over the bus. That makes the
    // thread of the question observable, and the answer ends up in the step's row.
    ASSERT_TRUE(db.Exec("UPDATE task SET patName='' WHERE id='o1'"));
    QList<bool> askedOnInterfaceThread;
    bus.AddHandler(PM_PATIENT_GET_NAME, [&](intptr_t, intptr_t b) {
        askedOnInterfaceThread << (QThread::currentThread() == qApp->thread());
        *BusArgB<PM_PATIENT_GET_NAME>(b) = QStringLiteral("欧阳娜");
    });
    fakes.heldRights << 991;
    OpenView();
    fakes.sent.clear();
    // The lock belongs to a connection other than the one the view writes with; on the same
    // connection the write would not have to wait.
    ASSERT_TRUE(db.Exec("LOCK TABLES task_work WRITE"));
    {
        CLockWaitEnder ender(db);
        // Returns only after the wait was ended from outside. The ticks counted meanwhile prove
        // that events went on being handled, and Ended() proves that the write really met the
        // lock.
        view->AddStep();
        EXPECT_GE(ender.Ended(), 1);
        EXPECT_GE(ender.Ticks(), 8) << "the interface thread ran during the write";
    }
    ASSERT_TRUE(db.Exec("UNLOCK TABLES"));
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8(SystemText::kDatabaseBusy)});
    EXPECT_EQ(db.Value("select count(*) from task_work"), QStringLiteral("0"));
    // Only the row of headings: a step that could not be stored must not stay visible as if it had
    // been, and no other desk may hear of it.
    EXPECT_EQ(view->StepGrid()->GetRowCount(), 1);
    EXPECT_TRUE(fakes.sent.isEmpty());

    boxes.clear();
    view->AddStep();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    // The same stage, 取模, is offered again, since the failed attempt left no step behind that
    // would move the phrase on.
    EXPECT_EQ(db.Value("select concat_ws('|',stage,patName) from task_work"), QStringLiteral("取模|欧阳娜"));
    EXPECT_EQ(view->StepGrid()->GetRowCount(), 2);
    EXPECT_EQ(StageEvents(), QStringList{QStringLiteral("o1|取模")});
    EXPECT_FALSE(askedOnInterfaceThread.isEmpty());
    EXPECT_FALSE(askedOnInterfaceThread.contains(false)) << "the name is asked before the write";
}

namespace {

// What the step grid shows and what task_work holds, row by row: id, stage, shade.
QStringList ShownSteps(CGridCtrl *steps)
{
    QStringList rows;
    for (int row = steps->GetFixedRowCount(); row < steps->GetRowCount(); ++row)
        rows << QStringList{steps->GetCellName(row, 0), steps->GetItemText(row, 1), steps->GetItemText(row, 4)}.join(u'|');
    return rows;
}

// Ordered by Time_begin, the order in which the grid lists the steps, so both lists can be
// compared line by line in the form id|stage|shade.
QStringList StoredSteps(CTestDatabase &db)
{
    QStringList rows;
    for (const QStringList &row : db.Rows("select id,Stage,color from task_work order by Time_begin"))
        rows << row.join(u'|');
    return rows;
}

} // namespace

// The drop-down cells 比色 and 流程 typed over and confirmed with Return, as
// the user does: the view lives on, what is typed replaces the stored value,
// and the grid shows what the rows hold.
TEST_F(OrderViewTest, AStepsDropDownTypedAndConfirmedWithReturnStoresWhatIsTyped)
{
    AddOrder("o1", "pat1", "p1", 2, 0);
    ASSERT_TRUE(db.Exec("INSERT INTO task_work(id,task,Stage,Worker,Time_begin,color) VALUES"
                        "('w1','o1','取模','u1','2026-03-02 10:00:00','182'),('w2','o1','试戴','u1','2026-03-03 10:00:00','A1')"));
    OpenView();
    CGridCtrl *steps = view->StepGrid();
    ASSERT_EQ(steps->GetRowCount(), 3);
    // The cases build on each other: the shade 9 from the second is still expected in the third
    // and fourth, which change only the stage. The view is not reloaded in between, so a cell left
    // in a wrong state would upset the case after it.
    const struct {
        int row;
        int col;
        const char *typed;
        const char *stored;
    } cases[] = {
        {1, 4, "183", "w1|取模|183"}, {1, 4, "9", "w1|取模|9"},     {1, 1, "手工", "w1|手工|9"},
        {1, 1, "试戴", "w1|试戴|9"},   {2, 1, "完成", "w2|完成|A1"}, {2, 4, "A2 偏黄", "w2|完成|A2 偏黄"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.clear();
        EXPECT_EQ(KeyIntoGridCell(steps, c.row, c.col, QString::fromUtf8(c.typed)), QString::fromUtf8(c.typed));
        // Row 1 of the grid is entry 0 of the stored list, hence the minus one.
        EXPECT_EQ(StoredSteps(db).value(c.row - 1), QString::fromUtf8(c.stored));
        EXPECT_EQ(ShownSteps(steps), StoredSteps(db));
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    }
    // Three stages were typed, but only 完成 went into the last row. The changes to row 1 are stored
    // without being announced.
    EXPECT_EQ(StageEvents(), QStringList{QStringLiteral("o1|完成")}) << "the last step's stage is the order's";
}

// The same while another client holds the step's row: the write waits, is
// told busy and the cell shows the stored value again. Or the other desk
// deletes the step and its record arrives as the network delivers it
// while the write waits: the row leaves, the other step keeps its values.
TEST_F(OrderViewTest, AStepCellTypedWhileItsRowIsHeldOrDeletedElsewhereKeepsGridAndRows)
{
    AddOrder("o1", "pat1", "p1", 2, 0);
    OpenView();
    const struct {
        const char *otherDesk;
        int col;
        const char *typed;
        const char *box;
        QStringList rows;
    } cases[] = {
        {"holds", 4, "183", SystemText::kDatabaseBusy, {"w1|取模|182", "w2|试戴|A1"}},
        {"holds", 1, "手工", SystemText::kDatabaseBusy, {"w1|取模|182", "w2|试戴|A1"}},
        {"deletes", 4, "183", SystemText::kChangedElsewhere, {"w2|试戴|A1"}},
        {"deletes", 1, "手工", SystemText::kChangedElsewhere, {"w2|试戴|A1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.otherDesk) + " " + c.typed);
        ASSERT_TRUE(db.Exec("DELETE FROM task_work"));
        ASSERT_TRUE(db.Exec("INSERT INTO task_work(id,task,Stage,Worker,Time_begin,color) VALUES"
                            "('w1','o1','取模','u1','2026-03-02 10:00:00','182'),('w2','o1','试戴','u1','2026-03-03 10:00:00','A1')"));
        // The steps were replaced directly in the table, so the view has to read them again to
        // show the rows and ids of this pass.
        Reload();
        CGridCtrl *steps = view->StepGrid();
        ASSERT_EQ(steps->GetRowCount(), 3);
        boxes.clear();
        ASSERT_TRUE(db.Exec("START TRANSACTION"));
        // Locks only the row of w1, and only until the transaction ends by COMMIT in one case or
        // ROLLBACK in the other. Reading the rows for the grid is not affected.
        ASSERT_TRUE(db.Exec("SELECT id FROM task_work WHERE id='w1' FOR UPDATE"));
        const bool deletes = QByteArray(c.otherDesk) == "deletes";
        // The other desk deletes once the write is seen waiting for the row
        // and the view has ticked a while meanwhile.
        QTimer otherDesk;
        const CLockWaitEnder *waiting = nullptr;
        bool deleted = false;
        // Runs while KeyIntoGridCell below is still waiting, since the view handles events during
        // its write. Ticks prove that the view is alive and LockWaiters that the write has reached
        // the row; deleting earlier would test a different order of events.
        QObject::connect(&otherDesk, &QTimer::timeout, [&] {
            if (!waiting || waiting->Ticks() < 4 || db.LockWaiters() == 0)
                return;
            otherDesk.stop();
            deleted = true;
            // As the other desk's deletion ends and announces it.
            EXPECT_TRUE(db.Exec("DELETE FROM task_work WHERE id='w1'"));
            EXPECT_TRUE(db.Exec("COMMIT"));
            // The network hands it to the interface thread as a queued call.
            const QByteArray payload = OrderNotice::Pack({QStringLiteral("w1"), QStringLiteral("取模")}, QStringLiteral("o1"));
            QMetaObject::invokeMethod(
                qApp,
                [payload] {
                    NET_RECORD record{NET_LABORDER_STEP_DELETED, payload.constData(), uint32_t(payload.size())};
                    BusSend<PM_NET_RECEIVED>(&CTestBus::BusSend, &record, 0);
                },
                Qt::QueuedConnection);
        });
        if (deletes)
            otherDesk.start(10);
        {
            // Ends the write's wait when the other desk holds the row; a
            // ceiling when it deletes it.
            CLockWaitEnder ender(db, deletes ? 30000 : 500);
            waiting = &ender;
            KeyIntoGridCell(steps, 1, c.col, QString::fromUtf8(c.typed));
            EXPECT_GE(ender.Ticks(), 4) << "the write waited with the view alive";
            // Cleared before the helper goes out of scope, so that a late timer tick does not
            // reach a destroyed object.
            waiting = nullptr;
        }
        otherDesk.stop();
        EXPECT_EQ(deleted, deletes);
        if (!deleted) {
            // Without this the lock on w1 would last into the next pass. When the other desk
            // deleted the step, its COMMIT has already closed the transaction.
            ASSERT_TRUE(db.Exec("ROLLBACK"));
        }
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();   // what the wait held
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(c.box)});
        EXPECT_EQ(StoredSteps(db), c.rows);
        EXPECT_EQ(ShownSteps(steps), c.rows);
    }
    EXPECT_TRUE(StageEvents().isEmpty());
}

// The notice carries just the ids of step and order, so the row's text 完成 has to be read from the
// table. The desk that made the step updates the order and announces it; a receiver doing the same
// would send the news round again.
TEST_F(OrderViewTest, AStepOfAnotherDeskFillsTheRowWithoutWriting)
{
    AddOrder("o1", "pat1", "p1", 2, 0);
    ASSERT_TRUE(db.Exec("INSERT INTO task_work(id,task,Stage,Worker,Time_begin) VALUES('w1','o1','试戴','u2','2026-03-02 10:00:00')"));
    OpenView();
    ASSERT_EQ(view->StepGrid()->GetRowCount(), 2);
    ASSERT_TRUE(db.Exec("INSERT INTO task_work(id,task,Stage,Worker,Time_begin) VALUES('w2','o1','完成','u2','2026-03-03 10:00:00')"));
    const QByteArray payload = OrderNotice::Pack({QStringLiteral("w2")}, QStringLiteral("o1"));
    const NET_RECORD record{NET_LABORDER_STEP_ADDED, payload.constData(), uint32_t(payload.size())};
    view->OnNetRecord(&record, 0);
    EXPECT_EQ(view->StepGrid()->GetItemText(2, 1), QStringLiteral("完成"));
    // The order's stage is still empty: showing a foreign step changes nothing in this desk's
    // order row.
    EXPECT_EQ(db.Value("select Stage from task"), QString());
    EXPECT_TRUE(StageEvents().isEmpty());
}

TEST_F(OrderViewTest, StepCellsAreCheckedAndWrittenAsValues)
{
    AddOrder("o1", "pat1", "p1", 2, 0);
    ASSERT_TRUE(db.Exec("INSERT INTO task_work(id,task,Stage,Worker,Time_begin,quantity) VALUES('w1','o1','取模','u1','2026-03-02 10:00:00',1)"));
    OpenView();
    struct Case {
        int col;
        const char *typed;
        const char *pos;   // the tooth cell's tokens, for column 2
        const char *stored;
        const char *box;
    };
    // The cases share one row, and each expects what the earlier ones left. Four tooth tokens set
    // the quantity to 4; the refused text leaves it at 4, and 2 then replaces it while the teeth
    // stay. The time is stored without the blanks around it.
    const Case cases[] = {
        {2, "", "*11*12*21*22", "4|*11*12*21*22|2026-03-02 10:00:00", ""},
        {3, "2'; drop table task_work", nullptr, "4|*11*12*21*22|2026-03-02 10:00:00", "请输入正确的金额！"},
        {3, "2", nullptr, "2|*11*12*21*22|2026-03-02 10:00:00", ""},
        {0, "abc", nullptr, "2|*11*12*21*22|2026-03-02 10:00:00", "输入的日期、时间格式不正确，请修改！"},
        {0, " 2026-03-04 08:30:00 ", nullptr, "2|*11*12*21*22|2026-03-04 08:30:00", ""},
    };
    for (const Case &c : cases) {
        boxes.clear();
        if (c.pos)
            view->StepGrid()->SetCellName(1, 2, QString::fromLatin1(c.pos));
        // Ends the edit with a finished text instead of single keys, so texts that the key filter
        // would hold back still reach the check made at the end of an edit.
        EndStepEdit(1, c.col, QString::fromUtf8(c.typed));
        EXPECT_EQ(db.Value("select concat_ws('|',quantity,pos,Time_begin) from task_work"), QString::fromUtf8(c.stored)) << c.col;
        EXPECT_EQ(boxes.value(0), QString::fromUtf8(c.box)) << c.col;
    }
}

TEST_F(OrderViewTest, AnotherWorkersStepIsReadOnlyAndCannotBeDeleted)
{
    AddOrder("o1", "pat1", "p1", 2, 0);
    ASSERT_TRUE(db.Exec("INSERT INTO task_work(id,task,Stage,Worker,Time_begin) VALUES('w1','o1','取模','u2','2026-03-02 10:00:00')"));
    // The right to delete steps is held, so the refusal below can only come from the staff scope.
    fakes.heldRights << 998;
    OpenView();
    staffAllows = 0;
    // Rows get their read-only state while they are read, so the scope has to be closed before
    // this reload.
    Reload();
    ASSERT_EQ(view->StepGrid()->GetRowCount(), 2);
    EXPECT_TRUE(view->StepGrid()->GetItemState(1, 1) & GVIS_READONLY);
    answer = QMessageBox::Yes;
    view->StepGrid()->SetFocusCell(1, 1);
    view->DeleteStep();
    EXPECT_EQ(boxes.last(), QStringLiteral("您无权删除该流程！"));
    // The same row can be deleted now without a reload: the scope is asked again at the deletion
    // and not taken from the read-only state of the cells.
    staffAllows = 1;
    view->DeleteStep();
    EXPECT_EQ(view->StepGrid()->GetRowCount(), 1);
    EXPECT_EQ(db.Value("select count(*) from task_work"), QStringLiteral("0"));
}

// A step or an order another desk deleted a moment before leaves this view
// without being announced or logged a second time.
TEST_F(OrderViewTest, AStepOrOrderDeletedElsewhereIsNotAnnouncedAgain)
{
    AddOrder("o1", "pat1", "p1", 2, 0);
    ASSERT_TRUE(db.Exec("INSERT INTO task_work(id,task,Stage,Worker,Time_begin) VALUES('w1','o1','取模','u2','2026-03-02 10:00:00')"));
    fakes.heldRights << 998 << 944;
    OpenView();
    Reload();
    ASSERT_EQ(view->StepGrid()->GetRowCount(), 2);
    ASSERT_TRUE(db.Exec("DELETE FROM task_work"));
    ASSERT_TRUE(db.Exec("DELETE FROM task"));
    // Drops whatever opening and reloading may have sent, so that the loop at the end judges the
    // two deletions alone.
    fakes.sent.clear();
    answer = QMessageBox::Yes;
    view->StepGrid()->SetFocusCell(1, 1);
    view->DeleteStep();
    EXPECT_EQ(view->StepGrid()->GetRowCount(), 1);
    view->DeleteOrder();
    for (const CTestFakes::SentRecord &sent : fakes.sent) {
        EXPECT_NE(sent.event, NET_LABORDER_STEP_DELETED);
        EXPECT_NE(sent.event, NET_LABORDER_DELETED);
    }
}

// "远程刷新" asks the head office for the current patient's orders: its
// answer reloads them, an answer for another patient is dropped, and a
// time-out is told.
TEST_F(OrderViewTest, RemoteRefreshReloadsOnTheAnswerForThisPatient)
{
    AddOrder("o1", "pat1", "p1", 2, 0);
    // Held by shared pointers and copied into the handler, so that the values stay valid for as
    // long as the bus keeps it.
    auto asked = std::make_shared<QStringList>();
    auto notify = std::make_shared<QPointer<QObject>>();
    bus.AddHandler(PM_SYNC_QUERY, [asked, notify](intptr_t a, intptr_t b) {
        SYNC_QUERY *query = BusArgB<PM_SYNC_QUERY>(b);
        *asked << QStringLiteral("%1 %2").arg(QString::fromUtf8(BusArgA<PM_SYNC_QUERY>(a))).arg(query->kind);
        *notify = query->notify;
    });
    OpenView();
    ASSERT_EQ(OrderTabs()->count(), 1);
    auto *status = qobject_cast<QLabel *>(view->Control(2025));
    ASSERT_NE(status, nullptr);
    view->RemoteRefresh();
    // The question names the patient and the kind of record wanted, here the event used for added
    // orders.
    EXPECT_EQ(*asked, QStringList{QStringLiteral("pat1 %1").arg(NET_LABORDER_ADDED)});
    EXPECT_EQ(status->text(), QStringLiteral("请求处理中..."));
    // The answer is sent to this object, so it must exist for as long as the question is open.
    ASSERT_TRUE(*notify);
    AddOrder("o2", "pat1", "p1", 1, 0);   // brought by the head office
    // This local name hides the fixture's answer, the reply to message boxes, for the rest of the
    // test. The slot is called by name, so a change of its name or parameters shows up only when
    // the test runs.
    const auto answer = [&](const char *patient, int result) {
        QMetaObject::invokeMethod(*notify, "syncQueryDone", Q_ARG(QString, QString::fromLatin1(patient)), Q_ARG(int, result));
    };
    // An answer for pat9 may belong to a patient shown earlier. Taking it would end the wait for
    // pat1 too soon, so the status stays at processing and nothing is read again.
    answer("pat9", 1);
    EXPECT_EQ(status->text(), QStringLiteral("请求处理中..."));
    EXPECT_EQ(OrderTabs()->count(), 1);
    answer("pat1", 1);
    EXPECT_EQ(status->text(), QStringLiteral("请求已完成！"));
    // The answer only starts a read that runs in the background, so the second tab can be counted
    // once that read is done.
    ASSERT_TRUE(WaitForRead(*view));
    EXPECT_EQ(OrderTabs()->count(), 2);
    view->RemoteRefresh();
    // A negative result stands for the time-out and needs only its text; no further read is waited
    // for.
    answer("pat1", -1);
    EXPECT_EQ(status->text(), QStringLiteral("请求超时！"));
}

// Another client holds the orders' table: a patient switch asks about the
// unsaved edit first, then returns at once and the window runs on with the
// list's buttons off; switched A→B→A while held, only A's order and steps
// arrive once the table is free.
TEST_F(OrderViewTest, AHeldTableHoldsNoSwitchAndOnlyTheLastPatientsOrdersArrive)
{
    AddOrder("o1", "pat1", "p1", 1, 0);
    AddOrder("o2", "pat2", "p2", 1, 0);
    ASSERT_TRUE(db.Exec("INSERT INTO task_work(id,task,Stage,Worker,Time_begin) VALUES"
                        "('w1','o1','取模','u1','2026-03-02 10:00:00'),('w2','o2','试戴','u1','2026-03-02 11:00:00')"));
    OpenView();
    ASSERT_EQ(view->OrderIds(), QStringList{QStringLiteral("o1")});
    static_cast<QPlainTextEdit *>(view->Control(2193))->setPlainText(QStringLiteral("未存"));
    ASSERT_TRUE(Modified());
    answer = QMessageBox::No;
    // Both tables are locked because the view reads the steps together with the orders.
    ASSERT_TRUE(db.Exec(QStringLiteral("LOCK TABLES task WRITE, task_work WRITE")));
    QElapsedTimer clock;
    clock.start();
    patient = {QStringLiteral("pat2"), QStringLiteral("王二")};
    // The edit is given up here by the answer no. The second switch has nothing unsaved left to
    // ask about, which is why the number of boxes is still one at the end.
    view->ShowOrders(QString());
    EXPECT_EQ(boxes, QStringList{QStringLiteral("加工单内容已被修改，需要保存吗？")}) << "asked before the switch";
    patient = {QStringLiteral("pat1"), QStringLiteral("欧'阳娜")};
    view->ShowOrders(QString());
    // Checked before any waiting of the test's own, so the time measured is that of the two calls
    // alone.
    EXPECT_LT(clock.elapsed(), 1000) << "the switches waited for the table";
    EXPECT_GE(InterfaceTicksUntil(clock, 400), 5) << "the interface thread ran while the read waited";
    EXPECT_TRUE(view->Loading());
    // The old patient's tabs are gone at once, although nothing new can be read yet. Leaving them
    // would show one patient's orders under the name of another.
    EXPECT_EQ(OrderTabs()->count(), 0);
    for (int button : {1182, 1183, 1028, 1030, 1181})
        EXPECT_FALSE(view->Control(button)->isEnabled()) << button << " acts on a list not yet read";
    ASSERT_TRUE(db.Exec(QStringLiteral("UNLOCK TABLES")));
    ASSERT_TRUE(WaitForRead(*view));
    EXPECT_EQ(view->OrderIds(), QStringList{QStringLiteral("o1")});
    EXPECT_EQ(view->CurrentOrder().GetId(), QStringLiteral("o1"));
    ASSERT_EQ(view->StepGrid()->GetRowCount(), 2);
    // 取模 belongs to o1; 试戴 would mean that the read for pat2 arrived late and was taken for the
    // current patient's.
    EXPECT_EQ(view->StepGrid()->GetItemText(1, 1), QStringLiteral("取模"));
    for (int button : {1182, 1183})
        EXPECT_TRUE(view->Control(button)->isEnabled()) << button;
    EXPECT_EQ(boxes.size(), 1);
}

// An order asked for (the work list's row, a statistic's row) while its
// patient's orders are still read is the one shown once they arrive.
TEST_F(OrderViewTest, AnOrderAskedForWhileTheListIsReadIsShownOnArrival)
{
    AddOrder("o9", "pat1", "p1", 1, 0);
    for (const char *id : {"o1", "o2", "o3"})
        AddOrder(id, "pat2", "p1", 1, 0);
    OpenView();
    // The host makes the patient current and tells the module, which reads again.
    bus.AddHandler(PM_PATIENT_SELECT, [this](intptr_t a, intptr_t) {
        patient = {QString::fromUtf8(BusArgA<PM_PATIENT_SELECT>(a)), QStringLiteral("王二")};
        view->ShowOrders(QString());
    });
    bus.AddHandler(PM_VIEW_FIND, [this](intptr_t, intptr_t b) { *BusArgB<PM_VIEW_FIND>(b) = view.get(); });
    // Once with the table locked and once free: even an unhindered read is still running when the
    // call returns. The orders wanted, o2 and o3, are not the first in the list, so falling back
    // to the first tab would fail.
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held);
        if (held) {
            ASSERT_TRUE(db.Exec(QStringLiteral("LOCK TABLES task WRITE")));
        }
        ShowOrderOfPatient(&CTestBus::BusSend, QStringLiteral("pat2"), held ? QStringLiteral("o2") : QStringLiteral("o3"));
        EXPECT_TRUE(view->Loading());
        if (held) {
            QElapsedTimer clock;
            clock.start();
            // Lets events run for 200 ms under the lock, so that the request really waits behind
            // the read before the table is freed.
            InterfaceTicksUntil(clock, 200);
            ASSERT_TRUE(db.Exec(QStringLiteral("UNLOCK TABLES")));
        }
        ASSERT_TRUE(WaitForRead(*view));
        EXPECT_EQ(view->OrderIds(), (QStringList{QStringLiteral("o1"), QStringLiteral("o2"), QStringLiteral("o3")}));
        EXPECT_EQ(view->CurrentOrder().GetId(), held ? QStringLiteral("o2") : QStringLiteral("o3"));
        EXPECT_EQ(OrderTabs()->currentIndex(), held ? 1 : 2);
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
}

// A read that fails says so and leaves the view empty; the next switch reads again.
TEST_F(OrderViewTest, AFailedReadIsToldAndTheNextSwitchReadsAgain)
{
    AddOrder("o1", "pat1", "p1", 1, 0);
    // Only the step table is missing while the orders could still be read. The failure counts for
    // the whole read, so no orders are shown without their steps.
    ASSERT_TRUE(db.Exec("RENAME TABLE task_work TO task_work_away"));
    OpenView();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("患者的加工单读取失败（数据库繁忙或无法连接），请稍后重新选择患者！")});
    EXPECT_TRUE(view->OrderIds().isEmpty());
    EXPECT_TRUE(view->Control(1182)->isEnabled()) << "the buttons are back for the next try";
    ASSERT_TRUE(db.Exec("RENAME TABLE task_work_away TO task_work"));
    // Reading again for the same patient is enough to recover, and no second message appears.
    Reload();
    EXPECT_EQ(view->OrderIds(), QStringList{QStringLiteral("o1")});
    EXPECT_EQ(boxes.size(), 1);
}
