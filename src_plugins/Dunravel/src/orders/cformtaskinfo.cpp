// See cformtaskinfo.h. The editor's handlers are in cformtaskinfoeditor.cpp.
#include "cformtaskinfo.h"

#include "labamounts.h"
#include "labcatalogue.h"
#include "labchoices.h"
#include "labsettings.h"
#include "orderdates.h"
#include "restorationgrid.h"
#include "taskworkrecord.h"
#include "ordernotice.h"

#include "amountvalidator.h"
#include "checkright.h"
#include "columnlimits.h"
#include "formatamount.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "hostnow.h"
#include "listdate.h"
#include "listgrid.h"
#include "messagebox.h"
#include "qznimagebox.h"
#include "remoterefresh.h"
#include "selectedpatient.h"
#include "systemtexts.h"
#include "trevassa.h"
#include "textlimit.h"
#include "workername.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimeEdit>

#include <cmath>
#include <memory>
#include <utility>

namespace {

// Shared by all views of the module and copied by the constructor, so SetModuleBus has to run
// before a view is created.
PFN_BUS_SEND taskInfoBus = nullptr;
MODULE_HANDLE taskInfoModule = nullptr;

constexpr int kTaskRightModify = 987;
constexpr int kTaskRightAdd = 943;
constexpr int kTaskRightFee = 947;
constexpr int kTaskRightEditSteps = 969;
constexpr int kTaskRightAddStep = 991;
constexpr int kTaskRightDeleteStep = 998;
constexpr int kTaskSyncTimeout = 30000;

const char kOrderGone[] = "无法找到加工单！";
const char kOrdersNotRead[] = "患者的加工单读取失败（数据库繁忙或无法连接），请稍后重新选择患者！";
const char kChangedAskRefresh[] =
    "当前加工单内容已被别人修改了，需要刷新吗？如果选择是，将不保留您对当前加工单所做的修改！";

const ListGridColumn kStepColumns[] = {{"时间", 140}, {"流程", 110}, {"牙位", 101}, {"数量", 50},
                                       {"比色", 70},  {"登记人", 70}, {"备注", 150}};
const ListGridColumn kRestorationColumns[] = {{"牙位", 101}, {"订单类型", 120}, {"修复体", 120},
                                              {"比色", 70},  {"数量", 60},       {"保修期", 80}};

// The editor's controls EnableEditor empties and locks or opens.
const int kTaskTextIds[] = {2196, 2193, 2194, 2076, 2198, 2197, 2192};
const int kTaskChoiceIds[] = {1105, 2016, 2042, 1106, 1112, 1111, 2017, 1066, 1065};
// Each date is followed by its time: 2003 with 2008, 2005 with 2012, 2004 with 2011.
// UpdateDateLabel and Connect rely on the same pairs.
const int kTaskDateIds[] = {2003, 2008, 2005, 2012, 2004, 2011};
const int kTaskPaneButtons[] = {1186, 2071, 2072};
// The buttons that act on the listed orders and are not the editor's.
const int kTaskListButtons[] = {1182, 1183, 1028, 1030, 1184, 1189, 1190, 1007};

// A choice list shows a text it does not offer (a read-only order) as an
// entry without id, which EnableEditor takes away again.
void ShowChoiceText(QComboBox *box, const QString &text)
{
    int at = box->findText(text, Qt::MatchExactly);
    if (at < 0) {
        box->addItem(text);
        at = box->count() - 1;
    }
    box->setCurrentIndex(at);
}

// Goes from the last entry to the first so that a removal does not shift the entries still to be
// checked. FillLabs adds "待定" without an id as well, so it is spared by its text.
void DropShownTexts(QComboBox *box)
{
    for (int i = box->count() - 1; i >= 0; --i) {
        if (!box->itemData(i).isValid() && box->itemText(i) != QStringLiteral("待定"))
            box->removeItem(i);
    }
}

// Sets a text whatever kind of control the id stands for; other widget types are ignored. A combo
// box is emptied first: an editable one then takes the text without an entry being selected, while
// a fixed list goes through ShowChoiceText, which may add an entry.
void ShowTaskText(QWidget *widget, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        edit->setText(text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        plain->setPlainText(text);
    else if (auto *label = qobject_cast<QLabel *>(widget))
        label->setText(text);
    else if (auto *box = qobject_cast<QComboBox *>(widget)) {
        box->setCurrentIndex(-1);
        if (box->isEditable())
            box->setEditText(text);
        else if (!text.isEmpty())
            ShowChoiceText(box, text);
    }
}

// The records the view follows: an order or one of its steps added, changed or deleted.
bool ChangesOrders(uint16_t code)
{
    for (uint16_t followed : {NET_LABORDER_ADDED, NET_LABORDER_CHANGED, NET_LABORDER_DELETED, NET_LABORDER_STEP_ADDED,
                              NET_LABORDER_STEP_CHANGED, NET_LABORDER_STEP_DELETED})
        if (code == followed)
            return true;
    return false;
}

// Text controls are made read-only instead of disabled, so their contents can still be selected
// and copied. Other widget types are left as they are.
void SetTaskReadOnly(QWidget *widget, bool readOnly)
{
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        edit->setReadOnly(readOnly);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        plain->setReadOnly(readOnly);
}

} // namespace

void CFormTaskInfo::SetModuleBus(PFN_BUS_SEND busSend, MODULE_HANDLE self)
{
    taskInfoBus = busSend;
    taskInfoModule = self;
}

// Build has to come first, since CreateChildren and Connect look controls up by id, and
// CreateChildren before Connect, which uses the grids, the teeth and the images. No order is read
// here; that waits until the view is first shown.
CFormTaskInfo::CFormTaskInfo(QWidget *parent)
    : QWidget(parent)
    , m_busSend(taskInfoBus)
    , m_module(taskInfoModule)
{
    setWindowTitle(QStringLiteral("加工单"));
    setObjectName(QStringLiteral("CFormTaskInfo"));
    setAutoFillBackground(true);
    QPalette look = palette();
    look.setColor(QPalette::Window, Qt::white);
    look.setColor(QPalette::WindowText, QColor(29, 83, 129));
    setPalette(look);
    TaskInfoForm::Build(this, m_controls);
    CreateChildren();
    m_remote = new CRemoteRefresh(
        m_busSend, NET_LABORDER_ADDED, qobject_cast<QLabel *>(Control(2025)), [this] { return CurrentPatientId(); },
        [this] { ShowOrders(QString()); }, kTaskSyncTimeout, this);
    Connect();
}

// The grid managers are created without a parent, so nothing else in the view's widget tree would
// free them.
CFormTaskInfo::~CFormTaskInfo()
{
    delete m_stepsMgr;
    delete m_restorationsMgr;
}

void CFormTaskInfo::CreateChildren()
{
    // Creates one list grid with a heading row and stores grid and manager in the members passed
    // by reference. The heading counts as a row, which is why SetRowCount(1) elsewhere means an
    // empty list. Only the grids are entered in m_controls here; the teeth and the images are not,
    // and so are handed to Arrange separately.
    const auto makeGrid = [this](CGridCtrl *&grid, CGridMgr *&mgr, int id, const auto &columns, int rows) {
        grid = new CGridCtrl(rows, int(std::size(columns)), 1, 0);
        mgr = new CGridMgr;
        grid->Create(QRect(), this, id);
        grid->setObjectName(QString::number(id));
        ListGrid::Setup(grid, mgr, columns);
        grid->SetEditable(true);
        grid->SetDefCellHeight(27);
        m_controls.insert(id, grid);
    };
    makeGrid(m_steps, m_stepsMgr, 1194, kStepColumns, 2);
    m_steps->EnableTitleTips(true);
    TakeStepColumnRules();
    makeGrid(m_restorations, m_restorationsMgr, 1195, kRestorationColumns, 1);
    RestorationGrid::TakeColumnRules(m_restorations);
    m_images = new CQZNImageBox(this);
    const QSize thumbnail(65, 65), gap(5, 27);
    m_images->SetMode(2, 0);
    m_images->SetNoteShown(&ListDate);   // a picture's note starts as its day
    m_images->SetImage(&thumbnail, nullptr, &gap);
    m_images->Create(this, 2001);
    m_images->setObjectName(QStringLiteral("2001"));
    m_images->hide();
    m_teeth = new CTrevassa(this);
    const QRect place(0, 0, 137, 39);
    m_teeth->Create(place, this, 2000, 110, true, false);
    m_teeth->setObjectName(QStringLiteral("2000"));
    m_teeth->setFixedSize(m_teeth->GetAutoSize().expandedTo(place.size()));
    m_restorations->setMinimumHeight(90);
    // The tabs are added before Connect runs, so adding them does not call ShowPane;
    // OnInitialUpdate does that itself.
    auto *pane = Tabs(2070);
    pane->addTab(QStringLiteral("  其他修复体 "));
    pane->addTab(QStringLiteral("  影像 "));
    TaskInfoForm::Arrange(this, m_controls, m_teeth, m_images);
}

// Wires the controls to their handlers. The casts are unchecked, so an id given to click has to
// name a push button, and the ids used below have to match the control types they are cast to.
void CFormTaskInfo::Connect()
{
    const auto click = [this](int id, auto action) {
        connect(static_cast<QPushButton *>(Control(id)), &QPushButton::clicked, this, action);
    };
    click(1182, [this] { NewOrder(); });
    click(1181, [this] { SaveOrder(); });
    click(1183, [this] { DeleteOrder(); });
    click(2125, [this] { RemoteRefresh(); });
    click(1028, [this] { AddStep(); });
    click(1030, [this] { DeleteStep(); });
    connect(m_steps, &CGridCtrl::notify, this, &CFormTaskInfo::OnStepNotify);
    click(2071, [this] { AddRestoration(); });
    click(2072, [this] { RemoveRestoration(); });
    connect(m_restorations, &CGridCtrl::notify, this, &CFormTaskInfo::OnRestorationNotify);
    connect(static_cast<QCheckBox *>(Control(2075)), &QCheckBox::toggled, this, &CFormTaskInfo::OnShowOuterToggled);
    connect(Tabs(2035), &QTabBar::currentChanged, this, &CFormTaskInfo::OnOrderTabChanged);
    connect(Tabs(2070), &QTabBar::currentChanged, this, &CFormTaskInfo::ShowPane);
    click(1184, [this] { AddPatientImage(); });
    click(1189, [this] { AddImageFile(); });
    click(1190, [this] { AcquireImage(); });
    click(1007, [this] { RemoveImages(); });
    click(1186, [this] { PrintWarrantyCard(); });
    connect(m_images, &CQZNImageBox::notify, this, &CFormTaskInfo::OnImageNotify);
    connect(m_teeth, &CTrevassa::trevassaNotify, this, &CFormTaskInfo::OnTeethChanged);
    // Reacts to the user's pick only, so FillEditorChoices can set the lab without running the
    // handler.
    connect(Combo(2042), qOverload<int>(&QComboBox::activated), this, [this] { OnLabChanged(); });
    // The products follow the type shown however it came to be shown.
    connect(Combo(1066), &QComboBox::currentIndexChanged, this, [this] { FillProducts(); });
    connect(Combo(1065), qOverload<int>(&QComboBox::activated), this, [this] { OnProductChanged(); });
    // Both signals are needed: activated reports a pick from the list, editTextChanged a text
    // typed into an editable box.
    for (int id : {1105, 1106, 1111, 1112}) {
        connect(Combo(id), qOverload<int>(&QComboBox::activated), this, [this, id] { OnFieldChanged(id); });
        connect(Combo(id), &QComboBox::editTextChanged, this, [this, id] { OnFieldChanged(id); });
    }
    // Each pair is a phrase list and the text it writes to. A picked phrase is appended to the
    // text: list 2017 puts a space before it, so "A" and "B" give "A B", while list 2016 gives
    // "AB".
    const std::pair<int, int> phrases[] = {{2016, 2193}, {2017, 2197}};
    for (const auto &[list, edit] : phrases) {
        connect(Combo(list), qOverload<int>(&QComboBox::activated), this, [this, list, edit](int index) {
            auto *text = static_cast<QPlainTextEdit *>(Control(edit));
            const QString phrase = Combo(list)->itemText(index);
            text->setPlainText(text->toPlainText() + (list == 2017 ? QStringLiteral(" ") : QString()) + phrase);
            text->moveCursor(QTextCursor::End);
            text->setFocus();
            OnFieldChanged(0);
        });
    }
    for (int id : {2194, 2198, 2196, 2192})
        connect(static_cast<QLineEdit *>(Control(id)), &QLineEdit::textChanged, this, [this, id] { OnFieldChanged(id); });
    // textEdited is not sent for setText, so only the user's typing marks the fee as typed;
    // amounts shown by code do not.
    connect(static_cast<QLineEdit *>(Control(2192)), &QLineEdit::textEdited, this, [this] { m_feeTyped = true; });
    Control(2192)->installEventFilter(this);
    CAmountValidator::Attach(static_cast<QLineEdit *>(Control(2192)), kLabMoneyRule);
    CAmountValidator::Attach(static_cast<QLineEdit *>(Control(2194)), AmountRule::Quantity());
    CColumnLimits::Apply(m_busSend, QStringLiteral("task"),
                         {std::pair{static_cast<QLineEdit *>(Control(2196)), "jgsid"},
                          std::pair{static_cast<QLineEdit *>(Control(2198)), "pos3"}});
    CTextLimit::Apply(m_busSend, QStringLiteral("task"), {{Control(2193), "note"}, {Control(2197), "attachment"}});
    for (int id : {2193, 2197})
        connect(static_cast<QPlainTextEdit *>(Control(id)), &QPlainTextEdit::textChanged, this, [this, id] { OnFieldChanged(id); });
    for (int id : {2003, 2005, 2004})
        connect(static_cast<QDateEdit *>(Control(id)), &QDateEdit::dateChanged, this, [this, id] {
            UpdateDateLabel(id);
            OnFieldChanged(0);
        });
    // A time belongs to the label of its date, so the time's id is turned into the date's before
    // the label is renewed: 2008 to 2003, 2012 to 2005 and 2011 to 2004.
    for (int id : {2008, 2012, 2011})
        connect(static_cast<QTimeEdit *>(Control(id)), &QTimeEdit::timeChanged, this, [this, id] {
            UpdateDateLabel(id == 2008 ? 2003 : id == 2012 ? 2005 : 2004);
            OnFieldChanged(0);
        });
}

// A widget can be shown many times; OnInitialUpdate does its work on the first call only.
void CFormTaskInfo::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    OnInitialUpdate();
}

// The fee is typed over, not after, the amount shown. A click that brings the
// focus places the cursor on its press, so the release selects again.
bool CFormTaskInfo::eventFilter(QObject *watched, QEvent *event)
{
    auto *fee = static_cast<QLineEdit *>(Control(2192));
    if (watched == fee && event->type() == QEvent::FocusIn) {
        fee->selectAll();
        m_feeClicked = static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason;
    } else if (watched == fee && event->type() == QEvent::MouseButtonRelease && m_feeClicked) {
        m_feeClicked = false;
        fee->selectAll();
    }
    return QWidget::eventFilter(watched, event);
}

// The closing cannot be stopped; the user only gets the chance to save.
void CFormTaskInfo::closeEvent(QCloseEvent *event)
{
    ConfirmSave();
    QWidget::closeEvent(event);
}

// One-time set-up on first showing: chain controls, rights and choice lists first, then the orders
// of the selected patient. ShowOrders has to come last, because it starts a read that holds the
// list buttons in the states the rights have given them.
void CFormTaskInfo::OnInitialUpdate()
{
    if (m_initialised)
        return;
    m_initialised = true;
    // The buttons take their rights' states below; a read under way holds them again.
    ReleaseListButtons();
    QString chain;
    BusSend<PM_SETTING_GET>(m_busSend, "IsChainMode", &chain);
    int32_t head = 0;
    BusSend<PM_HOST_IS_HEAD_OFFICE>(m_busSend, 0, &head);
    // An empty or non-numeric setting converts to 0 and counts as no chain.
    if (chain.toInt() != 0) {
        Control(2067)->show();
        Control(2068)->show();
        if (!head) {
            auto *outer = static_cast<QCheckBox *>(Control(2075));
            // Without the block, restoring the stored tick would run OnShowOuterToggled, which
            // reads the orders and saves the settings in the middle of the set-up.
            outer->blockSignals(true);
            outer->setChecked(TaskSettings().bShowOuter);
            outer->blockSignals(false);
            outer->show();
            Control(2125)->setVisible(TaskSettings().bShowOuter);
        }
    }
    Tabs(2070)->setCurrentIndex(0);
    // Tab 0 is normally current already, and then setCurrentIndex sends no signal, so the pane is
    // shown by a direct call.
    ShowPane(0);
    // Either right is enough. Without both the choice lists stay unfilled, and an order's values
    // appear in them as plain texts through ShowChoiceText.
    m_mayEdit = CheckRight(m_busSend, kTaskRightModify, false) || CheckRight(m_busSend, kTaskRightAdd, false);
    if (m_mayEdit)
        FillChoiceLists();
    else {
        for (int id : {1181, 1183, 1184, 1189, 1190, 1007})
            Control(id)->setEnabled(false);
    }
    // ShowOrders begins with ConfirmSave, which would ask about saving if filling the lists had
    // left the save button enabled.
    SetModified(false);
    ShowOrders(QString());
}

// Meant to run once: the phrase and worker lists are appended to, so a second call would double
// their entries. FillLabs clears its list and can be repeated.
void CFormTaskInfo::FillChoiceLists()
{
    if (TaskSettings().bShowOldModeType) {
        Control(2074)->show();
        Control(1003)->show();
    }
    const bool editSteps = CheckRight(m_busSend, kTaskRightEditSteps, false);
    // Each pair is a combo box and the term class its entries come from.
    const std::pair<int, int> phraseLists[] = {{2016, 26}, {2017, 36}, {1111, 37}, {1112, 38}};
    for (const auto &[id, termClass] : phraseLists)
        Combo(id)->addItems(LabChoices::TermNames(m_busSend, termClass));
    // Kept in members for editing the step list, and read only when the user may edit steps.
    if (editSteps) {
        m_shadeNames = LabChoices::TermNames(m_busSend, 38);
        m_stageNames = LabChoices::TermNames(m_busSend, 40);
    }
    FillLabs();
    BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, WORKER_SORT_SALESMAN, &m_salesmen);
    BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, WORKER_SORT_DOCTOR, &m_doctors);
    // The worker's id is stored as the entry's data, which is what SelectById searches; the name
    // alone would not lead back to the worker.
    for (const auto &[id, list] : {std::pair<int, WORKER_LIST *>{1106, &m_salesmen}, {1105, &m_doctors}}) {
        for (const WORKER_ITEM &worker : *list)
            Combo(id)->addItem(worker.name, worker.id);
    }
    // These states are remembered by HoldListButtons during a read and put back afterwards, so the
    // rights need not be checked again.
    Control(1028)->setEnabled(CheckRight(m_busSend, kTaskRightAddStep, false));
    Control(1030)->setEnabled(CheckRight(m_busSend, kTaskRightDeleteStep, false));
}

// "待定" first, then the directory's visible labs.
void CFormTaskInfo::FillLabs()
{
    QComboBox *labs = Combo(2042);
    labs->clear();
    // Has no id and has to stay at index 0: FillEditorChoices selects 0 for an order without a
    // lab.
    labs->addItem(QStringLiteral("待定"));
    DOMAIN_LIST *domains = nullptr;
    BusSend<PM_ORG_GET_DOMAINS>(m_busSend, 0, &domains);
    if (domains) {
        for (const DOMAIN_ITEM *item : *domains) {
            // The upper 16 bits of kind have to be 1 and the lowest bit of attribute clear. A kind
            // of 0x00010003 shifts down to 1 and passes; an attribute of 3 has the lowest bit set,
            // so that entry is left out.
            if ((item->kind >> 16) == 1 && !(item->attribute & 1))
                labs->addItem(item->name, item->id);
        }
    }
    labs->setCurrentIndex(0);
}

// Returns an empty id when no patient is selected; OnNetRecord takes that as nothing to follow.
QString CFormTaskInfo::CurrentPatientId() const
{
    PATIENT_ID_NAME patient;
    return GetSelectedPatient(m_busSend, &patient, false) ? patient.id : QString();
}

QComboBox *CFormTaskInfo::Combo(int id) const
{
    return static_cast<QComboBox *>(Control(id));
}

QTabBar *CFormTaskInfo::Tabs(int id) const
{
    return static_cast<QTabBar *>(Control(id));
}

QString CFormTaskInfo::ChosenId(int comboId) const
{
    return LabChoices::ChosenId(Combo(comboId));
}

// An empty or unknown id leaves nothing selected, since findData gives -1 for an id the list
// lacks. On the type list 1066 a changed index also refills the products through its signal.
void CFormTaskInfo::SelectById(int comboId, const QString &id)
{
    QComboBox *box = Combo(comboId);
    box->setCurrentIndex(id.isEmpty() ? -1 : box->findData(id));
}

// The enabled state of the save button is the modified flag itself; there is no separate variable.
// Enabling or disabling 1181 anywhere therefore also decides whether ConfirmSave asks.
bool CFormTaskInfo::IsModified() const
{
    return Control(1181)->isEnabled();
}

void CFormTaskInfo::SetModified(bool modified)
{
    Control(1181)->setEnabled(modified);
}

// An empty id reads all orders of the selected patient again; any other id switches to that order.
// An order already shown returns before the save question. While a read is under way the id is
// only noted, for ShowReadOrders to pick up; an id not among the patient's orders is ignored.
void CFormTaskInfo::ShowOrders(const QString &orderId)
{
    if (!orderId.isEmpty() && orderId == m_order.GetId())
        return;
    if (!ConfirmSave())
        return;
    if (!orderId.isEmpty()) {
        if (Loading()) {
            m_wantedOrder = orderId;
        } else if (m_orderIds.contains(orderId)) {
            SelectOrderTab(orderId);
            LoadOrder(orderId);
        }
        return;
    }
    m_wantedOrder.clear();
    ReadOrders();
}

// The view empties at once; the patient's orders arrive from a worker, so a
// table another client holds leaves the window alive.
void CFormTaskInfo::ReadOrders()
{
    ShowTaskText(Control(2025), QString());
    QTabBar *tabs = Tabs(2035);
    {
        // Removing the current tab makes another one current, which would load that order through
        // OnOrderTabChanged.
        const QSignalBlocker quiet(tabs);
        while (tabs->count())
            tabs->removeTab(0);
    }
    m_orderIds.clear();
    // LoadOrder with an empty id locks the editor but leaves m_order alone, so its id is cleared
    // here. Otherwise ShowOrders would take the old order for one still shown.
    m_order.SetId(QString());
    LoadOrder(QString());
    m_steps->Refresh();
    PATIENT_ID_NAME patient;
    if (!GetSelectedPatient(m_busSend, &patient, false)) {
        // Drops a read under way.
        m_read.Read(QString(), [this](const QString &) -> CBackgroundRead::Apply { return [this] { ReleaseListButtons(); }; });
        return;
    }
    ShowTaskText(Control(1107), patient.name);
    HoldListButtons();
    // The bus and the setting are copied here, on the view's side, so the reading part of the
    // function below needs neither the view nor TaskSettings. It returns a second function, and
    // only that one touches the controls.
    const PFN_BUS_SEND busSend = m_busSend;
    const bool otherBranches = TaskSettings().bShowOuter;
    m_read.Read(patient.id, [this, busSend, otherBranches](const QString &patientId) -> CBackgroundRead::Apply {
        // Shared so that the result lives on in the returned function until that has run.
        auto read = std::make_shared<OrderRead::PatientOrders>();
        if (!OrderRead::OfPatient(busSend, patientId, otherBranches, *read))
            return [this] { OrdersNotRead(); };
        OrderRead::AskPictures(busSend, *read);
        return [this, read] { ShowReadOrders(*read); };
    });
}

// Rebuilds the tabs from a finished read and shows one order, using the steps and pictures already
// fetched instead of asking for them again.
void CFormTaskInfo::ShowReadOrders(OrderRead::PatientOrders &read)
{
    ReleaseListButtons();
    QTabBar *tabs = Tabs(2035);
    // Stays in force to the end of the method: setCurrentIndex below would otherwise read the
    // order a second time through OnOrderTabChanged.
    const QSignalBlocker quiet(tabs);
    // Tabs of orders announced while the read ran: the read has them.
    while (tabs->count())
        tabs->removeTab(0);
    m_orderIds.clear();
    // Tab, m_orderIds and read.orders share one index, and the code below and the tab handler rely
    // on it.
    for (CTaskRecord &order : read.orders) {
        m_orderIds << order.GetId();
        tabs->addTab(LabCatalogue::GetTaskTermName(order.GetCategory(), 0));
    }
    // The wish is cleared in the same step, so it applies to one read only. With orders A, B and C
    // and B wanted, the index is 1; with no wish or an unknown id it is -1, and qMax turns that
    // into the first order.
    const int wanted = m_orderIds.indexOf(std::exchange(m_wantedOrder, QString()));
    if (m_orderIds.isEmpty()) {
        m_order.SetId(QString());
        LoadOrder(QString());
        return;
    }
    const int shown = qMax(wanted, 0);
    tabs->setCurrentIndex(shown);
    ShowOrder(read.orders[shown], read.steps.value(m_orderIds[shown]), read.pictures);
}

// The view stays empty; the next patient chosen reads again.
void CFormTaskInfo::OrdersNotRead()
{
    ReleaseListButtons();
    m_wantedOrder.clear();
    ShowMessageBox(QString::fromUtf8(kOrdersNotRead), QStringLiteral("提示"));
}

// Disables the list buttons during a read and remembers their states. A second call while they are
// held has to do nothing: the buttons are disabled by then, and saving that would leave them
// disabled for good.
void CFormTaskInfo::HoldListButtons()
{
    if (!m_heldButtons.isEmpty())
        return;
    for (int id : kTaskListButtons) {
        // WA_ForceDisabled tells whether the button itself was disabled; isEnabled would also be
        // false because of a disabled parent.
        m_heldButtons.insert(id, !Control(id)->testAttribute(Qt::WA_ForceDisabled));
        Control(id)->setEnabled(false);
    }
}

// Puts the remembered states back. With nothing held it does nothing, so it can be called on each
// path that ends a read.
void CFormTaskInfo::ReleaseListButtons()
{
    for (auto held = m_heldButtons.cbegin(); held != m_heldButtons.cend(); ++held)
        Control(held.key())->setEnabled(held.value());
    m_heldButtons.clear();
}

// Only moves the tab. With the signals blocked no order is loaded; callers that want one call
// LoadOrder themselves.
void CFormTaskInfo::SelectOrderTab(const QString &orderId)
{
    QTabBar *tabs = Tabs(2035);
    const QSignalBlocker quiet(tabs);
    tabs->setCurrentIndex(m_orderIds.indexOf(orderId));
}

// The bar reports -1 when its last tab goes. If ConfirmSave refuses, the bar has already moved, so
// it is set back to the order still in the editor.
void CFormTaskInfo::OnOrderTabChanged(int index)
{
    if (index < 0 || index >= m_orderIds.size())
        return;
    if (ConfirmSave()) {
        LoadOrder(m_orderIds[index]);
        return;
    }
    SelectOrderTab(m_order.GetId());
}

// Reads one order directly, not through the background read. An empty id just empties and locks
// the editor. An order that is gone or cannot be read ends the same way, with the id in m_order
// cleared so that choosing it again is not taken for the order already shown.
void CFormTaskInfo::LoadOrder(const QString &orderId)
{
    m_feeTyped = false;
    m_steps->SetRowCount(1);
    if (orderId.isEmpty()) {
        EnableEditor(false);
        return;
    }
    CTaskRecord order;
    QList<CTaskWorkRecord> steps;
    switch (OrderRead::Order(m_busSend, orderId, order, steps)) {
    case OrderRead::Outcome::Read:
        ShowOrder(order, steps);
        return;
    case OrderRead::Outcome::Gone:
        ShowMessageBox(QString::fromUtf8(kOrderGone), QStringLiteral("提示"));
        break;
    case OrderRead::Outcome::Failed:
        ShowMessageBox(QString::fromUtf8(SystemText::kOperationFailed), QStringLiteral("提示"));
        break;
    }
    m_order.SetId(QString());
    EnableEditor(false);
}

// Shows an order that has already been read; both LoadOrder and ShowReadOrders end here. m_order
// is set first because the filling methods below take their values from it, and the right to edit
// is settled before EnableEditor, which empties the editor and so has to run before it is filled.
void CFormTaskInfo::ShowOrder(const CTaskRecord &order, QList<CTaskWorkRecord> steps, const QHash<QString, PICTURE_FILES> &pictures)
{
    m_feeTyped = false;
    m_steps->SetRowCount(1);
    m_order = order;
    for (CTaskWorkRecord &step : steps)
        FillStepRow(step, -1);
    m_steps->Refresh();
    // Two conditions: the general right to modify, and permission for this order, judged by its
    // doctor and its sending date.
    m_editable = CheckRight(m_busSend, kTaskRightModify, false)
                 && LabChoices::StaffMayChange(m_busSend, m_order.GetDoctor(), m_order.GetValue(QStringLiteral("date_send")));
    EnableEditor(m_editable);
    // Has to follow EnableEditor, which sets m_loading itself and leaves it false.
    m_loading = true;
    FillEditor(m_editable);
    RestorationGrid::Load(m_restorations, m_order.GetOtherItems(), m_editable);
    m_restorations->Refresh();
    LoadImages(pictures);
    m_loading = false;
    ShowFee();
    // Last, because ShowFee changes the fee after m_loading has been dropped; a freshly shown
    // order has to start unmodified.
    SetModified(false);
}

void CFormTaskInfo::FillEditor(bool editable)
{
    QString name = m_order.GetPatName();
    // The order's own patient name comes first; the bus is asked by patient id only when it is
    // empty.
    if (name.isEmpty()) {
        const QByteArray patient = m_order.GetPatient().toUtf8();
        BusSend<PM_PATIENT_GET_NAME>(m_busSend, patient.constData(), &name);
    }
    ShowTaskText(Control(1107), name);
    ShowTaskText(Control(2196), m_order.GetValue(QStringLiteral("jgsid")));
    FillEditorChoices(editable);
    ShowTaskText(Control(2193), m_order.GetValue(QStringLiteral("note")));
    ShowTaskText(Control(2197), m_order.GetValue(QStringLiteral("attachment")));
    QComboBox *urgency = Combo(1111);
    // The stored urgency may be a text the list does not offer; then, as for a read-only order, it
    // is shown as text.
    const int urgent = editable ? urgency->findText(m_order.GetValue(QStringLiteral("urgency"))) : -1;
    if (urgent >= 0)
        urgency->setCurrentIndex(urgent);
    else
        ShowTaskText(urgency, m_order.GetValue(QStringLiteral("urgency")));
    FillEditorDates();
    m_teeth->SetPos(m_order.GetPos());
    m_teeth->update();
    // Shown without decimals: 3.0 becomes "3".
    ShowTaskText(Control(2194), QString::asprintf("%.0f", m_order.GetQuantity()));
    ShowTaskText(Control(1112), m_order.GetValue(QStringLiteral("color")));
    ShowTaskText(Control(2198), m_order.GetValue(QStringLiteral("pos3")));
    ShowTaskText(Control(1003), m_order.GetType());
    // The branch is named only while orders of other branches are included and the order carries
    // one.
    if (TaskSettings().bShowOuter && !m_order.GetSection().isEmpty()) {
        QString branch;
        const QByteArray section = m_order.GetSection().toUtf8();
        BusSend<PM_ORG_GET_NAME>(m_busSend, section.constData(), &branch);
        ShowTaskText(Control(2068), branch);
    }
}

// For an editable order real entries are selected, so that their ids can be read back when saving.
// A read-only order only needs the names, which the lists may not contain. The order of the steps
// matters: lab, then types, then type, then products, then product, each list depending on the
// choice before it.
void CFormTaskInfo::FillEditorChoices(bool editable)
{
    const QString plant = m_order.GetPlant();
    if (editable) {
        QComboBox *labs = Combo(2042);
        // The lab is looked up by name, and index 0 stands for no lab. An empty plant gives 0; a
        // lab found at 3 gives 3; a lab the list lacks gives -1, so nothing is selected instead of
        // "待定".
        const int found = plant.isEmpty() ? 0 : labs->findText(LabCatalogue::GetLabName(plant), Qt::MatchExactly);
        labs->setCurrentIndex(found > 0 || plant.isEmpty() ? found : -1);
        FillOrderTypes();
    } else {
        ShowTaskText(Control(2042), LabCatalogue::GetLabName(plant));
    }
    for (const auto &[id, column] : {std::pair<int, const char *>{1105, "doctor"}, {1106, "salesman"}}) {
        const QString worker = m_order.GetValue(QString::fromLatin1(column));
        // The name is shown first so that a worker missing from the active list still appears; if
        // the list has the id, its entry is then selected.
        ShowTaskText(Control(id), GetWorkerName(m_busSend, worker));
        if (editable && !worker.isEmpty() && Combo(id)->findData(worker) >= 0)
            SelectById(id, worker);
    }
    if (editable) {
        SelectById(1066, m_order.GetCategory());
        // Called directly because the type list signals only a changed index. If the same index is
        // selected again, the products would otherwise not be filled for this order.
        FillProducts();
        SelectById(1065, m_order.GetType());
    } else {
        ShowTaskText(Control(1066), LabCatalogue::GetTaskTermName(m_order.GetCategory(), 0));
        ShowTaskText(Control(1065), LabCatalogue::GetTaskTermName(m_order.GetType(), 1));
    }
}

// The labels are renewed by hand because a picker whose date does not change sends no signal. This
// also disables the time of an unset date again, after EnableEditor has enabled all of them.
void CFormTaskInfo::FillEditorDates()
{
    SetDatePair(2003, 2008, m_order.GetValue(QStringLiteral("date_send")), m_order.GetValue(QStringLiteral("time_send")));
    SetDatePair(2005, 2012, m_order.GetValue(QStringLiteral("date_finish")), m_order.GetValue(QStringLiteral("time_finish")));
    SetDatePair(2004, 2011, m_order.GetValue(QStringLiteral("date_try")), m_order.GetValue(QStringLiteral("time_try")));
    UpdateDateLabel(2005);
    UpdateDateLabel(2004);
}

// Without a date, finish and try are set to the unset date, while the sending date 2003 keeps what
// it shows; the time is not looked at. A date or time that cannot be parsed leaves its control
// unchanged.
void CFormTaskInfo::SetDatePair(int dateId, int timeId, const QString &date, const QString &time)
{
    auto *picker = static_cast<QDateEdit *>(Control(dateId));
    if (date.isEmpty()) {
        if (dateId != 2003)
            picker->setDate(TaskInfoForm::UnsetDate());
        return;
    }
    QString text = date;
    // Accepts dates stored without dashes: "20240315" becomes "2024-0315" here and "2024-03-15"
    // below. left(10) then cuts off anything behind the day.
    if (text.size() > 4 && text[4] != QLatin1Char('-'))
        text.insert(4, QLatin1Char('-'));
    if (text.size() > 7 && text[7] != QLatin1Char('-'))
        text.insert(7, QLatin1Char('-'));
    const QDate day = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (day.isValid())
        picker->setDate(day);
    const QTime at = QTime::fromString(time, QStringLiteral("HH:mm:ss"));
    if (at.isValid())
        static_cast<QTimeEdit *>(Control(timeId))->setTime(at);
}

// Finds the time and the label that go with a date. 2003 has no label and is never treated as
// unset, so for it the method changes nothing. An unset date empties its label and locks its time.
void CFormTaskInfo::UpdateDateLabel(int dateId)
{
    const int timeId = dateId == 2003 ? 2008 : dateId == 2005 ? 2012 : 2011;
    const int labelId = dateId == 2005 ? 2039 : dateId == 2004 ? 2040 : 0;
    const QDate day = static_cast<QDateEdit *>(Control(dateId))->date();
    const bool unset = dateId != 2003 && day <= TaskInfoForm::UnsetDate();
    if (unset) {
        Control(timeId)->setEnabled(false);
        ShowTaskText(Control(labelId), QString());
        return;
    }
    if (!labelId)
        return;
    // Follows the date's own state, so the time of a locked order stays locked.
    Control(timeId)->setEnabled(Control(dateId)->isEnabled());
    const QTime time = static_cast<QTimeEdit *>(Control(timeId))->time();
    // Seconds are dropped before comparing: 14:30:45 counts as 14:30.
    const QDateTime target(day, QTime(time.hour(), time.minute()));
    ShowTaskText(Control(labelId), OrderDates::ElapsedText(target, HostNow(m_busSend)));
}

// Without the fee right the field is cleared and stays read-only, as EnableEditor left it. In
// clear states 1 and 2 the stored cost is shown and locked; otherwise the field can be edited if
// the order can.
void CFormTaskInfo::ShowFee()
{
    auto *fee = static_cast<QLineEdit *>(Control(2192));
    if (!CheckRight(m_busSend, kTaskRightFee, false)) {
        fee->clear();
        return;
    }
    const int state = m_order.GetClearState();
    const bool settled = state == 1 || state == 2;
    fee->setReadOnly(settled || !m_editable);
    if (settled) {
        ShowFeeAmount(m_order.GetCost());
        return;
    }
    // A fee typed when the order was saved is shown as stored and stands
    // as typed; otherwise the catalogue's prices make it.
    RecalcFee();
    const double stored = m_order.GetCost();
    // Differences below half a cent count as rounding. With 100.00 computed, a stored 100.004
    // keeps the computed amount, while a stored 120 replaces it and is marked as typed. A stored 0
    // counts as no fee, and an empty field as 0.
    if (stored != 0 && std::abs(stored - ParseAmount(fee->text()).value_or(0)) >= 0.005) {
        ShowFeeAmount(stored);
        m_feeTyped = true;
    }
}

// Empties the editor and then opens or locks it; used both for having no order and as the first
// step of showing one. m_loading marks the changes made here as not the user's and is false on
// return, so a caller that goes on filling has to set it again. The dates are only enabled or
// disabled, not reset.
void CFormTaskInfo::EnableEditor(bool enable)
{
    m_loading = true;
    for (int id : kTaskTextIds) {
        ShowTaskText(Control(id), QString());
        SetTaskReadOnly(Control(id), !enable);
    }
    // The fee stays locked even in an open editor until ShowFee has checked the right and the
    // clear state.
    SetTaskReadOnly(Control(2192), true);
    for (int id : {1112, 1111, 1066, 1065, 2068})
        ShowTaskText(Control(id), QString());
    // A read-only order may have added its lab or worker as an entry without an id; it is removed
    // here so that it is not offered for the next order.
    for (int id : {1105, 2042, 1106}) {
        DropShownTexts(Combo(id));
        Combo(id)->setCurrentIndex(-1);
    }
    for (int id : kTaskChoiceIds)
        Control(id)->setEnabled(enable);
    for (int id : kTaskDateIds)
        Control(id)->setEnabled(enable);
    for (int id : kTaskPaneButtons)
        Control(id)->setEnabled(enable);
    m_teeth->SetPos(QString());
    m_teeth->setEnabled(enable);
    m_teeth->update();
    m_images->Clear();
    m_restorations->SetRowCount(1);
    m_restorations->Refresh();
    SetModified(false);
    m_loading = false;
}

// True means the caller may go on. That includes the answer No, after which the changes are lost
// as soon as the caller empties or refills the editor. After Yes, a save button that is still
// enabled means the order was not saved, and the caller has to stay where it is.
bool CFormTaskInfo::ConfirmSave()
{
    if (!IsModified())
        return true;
    const QString question = QStringLiteral("%1加工单内容已被修改，需要保存吗？").arg(m_order.GetValue(QStringLiteral("jgsid")));
    if (ShowMessageBox(question, QStringLiteral("提示"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning)
        != QMessageBox::Yes)
        return true;
    SaveOrder();
    return !IsModified();
}

void CFormTaskInfo::OnShowOuterToggled(bool checked)
{
    // Set before ShowOrders, because ReadOrders takes the setting from here when it starts the
    // read.
    TaskSettings().bShowOuter = checked;
    Control(2125)->setVisible(checked);
    ShowOrders(QString());
    TaskSettings().Save(m_busSend);
}

void CFormTaskInfo::RemoteRefresh()
{
    m_remote->Start();
}

// Entry point for announced changes. They are ignored while no patient is selected; localEcho
// other than 0 marks a change made by this client, which the handlers treat differently from one
// made elsewhere.
void CFormTaskInfo::OnNetRecord(const NET_RECORD *record, intptr_t localEcho)
{
    if (!record || CurrentPatientId().isEmpty())
        return;
    const uint16_t code = NetEventCode(record->flags);
    // The read under way may have passed what this record changed: read again.
    if (Loading() && ChangesOrders(code)) {
        // ReadOrders is called instead of ShowOrders because it keeps m_wantedOrder, so an order
        // asked for during the first read is still shown after the second.
        ReadOrders();
        return;
    }
    switch (code) {
    case NET_LABORDER_ADDED:
        OnOrderAdded(*record, localEcho != 0);
        break;
    case NET_LABORDER_DELETED:
        OnOrderDeleted(OrderNotice::Field(*record, 0, 0), localEcho != 0);
        break;
    case NET_LABORDER_CHANGED:
        OnOrderChanged(OrderNotice::Field(*record, 0, 4), localEcho != 0);
        break;
    case NET_LABORDER_STEP_ADDED:
    case NET_LABORDER_STEP_CHANGED:
    case NET_LABORDER_STEP_DELETED:
        OnStepRecord(*record, localEcho != 0);
        break;
    case NET_LABCATALOGUE_CHANGED:
        RefreshCatalogueChoices();
        break;
    default:
        break;
    }
}

// Adds a tab for an order of the selected patient; an order already listed is not added twice. The
// order itself is not loaded here.
void CFormTaskInfo::OnOrderAdded(const NET_RECORD &record, bool localEcho)
{
    if (OrderNotice::Field(record, 1, 3) != CurrentPatientId())
        return;
    const QString orderId = OrderNotice::Field(record, 0, 3);
    if (orderId.isEmpty() || m_orderIds.contains(orderId))
        return;
    m_orderIds << orderId;
    QTabBar *tabs = Tabs(2035);
    // The first tab added to an empty bar becomes current, and that would load the order; so would
    // the move to the new tab below.
    const QSignalBlocker quiet(tabs);
    tabs->addTab(LabCatalogue::GetTaskTermName(OrderNotice::Field(record, 3, 3), 0));
    if (localEcho)
        tabs->setCurrentIndex(tabs->count() - 1);
}

// An order deleted elsewhere only loses its tab, and the editor keeps what it shows. After a
// deletion made here a neighbour is loaded, or the editor is emptied when no order is left.
void CFormTaskInfo::OnOrderDeleted(const QString &orderId, bool localEcho)
{
    const int at = m_orderIds.indexOf(orderId);
    if (at < 0)
        return;
    RemoveOrderTab(orderId, localEcho);
    if (!localEcho)
        return;
    if (m_orderIds.isEmpty()) {
        m_order.SetId(QString());
        LoadOrder(QString());
        return;
    }
    // The old position now holds the next order. Deleting B from A, B, C leaves A, C, and position
    // 1 gives C; deleting C leaves A, B, and position 2 is limited to 1, which gives B.
    const QString next = m_orderIds[qMin(at, int(m_orderIds.size()) - 1)];
    SelectOrderTab(next);
    LoadOrder(next);
}

// Id and tab go together, which keeps their indexes equal. The signals are blocked because
// removing the current tab would load its neighbour; the caller decides what is shown next.
void CFormTaskInfo::RemoveOrderTab(const QString &orderId, bool)
{
    const int at = m_orderIds.indexOf(orderId);
    if (at < 0)
        return;
    m_orderIds.removeAt(at);
    QTabBar *tabs = Tabs(2035);
    const QSignalBlocker quiet(tabs);
    tabs->removeTab(at);
}

// The question runs a nested event loop: the order shown may change while it
// is open, so the id is copied first and checked again after the answer.
void CFormTaskInfo::OnOrderChanged(const QString &orderId, bool localEcho)
{
    // Orders not in the editor need no reload, since choosing their tab reads them afresh.
    if (orderId.isEmpty() || orderId != m_order.GetId())
        return;
    const int at = m_orderIds.indexOf(orderId);
    if (at >= 0)
        Tabs(2035)->setTabText(at, LabCatalogue::GetTaskTermName(m_order.GetCategory(), 0));
    if (localEcho)
        return;
    if (IsModified()
        && ShowMessageBox(QString::fromUtf8(kChangedAskRefresh), QStringLiteral("提示"), QMessageBox::Yes | QMessageBox::No,
                          QMessageBox::Warning)
               != QMessageBox::Yes)
        return;
    if (orderId != m_order.GetId())
        return;
    SetModified(false);
    LoadOrder(orderId);
}
