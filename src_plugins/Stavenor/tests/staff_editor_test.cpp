// The staff editor against the staff table of the fixture: a new worker is
// appended with the next sequence, a delete takes his login with him, and
// the staff refresh refuses without a branch.
#include "eventwait.h"
#include "dlg_worker.h"
#include "dlgbatch.h"
#include "gridctrl.h"
#include "lockwaitender.h"
#include "nettleby.h"
#include "stafffixture.h"
#include "systemtexts.h"
#include "workerrecord.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTimer>

#include <QLineEdit>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <utility>

namespace {

class StaffEditorTest : public StaffTest {
protected:
    void Open()
    {
        StartWithStaff();
        IDbRecordset *recordset = nullptr;
        bus.Send(PM_DB_GET_RECORDSET, 0, reinterpret_cast<intptr_t>(&recordset));
        ASSERT_TRUE(recordset);
        cache.Merge(CWorkerCache::ReadRows(recordset));
        recordset->Release();
        bus.AddHandler(PM_USER_EDIT, [this](intptr_t a, intptr_t b) {
            sent << QStringLiteral("user %1 %2").arg(QString::fromUtf8(reinterpret_cast<const char *>(a))).arg(b);
        });
        bus.AddHandler(PM_SYNC_REFRESH, [this](intptr_t a, intptr_t b) {
            const auto *request = reinterpret_cast<const SYNC_REQUEST *>(a);
            sent << QStringLiteral("sync %1 %2 %3").arg(QString::fromUtf8(request->key),
                                                        QString::fromUtf8(request->where ? request->where : ""),
                                                        QString::fromUtf8(b ? reinterpret_cast<const char *>(b) : ""));
        });
        bus.AddHandler(PM_NET_SEND, [this](intptr_t a, intptr_t) {
            sent << QStringLiteral("net %1").arg(reinterpret_cast<const NET_RECORD *>(a)->flags, 0, 16);
        });
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            boxes << request.text;
            return request.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        });
        dialog = std::make_unique<CDlg_Worker>(&CTestBus::BusSend, cache);
    }

    void TearDown() override
    {
        dialog.reset();
        SetMessageBoxAnswerer({});
        StaffTest::TearDown();
    }

    QStringList GridNames()
    {
        QStringList names;
        for (int row = 1; row < dialog->Grid()->GetRowCount(); ++row)
            names << dialog->Grid()->GetItemText(row, 1);
        return names;
    }

    int RowOfName(const QString &name) { return GridNames().indexOf(name) + 1; }

    // The editor's button or tick box with that caption, or null.
    template <typename Widget>
    Widget *Captioned(const char *caption)
    {
        for (Widget *widget : dialog->findChildren<Widget *>()) {
            if (widget->text() == QString::fromUtf8(caption))
                return widget;
        }
        return nullptr;
    }

    void Type(const char *column, const char *text)
    {
        auto *edit = dialog->findChild<QLineEdit *>(QString::fromLatin1(column));
        ASSERT_TRUE(edit);
        edit->setText(QString::fromUtf8(text));
        emit edit->textEdited(edit->text());
    }

    CWorkerCache cache;
    std::unique_ptr<CDlg_Worker> dialog;
    QStringList sent;
    QStringList boxes;
};

// What the editor writes and reads by id takes ids and branch names as
// typed, quotes included, and touches no other row.
TEST_F(StaffEditorTest, BranchChangeAndRowReadQuoteTheirValues)
{
    StartWithStaff();
    const QString branch = QStringLiteral("儿科'二\\");
    using Result = CTableRecord::WriteResult;
    EXPECT_EQ(CWorkerRecord::SetBranch(&CTestBus::BusSend, QStringLiteral("d1"), QStringLiteral("修复科"), branch), Result::Done);
    EXPECT_EQ(CWorkerRecord::SetBranch(&CTestBus::BusSend, QStringLiteral("x' or '1'='1"), QString(), QStringLiteral("z")),
              Result::ChangedElsewhere);
    EXPECT_EQ(db->Value("select branch from worker where id='d1'"), CTableRecord::StoredForm(branch));
    EXPECT_EQ(db->Value("select count(*) from worker where branch='z'"), QStringLiteral("0"));

    CWorkerRecord worker;
    EXPECT_FALSE(worker.Read(&CTestBus::BusSend, QStringLiteral("d1' or '1'='1")));
    ASSERT_TRUE(worker.Read(&CTestBus::BusSend, QStringLiteral("d1")));
    EXPECT_EQ(worker.GetName(), QStringLiteral("张三"));
    EXPECT_EQ(worker.GetBranch(), CTableRecord::StoredForm(branch));
}

// One department for three workers: one was moved at another desk since the
// grid showed him, one was deleted there; both keep what is stored and the
// user is told which.
TEST_F(StaffEditorTest, BatchDepartmentNamesTheWorkersItCouldNotChange)
{
    Open();
    dialog->show();
    const int first = RowOfName(QStringLiteral("张三"));
    const int last = RowOfName(QStringLiteral("赵六"));
    ASSERT_EQ(last - first, 2) << GridNames().join(',').toStdString();
    ASSERT_TRUE(db->Exec("update worker set branch='外科' where id='n1'"));
    ASSERT_TRUE(db->Exec("delete from worker where id='c1'"));
    dialog->Grid()->SetSelectedRange(first, 1, last, 1);
    QString chosen;
    QTimer::singleShot(0, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *batch = qobject_cast<CDlgBatch *>(widget);
            if (!batch || !batch->isVisible())
                continue;
            auto *branches = batch->findChild<QComboBox *>();
            if (branches->count() == 0)
                branches->addItem(QStringLiteral("正畸科"));
            branches->setCurrentIndex(0);
            chosen = branches->currentText();
            batch->accept();
        }
    });
    dialog->OnBatch();
    ASSERT_FALSE(chosen.isEmpty());
    EXPECT_EQ(db->Value("select branch from worker where id='d1'"), chosen);
    EXPECT_EQ(db->Value("select branch from worker where id='n1'"), QStringLiteral("外科"));
    const QString conflict = QString::fromUtf8(SystemText::kChangedElsewhere);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("以下员工的科室没有修改：\n李四：%1\n赵六：%1").arg(conflict)});
    EXPECT_EQ(sent, QStringList("net 5113")) << "张三's change told to the other desks";
}

// "新增" after a doctor starts blank; a text edit takes its column's length;
// a save over another desk's change says so and keeps that change.
TEST_F(StaffEditorTest, NewEntryStartsBlankAndAConflictIsToldAsOne)
{
    Open();
    dialog->SelectRow(RowOfName(QStringLiteral("张三")));
    auto *sorts = dialog->findChild<Nettleby *>(QStringLiteral("sorts"));
    ASSERT_TRUE(sorts);
    ASSERT_TRUE(sorts->GetFirstCheckedItem()) << "a doctor's ticks shown";
    EXPECT_NE(sorts->currentText(), QStringLiteral("无"));
    dialog->OnNew();
    EXPECT_FALSE(sorts->GetFirstCheckedItem());
    EXPECT_EQ(sorts->currentText(), QStringLiteral("无")) << "closed, nothing ticked reads as no sort, not all";

    const QString length = db->Value("select character_maximum_length from information_schema.columns where "
                                     "table_schema=database() and table_name='worker' and column_name='address'");
    ASSERT_GT(length.toInt(), 0);
    EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("address"))->maxLength(), length.toInt());

    dialog->SelectRow(RowOfName(QStringLiteral("张三")));
    ASSERT_TRUE(db->Exec("update worker set name='张三丰' where id='d1'"));   // another desk
    Type("name", "张三三");
    EXPECT_FALSE(dialog->OnSave());
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8(SystemText::kChangedElsewhere)});
    EXPECT_EQ(db->Value("select name from worker where id='d1'"), QStringLiteral("张三丰"));
}

TEST_F(StaffEditorTest, NewWorkerGoesLastWithNextSequence)
{
    Open();
    EXPECT_EQ(GridNames().join(','), QStringLiteral("张三,李四,赵六,钱七")) << "workers who left are hidden";
    dialog->OnNew();
    Type("name", "孙八");
    Type("mobile", "13800000000");
    ASSERT_TRUE(dialog->OnSave());
    const QString id = dialog->Worker().GetId();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(db->Rows("select name,sequence,bActive,type from worker where id='" + id + "'"),
              (QList<QStringList>{{"孙八", "6", "1", "0"}}));
    EXPECT_EQ(GridNames().last(), QStringLiteral("孙八"));
    ASSERT_TRUE(cache.Find(id));
    EXPECT_EQ(cache.Find(id)->sort & WORKER_SORT_FULL_TIME, WORKER_SORT_FULL_TIME);
    EXPECT_FALSE(dialog->IsModified());

    Type("name", "孙八八");
    ASSERT_TRUE(dialog->OnSave());
    EXPECT_EQ(dialog->Worker().GetId(), id);
    EXPECT_EQ(db->Value("select count(*) from worker"), QStringLiteral("6"));
    EXPECT_EQ(db->Value("select name from worker where id='" + id + "'"), QStringLiteral("孙八八"));
    EXPECT_EQ(GridNames().last(), QStringLiteral("孙八八"));
    EXPECT_EQ(cache.Find(id)->name, QStringLiteral("孙八八"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
}

// A worker added or renamed here is known at another desk without a
// restart: the editor's notice, as it reaches that desk, reloads its staff
// cache (the module loaded here stands for it: its cache was read before).
TEST_F(StaffEditorTest, SavedWorkersReachTheOtherDesksStaffCache)
{
    Open();
    QList<uint32_t> notices;
    bus.AddHandler(PM_NET_SEND, [&notices](intptr_t a, intptr_t) {
        notices << reinterpret_cast<const NET_RECORD *>(a)->flags;
    });
    auto otherDeskName = [this](const QString &id) {
        const QByteArray utf8 = id.toUtf8();
        QString name;
        bus.Send(PM_STAFF_GET_NAME, reinterpret_cast<intptr_t>(utf8.constData()), reinterpret_cast<intptr_t>(&name));
        return name;
    };
    auto deliver = [this, &notices] {
        for (uint32_t flags : std::exchange(notices, {})) {
            const NET_RECORD record{flags | NET_FLAG_FROM_LAN, nullptr, 0};
            bus.Send(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&record), 0);
        }
    };
    dialog->OnNew();
    Type("name", "孙医生");
    ASSERT_TRUE(dialog->OnSave());
    const QString id = dialog->Worker().GetId();
    EXPECT_EQ(otherDeskName(id), QString()) << "the other desk read its staff before";
    deliver();
    EXPECT_EQ(otherDeskName(id), QStringLiteral("孙医生"));

    Type("name", "孙大夫");
    ASSERT_TRUE(dialog->OnSave());
    deliver();
    EXPECT_EQ(otherDeskName(id), QStringLiteral("孙大夫"));
}

TEST_F(StaffEditorTest, DeleteRemovesRowCacheAndLogin)
{
    Open();
    const int row = RowOfName(QStringLiteral("张三"));
    ASSERT_GT(row, 0);
    dialog->Grid()->SetFocusCell(row, 1);
    dialog->SelectRow(row);
    ASSERT_EQ(dialog->Worker().GetId(), QStringLiteral("d1"));
    dialog->OnDelete();
    EXPECT_EQ(db->Value("select count(*) from worker where id='d1'"), QStringLiteral("0"));
    EXPECT_EQ(sent, QStringList({QStringLiteral("user d1 0"), QStringLiteral("net 5113")}))
        << "the login and roles go too, and the other desks are told";
    EXPECT_FALSE(GridNames().contains(QStringLiteral("张三")));
    EXPECT_FALSE(cache.Find(QStringLiteral("d1")));
    EXPECT_TRUE(dialog->Worker().GetId().isEmpty());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().endsWith(QStringLiteral("的确定要删除:张三 吗?")));
}

// Another desk holds the worker: the editor stays painted while the
// deletion waits, shows that it is saving and tells the busy database; the
// row, the list, the cache and the login stay. The next try deletes.
TEST_F(StaffEditorTest, DeletingAHeldWorkerIsToldBusyAndTheNextTryDeletes)
{
    Open();
    const int row = RowOfName(QStringLiteral("张三"));
    ASSERT_GT(row, 0);
    dialog->Grid()->SetFocusCell(row, 1);
    dialog->SelectRow(row);
    ASSERT_TRUE(db->Exec("START TRANSACTION"));
    ASSERT_TRUE(db->Exec("select id from worker where id='d1' for update"));
    bool noticeSeen = false;
    {
        CLockWaitEnder ender(*db);
        dialog->OnDelete();
        EXPECT_GE(ender.Ended(), 1);
        EXPECT_GE(ender.Ticks(), 8) << "the interface thread ran during the deletion";
        noticeSeen = ender.NoticeSeen();
    }
    ASSERT_TRUE(db->Exec("ROLLBACK"));
    EXPECT_TRUE(noticeSeen);
    EXPECT_EQ(boxes.last(), QString::fromUtf8(SystemText::kDatabaseBusy));
    EXPECT_EQ(db->Value("select count(*) from worker where id='d1'"), QStringLiteral("1"));
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(GridNames().contains(QStringLiteral("张三")));
    EXPECT_TRUE(cache.Find(QStringLiteral("d1")));

    dialog->OnDelete();
    EXPECT_EQ(db->Value("select count(*) from worker where id='d1'"), QStringLiteral("0"));
    EXPECT_EQ(sent, QStringList({QStringLiteral("user d1 0"), QStringLiteral("net 5113")}));
    EXPECT_FALSE(GridNames().contains(QStringLiteral("张三")));
}

TEST_F(StaffEditorTest, RefreshNeedsABranch)
{
    struct Case {
        const char *what;
        int32_t headOffice;
        const char *localDomain;
        QStringList boxes;
        QStringList sent;
    } cases[] = {
        {"head office without a chosen branch", 1, "", {"请选择门店！"}, {}},
        {"branch without its own domain", 0, "", {"未设置自己所属门店，本次操作失败！"}, {}},
        {"branch with its domain", 0, "B1", {"操作已完成！"}, {"sync worker  ", "net 5113"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        headOffice = c.headOffice;
        settings[QStringLiteral("LocalDomainID")] = QString::fromUtf8(c.localDomain);
        settings[QStringLiteral("IsChainMode")] = QStringLiteral("1");
        if (!dialog)
            Open();
        else
            dialog = std::make_unique<CDlg_Worker>(&CTestBus::BusSend, cache);
        sent.clear();
        boxes.clear();
        if (c.headOffice) {
            dialog->OnRemoteRefresh();
        } else {
            dialog->OnRefreshFromHead();
            if (!sent.isEmpty())
                dialog->Remote()->syncRefreshDone(QStringLiteral("worker"), 0);
        }
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(sent, c.sent);
    }
}

// Nobody answers the refresh: after the time-out the user is told and the
// button works again.
TEST_F(StaffEditorTest, UnansweredRefreshTimesOutAndFreesItsButton)
{
    settings[QStringLiteral("LocalDomainID")] = QStringLiteral("B1");
    settings[QStringLiteral("IsChainMode")] = QStringLiteral("1");
    Open();
    dialog->SetSyncTimeout(10);
    QPushButton *button = Captioned<QPushButton>("从总部更新医生");
    ASSERT_TRUE(button);
    dialog->OnRefreshFromHead();
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(RunEventsUntilHolds([this] { return !boxes.isEmpty(); }));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("请求超时！")});
    EXPECT_TRUE(button->isEnabled());
}

// Salary, text messages and replacement: without a module serving them the
// user is told, nothing is sent and the editor stays open; with one, the
// request goes out.
TEST_F(StaffEditorTest, ServicesNotInstalledAreToldInsteadOfSent)
{
    Open();
    int served = 0;   // the message a fake module answers for, 0: none
    bus.AddHandler(PM_SERVICE_IS_SERVED, [&](intptr_t a, intptr_t b) {
        if (a == served)
            *reinterpret_cast<int32_t *>(b) = 1;
    });
    QStringList requests;
    for (int message : {PM_ACCOUNT_EDIT_SALARY_STANDARD, PM_SMS_COMPOSE, PM_STAFF_REPLACED})
        bus.AddHandler(message, [&requests, message](intptr_t, intptr_t) { requests << QString::number(message); });
    QPushButton *salary = Captioned<QPushButton>("设置工资");
    ASSERT_TRUE(salary);
    dialog->show();
    Captioned<QCheckBox>("显示离职员工")->click();   // 王五 left: the one to replace
    const int zhang = RowOfName(QStringLiteral("张三"));
    const int wang = RowOfName(QStringLiteral("王五"));
    ASSERT_GT(zhang, 0);
    ASSERT_GT(wang, 0);
    dialog->SelectRow(zhang);
    const struct {
        int message;
        std::function<void()> press;
    } cases[] = {
        {PM_ACCOUNT_EDIT_SALARY_STANDARD, [&] { salary->click(); }},
        {PM_SMS_COMPOSE, [&] { dialog->OnSendSms(); }},
        {PM_STAFF_REPLACED, [&] { dialog->OnReplace(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        dialog->Grid()->SetSelectedRange(std::min(zhang, wang), 1, std::max(zhang, wang), 1);
        served = 0;
        boxes.clear();
        requests.clear();
        c.press();
        EXPECT_EQ(boxes, QStringList{QStringLiteral("该功能尚未安装，无法使用！")});
        EXPECT_TRUE(requests.isEmpty());
        EXPECT_TRUE(dialog->isVisible());
    }
    served = PM_ACCOUNT_EDIT_SALARY_STANDARD;
    boxes.clear();
    salary->click();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(requests, QStringList{QString::number(PM_ACCOUNT_EDIT_SALARY_STANDARD)});
}

// Every module rewrites its own rows; one that could not says so in the
// message's answer, and the user learns which, with its reason, after the
// whole round (the others' rows are already the new worker's), or that all
// followed. The old worker's row names the new one until every module
// followed, so the next login asks the modules again and says so.
TEST_F(StaffEditorTest, ReplacementNamesTheModulesThatDidNotFollow)
{
    Open();
    bus.AddHandler(PM_SERVICE_IS_SERVED, [](intptr_t a, intptr_t b) {
        if (a == PM_STAFF_REPLACED)
            *reinterpret_cast<int32_t *>(b) = 1;
    });
    QString failing;   // the second module's answer, "" when it followed
    QStringList asked;
    bus.AddHandler(PM_STAFF_REPLACED, [&](intptr_t a, intptr_t b) {
        const auto *replacement = reinterpret_cast<const STAFF_REPLACEMENT *>(b);
        asked << QStringLiteral("%1 %2>%3").arg(a).arg(QString::fromUtf8(replacement->oldId), QString::fromUtf8(replacement->newId));
    });
    bus.AddHandler(PM_STAFF_REPLACED, [&](intptr_t, intptr_t b) {
        const auto *replacement = reinterpret_cast<const STAFF_REPLACEMENT *>(b);
        if (!failing.isEmpty() && replacement->notDone)
            replacement->notDone->append(failing);
    });
    dialog->show();
    Captioned<QCheckBox>("显示离职员工")->click();
    const int zhang = RowOfName(QStringLiteral("张三"));
    const int wang = RowOfName(QStringLiteral("王五"));
    ASSERT_GT(zhang, 0);
    ASSERT_GT(wang, 0);
    const QString zhangId = db->Value("select id from worker where name='张三'");
    const QString mark = "select replacing from worker where name='王五'";
    const QString busy = QStringLiteral("收费：") + QString::fromUtf8(SystemText::kDatabaseBusy);
    const struct {
        QString answer;
        QString told;
        QString markLeft;
    } cases[] = {
        {QString(), QStringLiteral("员工替换完成：王五 的业务数据已全部替换为 张三。"), QString()},
        {busy,
         QStringLiteral("员工 王五 替换为 张三 没有全部完成，以下模块的数据仍属于被替换员工，下次登录时将继续替换，也可再次替换：\n") +
             busy,
         zhangId},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        failing = c.answer;
        boxes.clear();
        asked.clear();
        dialog->Grid()->SetSelectedRange(std::min(zhang, wang), 1, std::max(zhang, wang), 1);
        dialog->OnReplace();
        EXPECT_EQ(asked.size(), 1);
        ASSERT_FALSE(boxes.isEmpty());
        EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("的确要将员工:王五"))) << boxes.first().toStdString();
        EXPECT_EQ(boxes.mid(1), QStringList{c.told});
        EXPECT_EQ(db->Value(mark), c.markLeft);
    }

    // The mark the last round left (as a desk stopped midway leaves it): the login finishes.
    failing.clear();
    boxes.clear();
    asked.clear();
    bus.Send(PM_USER_LOGIN);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(boxes.contains(QStringLiteral("上次未完成的员工替换已继续：\n员工替换完成：王五 的业务数据已全部替换为 张三。")))
        << boxes.join('|').toStdString();
    EXPECT_EQ(db->Value(mark), QString());
    boxes.clear();
    asked.clear();
    bus.Send(PM_USER_LOGIN);
    EXPECT_TRUE(asked.isEmpty());
}

} // namespace
