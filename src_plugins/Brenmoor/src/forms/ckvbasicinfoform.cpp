#include "ckvbasicinfoform.h"

#include "cdlg_card.h"
#include "cdlg_friend.h"
#include "cdlg_newpatient.h"
#include "cdlgfirstexam.h"
#include "cdlgmodifyfirst.h"
#include "cdlgsetintroducer.h"
#include "cdlgwechat.h"
#include "netslots.h"
#include "patientbus.h"
#include "patientfile.h"
#include "patientdeletion.h"
#include "patientglobals.h"
#include "patientnotice.h"
#include "birthdate.h"

#include "checkright.h"
#include "columnlimits.h"
#include "recordsetlease.h"
#include "editdate.h"
#include "gridctrl.h"
#include "listdate.h"
#include "messagebox.h"
#include "remoterefresh.h"
#include "savewait.h"
#include "systemtexts.h"
#include "textlimit.h"
#include "waitgate.h"
#include "olbrecht.h"
#include "qznimagebox.h"
#include "workername.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QThread>
#include <QVBoxLayout>

#include <cstring>

namespace {

// Template ids of the controls, named where the code refers to them.
enum : int {
    kNewPatient = 1185, kSave = 1181, kDelete = 2015, kReadCard = 1120, kBindCard = 1119, kRemoveCard = 1108,
    kFriends = 2013, kNumber = 1101, kName = 1100, kSpell = 1107, kSex = 1112, kMobile = 1160, kDialMobile = 2081,
    kPhone = 1102, kDialPhone = 2080, kBirthday = 1115, kAge = 1103, kAddress = 1105, kZip = 1117,
    kOccupation = 1283, kWorkUnit = 1106, kEmail = 1109, kCardId = 1116, kCureKey = 1282, kCountry = 1281,
    kNation = 1284, kInsertPhoto = 1182, kCamera = 2000, kSort = 2214, kState = 2008, kRemindPhrases = 2220,
    kRemind = 1289, kKeeper = 1292, kWechat = 2084, kEditWechat = 2085, kFileState = 2086, kSeal = 2207,
    kSyncStatus = 2217, kSync = 2218, kStartDate = 2058, kFirstDoctor = 2056, kFirstDate = 2057,
    kModifyFirst = 2062, kRefuse = 2048, kTabs = 2073, kGrid = 2005, kRemoteRefresh = 2213,
    kRemoteStatus = 2061, kPatientLog = 2114, kRegistrationLogButton = 2115, kCallAnyTime = 1186, kCallOther = 1187,
    kCallTime = 1188, kCureAnyTime = 1189, kCureOther = 1190, kCureTime = 1191, kHowKnow = 1285,
    kIntroducer = 2066, kEditIntroducer = 2063, kVisitManner = 1096, kNotePhrases = 2027, kNote = 1110,
    kGms = 1113, kJws = 1114,
};

constexpr int kVisitMannerClass = 10;
constexpr int kRightAddPatient = 170;
constexpr int kRightModifyPatient = 172;
constexpr int kRightModifyFirst = 173;
constexpr int kRightModifyNumber = 174;
constexpr int kRightBindCard = 177;
constexpr int kRightDeletePatient = 180;
constexpr int kRightSeal = 181;
constexpr int kRightShowContact = 201;
constexpr int kRightModifyFirstExam = 219;

const char kNoPatient[] = "请先选择某个患者或者点击【新建患者】按钮。";
const char kBadAge[] = "年龄请输入0到200的数字！";
const char kSelectPatient[] = "请选中患者！";
const char kTimedOut[] = "请求超时！";

const QColor kTextColour(29, 83, 129);
const QColor kRemindColour(255, 0, 0);

// Keyboard order of the template; disabled controls are skipped by Qt.
const int kTabOrder[] = {
    kNumber, kCureKey, kName, kSpell, kSex, kAge, kBirthday, kCountry, kNation, kCardId, kMobile, kPhone,
    kAddress, kZip, kEmail, kKeeper, kWorkUnit, kCallTime, kCureTime, kNote, kState, kGms, kJws, kInsertPhoto,
    kSave, kRemoveCard, kCamera, kBindCard, kNewPatient, kFriends, kNotePhrases, kSort, kRefuse, kDelete,
    kModifyFirst, kHowKnow, kIntroducer, kEditIntroducer, kDialPhone, kDialMobile, kEditWechat, kReadCard,
    kRemind, kRemindPhrases, kOccupation, kPatientLog, kRegistrationLogButton, kSeal, kRemoteRefresh, kSync,
};

// Buttons that change data, hidden at a self-service station.
const int kDataButtons[] = {kNewPatient, kSave, kDelete, kReadCard, kBindCard, kRemoveCard, kFriends,
                            kInsertPhoto, kCamera, kSync, kEditWechat, kSeal, kModifyFirst};

// The contact fields shown as asterisks without right 201.
const int kContactFields[] = {kMobile, kPhone, kAddress, kZip, kEmail, kWorkUnit};

// The one-line edits written as they are into a patient column.
struct ColumnEdit {
    const char *column;
    int id;
};
const ColumnEdit kColumnEdits[] = {{"address", kAddress},     {"zip", kZip},       {"work_unit", kWorkUnit},
                                   {"mobile", kMobile},       {"phone", kPhone},   {"email", kEmail},
                                   {"cureKey", kCureKey},     {"keeper", kKeeper}, {"OKTimeCall", kCallTime},
                                   {"OKTimeCure", kCureTime}, {"cardid", kCardId}};

// Every control that shows a text column of the patient.
const ColumnEdit kTextColumns[] = {
    {"name", kName},       {"spell", kSpell},       {"sex", kSex},           {"sort", kSort},
    {"country", kCountry}, {"nation", kNation},     {"occupation", kOccupation}, {"address", kAddress},
    {"zip", kZip},         {"work_unit", kWorkUnit}, {"mobile", kMobile},    {"phone", kPhone},
    {"email", kEmail},     {"note", kNote},         {"GMS", kGms},           {"JWS", kJws},
    {"cureKey", kCureKey}, {"keeper", kKeeper},     {"OKTimeCall", kCallTime}, {"OKTimeCure", kCureTime},
    {"cardid", kCardId},   {"remind", kRemind}};

QString Text(const char *text)
{
    return QString::fromUtf8(text);
}

// A column of the current patient as held; reading never adds it to the map.
QString BasicInfoColumn(const char *column)
{
    return CurrentPatient.GetValueMap()->value(QLatin1String(column));
}

// The log line of a changed patient, as the row now stands.
QString ChangedPatientLogNote(CPatientRecord &record)
{
    const auto column = [&record](const char *name) { return record.GetValueMap()->value(QLatin1String(name)); };
    return QStringLiteral("姓名：%1，电话：%2,手机：%3,初诊日期：%4")
        .arg(column("name"), column("phone"), column("mobile"), column("first_date"));
}

// Integer columns read as their leading decimal number, as the typed getters do.
int IntColumn(const char *column)
{
    return atoi(BasicInfoColumn(column).toUtf8().constData());
}

int ThisYear()
{
    return HostNow(PatientBus()).date().year();
}

// A field of a workstation record's data: NUL-ended text at offset, within the length.
QString NetField(const QByteArray &data, int offset)
{
    return ReadNetText(data, offset, NET_ID_FIELD_SIZE);
}

QPixmap TelephonePicture(const QColor &colour)
{
    QPixmap picture(18, 18);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(colour);
    QFont font = painter.font();
    font.setPixelSize(15);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, QString(QChar(0x260E)));
    return picture;
}

} // namespace

// ---- building the window ---------------------------------------------------------

CKvBasicInfoForm::CKvBasicInfoForm(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("患者信息"));
    // Only a reply marks the patient as refreshed, one after the time-out too.
    m_syncRefresh = new CRemoteRefresh([] { return QStringLiteral("patient"); },
                                       [this](CRemoteRefresh::State state, int result) {
                                           if (state != CRemoteRefresh::State::Asking)
                                               OnSyncAnswer(state == CRemoteRefresh::State::TimedOut ? -1 : result);
                                       },
                                       m_syncTimeout, this);
    m_syncRefresh->KeepLateAnswers();
    BuildControls();
    SetUp();
}

CKvBasicInfoForm::~CKvBasicInfoForm() = default;

template <class Widget>
Widget *CKvBasicInfoForm::Add(int id, Widget *control)
{
    m_controls.insert(id, control);
    return control;
}

QLineEdit *CKvBasicInfoForm::NewEdit(int id)
{
    return Add(id, new QLineEdit);
}

QComboBox *CKvBasicInfoForm::NewCombo(int id, bool editable, int termClass)
{
    auto *combo = Add(id, new QComboBox);
    combo->setEditable(editable);
    if (termClass) {
        TERM_LIST terms;
        BusSend<PM_TERM_LIST>(PatientBus(), termClass, &terms);
        for (const TERM_ITEM *term : terms) {
            if (term)
                combo->addItem(term->name);
        }
        combo->setCurrentIndex(-1);
    }
    return combo;
}

QAbstractButton *CKvBasicInfoForm::NewButton(int id, const char *caption)
{
    return Add(id, new QPushButton(Text(caption)));
}

QLabel *CKvBasicInfoForm::NewStatic(int id)
{
    return Add(id, new QLabel);
}

void CKvBasicInfoForm::BuildControls()
{
    auto *content = new QWidget;
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::Base, Qt::white);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, kTextColour);
    content->setPalette(palette);
    content->setAutoFillBackground(true);
    content->setFont(QFont(QStringLiteral("宋体"), 9));

    auto *column = new QVBoxLayout(content);
    for (QWidget *part : {BuildHeader(), BuildFields(), BuildStatus(), BuildHistory(), BuildVisitDetails(),
                          BuildNotes()})
        column->addWidget(part);
    column->addStretch();

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    ConnectChanges();
    SetTabOrder();
}

QWidget *CKvBasicInfoForm::BuildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    const struct {
        int id;
        const char *caption;
    } buttons[] = {{kNewPatient, "新增患者"}, {kSave, "保存修改"}, {kDelete, "删除患者"}, {kReadCard, "读磁卡(F1)"},
                   {kBindCard, "绑定磁卡"},  {kRemoveCard, "取消磁卡"}, {kFriends, "亲友关系"}};
    for (const auto &button : buttons)
        row->addWidget(NewButton(button.id, button.caption));
    row->addStretch();
    return header;
}

QWidget *CKvBasicInfoForm::BuildFields()
{
    auto *fields = new QWidget;
    auto *grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto label = [](const char *text) { return new QLabel(Text(text)); };
    const auto put = [&](int row, int col, const char *caption, QWidget *control, int span = 1) {
        grid->addWidget(label(caption), row, col);
        grid->addWidget(control, row, col + 1, 1, span);
    };
    const auto dialled = [&](int editId, int dialId) {
        auto *box = new QWidget;
        auto *line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(NewEdit(editId));
        auto *dial = static_cast<QPushButton *>(NewButton(dialId, "拨"));
        QIcon icon;
        icon.addPixmap(TelephonePicture(QColor(0, 0, 255)), QIcon::Normal);
        icon.addPixmap(TelephonePicture(Qt::gray), QIcon::Disabled);
        dial->setIcon(icon);
        dial->setText(QString());
        dial->setToolTip(Text("拨"));
        dial->setFixedSize(24, 22);
        line->addWidget(dial);
        return box;
    };
    m_birthday = Add(kBirthday, new CEditDate);
    auto *sex = NewCombo(kSex, true);
    sex->addItems({Text("男"), Text("女")});
    auto *state = NewCombo(kState, false);
    state->addItems({Text("尚未开始"), Text("正在治疗"), Text("治疗结束")});

    put(0, 0, "病历号", NewEdit(kNumber));
    put(0, 2, "姓名", NewEdit(kName));
    put(0, 4, "拼音码", NewEdit(kSpell));
    put(1, 0, "性别", sex);
    put(1, 2, "手机", dialled(kMobile, kDialMobile));
    put(1, 4, "电话", dialled(kPhone, kDialPhone));
    put(2, 0, "生日", m_birthday);
    put(2, 2, "年龄", NewEdit(kAge));
    put(2, 4, "邮编", NewEdit(kZip));
    put(3, 0, "地址", NewEdit(kAddress), 5);
    put(4, 0, "职业", NewCombo(kOccupation, true, 51));
    put(4, 2, "工作单位", NewEdit(kWorkUnit), 3);
    put(5, 0, "Email", NewEdit(kEmail));
    put(5, 2, "身份证", NewEdit(kCardId));
    put(5, 4, "医疗证", NewEdit(kCureKey));
    put(6, 0, "国籍", NewCombo(kCountry, true, 7));
    put(6, 2, "民族", NewCombo(kNation, true, 8));
    put(6, 4, "患者分类", NewCombo(kSort, true, 43));
    put(7, 0, "患者状态", state);
    put(7, 2, "陪同人或家长", NewEdit(kKeeper), 3);

    m_photoFrame = Add(2051, new QWidget);
    m_photoFrame->setFixedSize(120, 150);
    m_photoFrame->installEventFilter(this);
    grid->addWidget(m_photoFrame, 0, 6, 6, 2, Qt::AlignCenter);
    grid->addWidget(NewButton(kInsertPhoto, "插入照片"), 6, 6);
    grid->addWidget(NewButton(kCamera, "摄像头"), 6, 7);

    auto *remind = new QGroupBox(Text(" 治疗禁忌及提醒 "));
    auto *remindLayout = new QVBoxLayout(remind);
    auto *phrases = NewCombo(kRemindPhrases, false, 50);
    phrases->model()->sort(0);
    phrases->setCurrentIndex(-1);
    remindLayout->addWidget(phrases);
    auto *memo = Add(kRemind, new QPlainTextEdit);
    QPalette red = memo->palette();
    red.setColor(QPalette::Text, kRemindColour);
    memo->setPalette(red);
    memo->setFixedHeight(60);
    remindLayout->addWidget(memo);
    grid->addWidget(remind, 8, 0, 1, 8);
    return fields;
}

QWidget *CKvBasicInfoForm::BuildStatus()
{
    auto *status = new QWidget;
    auto *grid = new QGridLayout(status);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto label = [](const char *text) { return new QLabel(Text(text)); };
    grid->addWidget(label("微信号："), 0, 0);
    grid->addWidget(NewStatic(kWechat), 0, 1);
    grid->addWidget(NewButton(kEditWechat, "编辑微信号"), 0, 2);
    grid->addWidget(label("档案状态："), 0, 3);
    grid->addWidget(NewStatic(kFileState), 0, 4);
    grid->addWidget(NewButton(kSeal, "档案封存"), 0, 5);
    grid->addWidget(NewStatic(kSyncStatus), 0, 6);
    grid->addWidget(NewButton(kSync, "同步更新患者信息"), 0, 7);
    grid->addWidget(label("建档日期："), 1, 0);
    grid->addWidget(NewStatic(kStartDate), 1, 1);
    grid->addWidget(label("初诊医生："), 1, 2);
    grid->addWidget(NewStatic(kFirstDoctor), 1, 3);
    grid->addWidget(label("初诊日期："), 1, 4);
    grid->addWidget(NewStatic(kFirstDate), 1, 5);
    grid->addWidget(NewButton(kModifyFirst, "修改"), 1, 6);
    grid->addWidget(Add(kRefuse, new QCheckBox(Text("该患者拒绝接受短信"))), 1, 7);
    Button(kSync)->hide();
    Button(kModifyFirst)->hide();
    return status;
}

QWidget *CKvBasicInfoForm::BuildHistory()
{
    auto *history = new QWidget;
    auto *column = new QVBoxLayout(history);
    column->setContentsMargins(0, 0, 0, 0);
    m_tabs = Add(kTabs, new QTabBar);
    m_tabs->setDrawBase(false);
    column->addWidget(m_tabs);
    m_history.Create(history, kGrid);
    m_history.Grid()->setMinimumHeight(150);
    Add(kGrid, static_cast<QWidget *>(m_history.Grid()));
    column->addWidget(m_history.Grid());
    auto *row = new QHBoxLayout;
    row->addWidget(NewButton(kRemoteRefresh, "远程刷新"));
    row->addWidget(NewStatic(kRemoteStatus));
    row->addStretch();
    row->addWidget(NewButton(kPatientLog, "查看患者操作日志"));
    row->addWidget(NewButton(kRegistrationLogButton, "查看挂号操作日志"));
    column->addLayout(row);
    Button(kRemoteRefresh)->hide();
    return history;
}

QWidget *CKvBasicInfoForm::BuildVisitDetails()
{
    auto *details = new QWidget;
    auto *grid = new QGridLayout(details);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto radio = [&](int id, const char *caption) {
        auto *button = Add(id, new QRadioButton(Text(caption)));
        button->setFocusPolicy(Qt::ClickFocus);
        return button;
    };
    const auto times = [&](int row, const char *caption, int anyTime, int other, int edit) {
        auto *box = new QWidget;
        auto *line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(radio(anyTime, "随时"));
        line->addWidget(radio(other, "其他"));
        line->addWidget(NewEdit(edit));
        grid->addWidget(new QLabel(Text(caption)), row, 0);
        grid->addWidget(box, row, 1, 1, 3);
    };
    times(0, "方便的联系时间", kCallAnyTime, kCallOther, kCallTime);
    times(1, "方便的就诊时间", kCureAnyTime, kCureOther, kCureTime);
    grid->addWidget(Add(1097, new QLabel(Text("知晓方式"))), 2, 0);
    grid->addWidget(NewCombo(kHowKnow, true, 11), 2, 1);
    grid->addWidget(new QLabel(Text("介绍人")), 2, 2);
    auto *introducer = new QHBoxLayout;
    auto *name = NewEdit(kIntroducer);
    name->setReadOnly(true);
    introducer->addWidget(name);
    introducer->addWidget(NewButton(kEditIntroducer, "修改"));
    grid->addLayout(introducer, 2, 3);
    auto *manner = new QHBoxLayout;
    manner->setSpacing(5);
    manner->addWidget(Add(kVisitManner, new QLabel(Text("就诊方式"))));
    m_visitManner.Create(kVisitMannerClass, details, manner, [this] { OnFieldChanged(kVisitManner); });
    manner->addStretch();
    grid->addLayout(manner, 3, 0, 1, 4);
    return details;
}

QWidget *CKvBasicInfoForm::BuildNotes()
{
    auto *notes = new QWidget;
    auto *grid = new QGridLayout(notes);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(Text("备  注")), 0, 0);
    grid->addWidget(NewCombo(kNotePhrases, false, 18), 0, 1, 1, 3);
    auto *note = Add(kNote, new QPlainTextEdit);
    note->setFixedHeight(60);
    grid->addWidget(note, 1, 0, 1, 4);
    grid->addWidget(new QLabel(Text("过敏史")), 2, 0);
    grid->addWidget(NewEdit(kGms), 2, 1);
    grid->addWidget(new QLabel(Text("既往史")), 2, 2);
    grid->addWidget(NewEdit(kJws), 2, 3);
    for (int id : {kGms, kJws}) {
        Edit(id)->setReadOnly(true);
        Edit(id)->setEnabled(false);
    }
    grid->addWidget(new QLabel(Text("以下过敏史和既往史是为了兼容老版本，只能查看，录入请使用病历首页")), 3, 0, 1, 4);
    return notes;
}

void CKvBasicInfoForm::ConnectChanges()
{
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        const int id = it.key();
        if (auto *edit = qobject_cast<QLineEdit *>(it.value()); edit && id >= 1101 && id <= 1292)
            connect(edit, &QLineEdit::textChanged, this, [this, id] { OnFieldChanged(id); });
        if (auto *memo = qobject_cast<QPlainTextEdit *>(it.value()))
            connect(memo, &QPlainTextEdit::textChanged, this, [this, id] { OnFieldChanged(id); });
        // A combo with an edit field reports edits by its text only: when the
        // field loses focus Qt selects the entry matching the text shown and
        // reports it as chosen, which changes nothing.
        if (auto *combo = qobject_cast<QComboBox *>(it.value())) {
            if (!combo->isEditable())
                connect(combo, &QComboBox::activated, this, [this, id] { OnFieldChanged(id); });
            else if (id <= 2214)
                connect(combo, &QComboBox::editTextChanged, this, [this, id] { OnFieldChanged(id); });
        }
    }
    connect(Edit(kName), &QLineEdit::textChanged, this, [this] { OnNameChanged(); });
    connect(m_birthday, &QLineEdit::textChanged, this, [this] { OnBirthdayChanged(); });
    for (int id : {kCallAnyTime, kCallOther, kCureAnyTime, kCureOther})
        connect(Button(id), &QAbstractButton::clicked, this, [this] { OnRadioClicked(); });
    connect(Button(kRefuse), &QAbstractButton::clicked, this, [this] { OnFieldChanged(kRefuse); });

    const struct {
        int id;
        void (CKvBasicInfoForm::*action)();
    } actions[] = {
        {kNewPatient, &CKvBasicInfoForm::OnNewPatient},
        {kReadCard, &CKvBasicInfoForm::OnReadCard},
        {kBindCard, &CKvBasicInfoForm::OnBindCard},
        {kRemoveCard, &CKvBasicInfoForm::OnRemoveCard},
        {kFriends, &CKvBasicInfoForm::OnFriends},
        {kModifyFirst, &CKvBasicInfoForm::OnModifyFirst},
        {kEditWechat, &CKvBasicInfoForm::OnWeChat},
        {kEditIntroducer, &CKvBasicInfoForm::OnIntroducer},
        {kCamera, &CKvBasicInfoForm::OnCamera},
        {kInsertPhoto, &CKvBasicInfoForm::OnInsertPhoto},
        {kDelete, &CKvBasicInfoForm::DeletePatient},
        {kSeal, &CKvBasicInfoForm::ToggleSeal},
        {kSync, &CKvBasicInfoForm::RequestPatientSync},
        {kRemoteRefresh, &CKvBasicInfoForm::RequestRemoteRefresh},
        {kPatientLog, &CKvBasicInfoForm::OnPatientLog},
        {kRegistrationLogButton, &CKvBasicInfoForm::OnRegistrationLog},
    };
    for (const auto &entry : actions)
        connect(Button(entry.id), &QAbstractButton::clicked, this, entry.action);
    connect(Button(kSave), &QAbstractButton::clicked, this, [this] { SavePatient(); });
    connect(Button(kDialPhone), &QAbstractButton::clicked, this, [this] { OnDial(kPhone); });
    connect(Button(kDialMobile), &QAbstractButton::clicked, this, [this] { OnDial(kMobile); });
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { FillHistoryGrid(); });
    connect(m_history.Grid(), &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        if (nm.code == NM_DBLCLK)
            OnGridDoubleClick(nm.iRow);
    });
}

void CKvBasicInfoForm::SetTabOrder()
{
    QWidget *previous = nullptr;
    for (int id : kTabOrder) {
        QWidget *control = Control(id);
        if (previous && control)
            setTabOrder(previous, control);
        if (control)
            previous = control;
    }
}

// The set-up of the view, once: what it offers is fixed from here on.
void CKvBasicInfoForm::SetUp()
{
    if (IsSelfMode()) {
        for (int id : kDataButtons)
            Control(id)->hide();
    }
    m_birthday->Init(QString::fromLatin1(CEditDate::DateMask), QString());
    ApplyRights();
    const struct {
        const char *text;
        int kind;
    } tabs[] = {{"历次挂号记录", CHistoryGrid::Registrations},
                {"历次预约记录", CHistoryGrid::Bookings},
                {"首诊检查记录", CHistoryGrid::FirstExams},
                {"亲友关系", CHistoryGrid::Relatives}};
    {
        const QSignalBlocker quiet(m_tabs);
        for (const auto &tab : tabs) {
            if (tab.kind == CHistoryGrid::FirstExams && !PatientParameters.firstExam)
                continue;
            m_tabs->setTabData(m_tabs->addTab(Text(tab.text)), tab.kind);
        }
        m_tabs->setCurrentIndex(0);
    }
    if (!PatientOptions.bCaller) {
        Enable(kDialPhone, false);
        Enable(kDialMobile, false);
    }
    m_chainMode = GetParameter("IsChainMode").toInt() != 0;
    int32_t headOffice = 0;
    BusSend<PM_HOST_IS_HEAD_OFFICE>(PatientBus(), 0, &headOffice);
    m_headOffice = headOffice != 0;
    if (m_chainMode && !m_headOffice) {
        Button(kRemoteRefresh)->show();
        Button(kSync)->show();
    }
    ShowPatient();
}

void CKvBasicInfoForm::ApplyRights()
{
    if (!CheckRight(PatientBus(), kRightShowContact, false)) {
        for (int id : kContactFields) {
            Edit(id)->setEchoMode(QLineEdit::Password);
            Edit(id)->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
        }
    }
    if (CheckRight(PatientBus(), kRightModifyFirst, false))
        Button(kModifyFirst)->show();
    Enable(kSave, false);
    if (!CheckRight(PatientBus(), kRightSeal, false))
        Button(kSeal)->hide();
}

// ---- controls ------------------------------------------------------------------------

QLineEdit *CKvBasicInfoForm::Edit(int id) const
{
    return qobject_cast<QLineEdit *>(Control(id));
}

QComboBox *CKvBasicInfoForm::Combo(int id) const
{
    return qobject_cast<QComboBox *>(Control(id));
}

QAbstractButton *CKvBasicInfoForm::Button(int id) const
{
    return qobject_cast<QAbstractButton *>(Control(id));
}

QLabel *CKvBasicInfoForm::Static(int id) const
{
    return qobject_cast<QLabel *>(Control(id));
}

QPlainTextEdit *CKvBasicInfoForm::Memo(int id) const
{
    return qobject_cast<QPlainTextEdit *>(Control(id));
}

void CKvBasicInfoForm::Enable(int id, bool enable)
{
    if (QWidget *control = Control(id))
        control->setEnabled(enable);
}

// ---- showing the patient ---------------------------------------------------------------

// A text the column cannot hold is refused while typed, not at the save;
// the save checks the memos again.
void CKvBasicInfoForm::LimitTextEdits()
{
    if (m_editsLimited)
        return;
    CRecordsetLease lease(PatientBus());
    if (!lease)
        return;
    for (const ColumnEdit &text : kTextColumns) {
        const int length = CColumnLimits::MaxLength(lease.Get(), QStringLiteral("patient"), QLatin1String(text.column));
        if (length <= 0)
            continue;
        CTextLimit::Set(Control(text.id), length);
        if (Memo(text.id))
            m_memoLimits.insert(text.id, length);
    }
    m_editsLimited = true;
}

// A memo longer than its column: said with the field's name, nothing saved.
bool CKvBasicInfoForm::MemosFit()
{
    for (const ColumnEdit &text : kTextColumns) {
        const int length = m_memoLimits.value(text.id);
        if (length <= 0 || Memo(text.id)->toPlainText().size() <= length)
            continue;
        const TABLE_FIELD *field = m_shown.FindField(QLatin1String(text.column));
        ShowMessageBox(QString::fromUtf8(SystemText::kTooLong) + (field ? field->caption : QLatin1String(text.column)),
                       QString());
        Memo(text.id)->setFocus();
        return false;
    }
    return true;
}

void CKvBasicInfoForm::ShowPatient()
{
    // The values the form starts from: its save writes only what the user
    // changed since, on condition the row still holds these.
    m_shown = CurrentPatient;
    LimitTextEdits();
    Enable(kSave, false);
    LoadPhoto();
    m_synced = false;
    Enable(kSync, true);
    Edit(kNumber)->setText(BasicInfoColumn("str1"));
    Enable(kNumber, CheckRight(PatientBus(), kRightModifyNumber, false) &&
                        (PatientParameters.IsBrisko() || BasicInfoColumn("section").isEmpty()));
    const bool hasCard = !BasicInfoColumn("card").isEmpty();
    Enable(kRemoveCard, hasCard);
    Enable(kBindCard, !hasCard);
    ShowTexts();
    ShowFileState();
    ClearVisitManner();
    SetVisitManner(BasicInfoColumn("style"), kVisitMannerClass);
    SelectHowKnow(BasicInfoColumn("howKnow"));
    Edit(kIntroducer)->setText(PatientName(BasicInfoColumn("assist_doctor")));
    ShowContactTimes();
    DDX_CmEdit(false, *m_birthday, m_birthdayText);
    const int state = IntColumn("state");
    Combo(kState)->setCurrentIndex(state >= 0 && state < Combo(kState)->count() ? state : -1);
    Static(kStartDate)->setText(ListDate(BasicInfoColumn("start_patient")));
    Static(kFirstDate)->setText(ListDate(BasicInfoColumn("first_date")));
    Static(kFirstDoctor)->setText(GetWorkerName(PatientBus(), BasicInfoColumn("first_doctor")));
    Enable(kSave, false);
    FillHistoryGrid();
}

// Age shown for a birth year: empty when unknown or outside 1 to 99.
void CKvBasicInfoForm::ShowTexts()
{
    const int birthYear = IntColumn("birthday");
    const int age = ThisYear() - birthYear + 1;
    for (const ColumnEdit &text : kTextColumns) {
        const QString value = BasicInfoColumn(text.column);
        if (QLineEdit *edit = Edit(text.id)) {
            edit->setText(value);
        } else if (QComboBox *combo = Combo(text.id)) {
            combo->setCurrentIndex(-1);
            combo->setEditText(value);
        } else if (QPlainTextEdit *memo = Memo(text.id)) {
            memo->setPlainText(value);
        }
    }
    Edit(kAge)->setText(birthYear != 0 && age >= 1 && age <= 99 ? QString::number(age) : QString());
    m_birthdayText = BasicInfoColumn("birthdaydate");
    Static(kWechat)->setText(BasicInfoColumn("wechat"));
}

void CKvBasicInfoForm::ShowFileState()
{
    const bool none = CurrentPatient.IsEmpty();
    const bool normal = BasicInfoColumn("bStop").startsWith(QLatin1Char('0'));
    Static(kFileState)->setText(none ? QString() : Text(normal ? "正常" : "封存"));
    Button(kSeal)->setText(Text(none || normal ? "档案封存" : "档案解封"));
    Enable(kSeal, !none);
}

void CKvBasicInfoForm::ShowContactTimes()
{
    const bool callAnyTime = IntColumn("bAnyTimeCall") != 0;
    const bool cureAnyTime = IntColumn("bAnyTimeCure") != 0;
    static_cast<QRadioButton *>(Button(callAnyTime ? kCallAnyTime : kCallOther))->setChecked(true);
    static_cast<QRadioButton *>(Button(cureAnyTime ? kCureAnyTime : kCureOther))->setChecked(true);
    Enable(kCallTime, !callAnyTime);
    Enable(kCureTime, !cureAnyTime);
    Button(kRefuse)->setChecked(IntColumn("bRefuse") != 0);
}

// An empty value selects nothing: it would match every entry and be saved as the first.
void CKvBasicInfoForm::SelectHowKnow(const QString &howKnow)
{
    QComboBox *combo = Combo(kHowKnow);
    combo->setCurrentIndex(-1);
    if (!howKnow.isEmpty()) {
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemText(i).startsWith(howKnow, Qt::CaseInsensitive)) {
                combo->setCurrentIndex(i);
                return;
            }
        }
    }
    combo->setEditText(howKnow);
}

QString CKvBasicInfoForm::GetVisitManner(int classId) const
{
    return m_visitManner.Get(classId);
}

void CKvBasicInfoForm::SetVisitManner(const QString &text, int classId)
{
    m_visitManner.Set(text, classId);
}

void CKvBasicInfoForm::ClearVisitManner()
{
    m_visitManner.Clear();
}

// ---- change tracking ---------------------------------------------------------------------

void CKvBasicInfoForm::OnFieldChanged(unsigned controlId)
{
    if (controlId == kNotePhrases)
        AppendPhrase(kNotePhrases, kNote);
    else if (controlId == kRemindPhrases)
        AppendPhrase(kRemindPhrases, kRemind);
    if (!m_chainMode || m_synced || m_headOffice)
        Enable(kSave, true);
    else
        Static(kSyncStatus)->setText(Text("请先同步患者，再修改患者信息！"));
}

void CKvBasicInfoForm::AppendPhrase(int listId, int memoId)
{
    QPlainTextEdit *memo = Memo(memoId);
    memo->setPlainText(memo->toPlainText() + Combo(listId)->currentText());
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
}

void CKvBasicInfoForm::OnNameChanged()
{
    Edit(kSpell)->setText(COlbrecht::C2E(Edit(kName)->text()));
    Enable(kSave, true);
}

// A whole birth date shows the age it gives at once.
void CKvBasicInfoForm::OnBirthdayChanged()
{
    const int year = BirthDate::YearOf(m_birthday->GetData(), HostNow(PatientBus()).date());
    if (year > 0)
        Edit(kAge)->setText(QString::number(BirthDate::NominalAge(year, ThisYear())));
}

void CKvBasicInfoForm::OnRadioClicked()
{
    Enable(kCallTime, !Button(kCallAnyTime)->isChecked());
    Enable(kCureTime, !Button(kCureAnyTime)->isChecked());
    OnFieldChanged(kCallAnyTime);
}

bool CKvBasicInfoForm::IsModified() const
{
    return Control(kSave)->isEnabled();
}

bool CKvBasicInfoForm::AskSaveChanges()
{
    if (IsSelfMode() || !IsModified())
        return true;
    const QString question = QStringLiteral("%1 数据已被修改，需要保存吗？").arg(BasicInfoColumn("name"));
    if (!AskYesNo(question, QString()))
        return true;
    return SavePatient();
}

// ---- photo --------------------------------------------------------------------------------

void CKvBasicInfoForm::LoadPhoto()
{
    m_photoSize = QSize();
    const QString photo = BasicInfoColumn("photo");
    if (!photo.isEmpty()) {
        PICTURE_FILES files;
        const QByteArray id = photo.toUtf8();
        BusSend<PM_IMAGE_GET_FILES>(PatientBus(), id.constData(), &files);
        if (!files.imagePath.isEmpty()) {
            // Decoded no larger than the frame it is stretched over.
            const QSize frame = (QSizeF(m_photoFrame->size()) * m_photoFrame->devicePixelRatioF()).toSize();
            m_photoSize = CQZNImageBox::DrawImage(files.imagePath, m_photo, frame);
            if (m_photoSize.width() <= 0 || m_photoSize.height() <= 0) {
                m_photoSize = QSize();
                ShowMessageBox(Text("无法显示图像文件：") + files.imagePath, QString());
            }
        }
    }
    m_photoFrame->update();
}

bool CKvBasicInfoForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_photoFrame && event->type() == QEvent::Paint) {
        PaintPhoto(m_photoFrame);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The photo stretched over the whole frame, whatever its proportions.
void CKvBasicInfoForm::PaintPhoto(QWidget *frame)
{
    QPainter painter(frame);
    QRect rect = frame->rect().adjusted(0, 0, -1, -1);
    painter.setPen(Qt::black);
    painter.drawRect(rect);
    rect.adjust(1, 1, 0, 0);
    if (m_photoSize.width() > 0 && m_photoSize.height() > 0) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(rect, m_photo);
    } else {
        painter.fillRect(rect, Qt::white);
    }
}

// ---- buttons ------------------------------------------------------------------------------

void CKvBasicInfoForm::OnNewPatient()
{
    if (!AskSaveChanges() || !CheckRight(PatientBus(), kRightAddPatient, true))
        return;
    CDlg_NewPatient dialog(true, false, nullptr);
    dialog.exec();
}

void CKvBasicInfoForm::OnReadCard()
{
    CDlg_Card dialog;
    dialog.exec();
}

void CKvBasicInfoForm::OnBindCard()
{
    if (!CheckRight(PatientBus(), kRightBindCard, true))
        return;
    CDlg_Card dialog;
    dialog.patientId = CurrentPatient.GetId();
    if (dialog.exec() == QDialog::Accepted) {
        Enable(kRemoveCard, true);
        Enable(kBindCard, false);
    }
}

void CKvBasicInfoForm::OnRemoveCard()
{
    if (ShowMessageBox(Text("确定要删除磁卡？"), Text("提示"), QMessageBox::Yes | QMessageBox::No,
                       QMessageBox::Question) != QMessageBox::Yes ||
        !CheckRight(PatientBus(), kRightBindCard, true))
        return;
    const QString id = CurrentPatient.GetId();
    if (!SaveWaiting(this, nullptr, [&] { return PatientFile::ClearCard(id); }))
        return;
    CurrentPatient.SetStoredValue(QStringLiteral("card"), QString());
    ShowMessageBox(Text("卡号已删除!"), QString());
    Enable(kRemoveCard, false);
    Enable(kBindCard, true);
}

void CKvBasicInfoForm::OnFriends()
{
    CDlg_Friend dialog;
    dialog.patientId = CurrentPatient.GetId();
    dialog.exec();
}

void CKvBasicInfoForm::OnModifyFirst()
{
    if (CurrentPatient.IsEmpty())
        return;
    CDlgModifyFirst dialog;
    dialog.exec();
}

void CKvBasicInfoForm::OnWeChat()
{
    if (CurrentPatient.IsEmpty())
        return;
    CDlgWeChat dialog;
    dialog.exec();
}

void CKvBasicInfoForm::OnIntroducer()
{
    if (CurrentPatient.IsEmpty()) {
        ShowMessageBox(Text(kSelectPatient), QString());
        return;
    }
    CDlgSetIntroducer dialog;
    if (dialog.exec() == QDialog::Accepted)
        Edit(kIntroducer)->setText(PatientName(BasicInfoColumn("assist_doctor")));
}

void CKvBasicInfoForm::OnDial(int editId)
{
    const QByteArray number = Edit(editId)->text().toUtf8();
    if (number.isEmpty()) {
        ShowMessageBox(Text("电话号码为空，无法拨号！"), QString());
        return;
    }
    BusSend<PM_PATIENT_DIAL>(PatientBus(), number.constData(), 0);
}

void CKvBasicInfoForm::OnInsertPhoto()
{
    QString pictureId;
    PICTURE_FILES files;
    BusSend<PM_IMAGE_SELECT>(PatientBus(), &pictureId, &files);
    if (pictureId.isEmpty())
        return;
    const QString id = CurrentPatient.GetId();
    if (!SaveWaiting(this, nullptr, [&] { return PatientFile::SetPhoto(id, pictureId); }))
        return;
    CurrentPatient.SetStoredValue(QStringLiteral("photo"), pictureId);
    LoadPhoto();
}

void CKvBasicInfoForm::OnCamera()
{
    BusSend<PM_XRAY_ACQUIRE>(PatientBus(), PatientModule(), 0);
}

// ---- saving, deleting, sealing --------------------------------------------------------------

bool CKvBasicInfoForm::SavePatient()
{
    if (CurrentPatient.IsEmpty()) {
        ShowMessageBox(Text(kNoPatient), QString());
        return false;
    }
    std::optional<QString> number;
    bool checkNumber = false;
    if (Control(kNumber)->isEnabled()) {
        const QString typed = Edit(kNumber)->text().trimmed();
        if (typed.isEmpty()) {
            number = QString();
        } else if (typed != BasicInfoColumn("str1")) {
            number = typed;
            checkNumber = true;
        }
    }
    if (!CheckRight(PatientBus(), kRightModifyPatient, true))
        return false;
    int birthYear = 0;
    if (!ReadBirthYear(birthYear) || !MemosFit())
        return false;
    switch (StoreFormToPatient(birthYear, number, checkNumber)) {
    case StoreOutcome::Done:
        ShowPatient();
        break;
    case StoreOutcome::NumberTaken:
        ShowMessageBox(Text("已存在相同病历号，请重新输入！"), QString());
        return false;
    case StoreOutcome::ChangedElsewhere:
        // Another desk's change stays; the form shows it again.
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), QString());
        PatientFile::Reload(CurrentPatient, CurrentPatient.GetId());
        ShowPatient();
        return false;
    case StoreOutcome::Failed:
        // A value too long is named; a server busy or gone is told as such.
        ShowMessageBox(m_saveFailure, QString());
        return false;
    }
    Enable(kSave, false);
    const QString id = CurrentPatient.GetId();
    SendNetRecord(NET_PATIENT_CHANGED, id.toUtf8());
    return true;
}

// The birth year to store: from a whole birth date when one is given, else
// from the age typed in 1103 (empty: 0, unknown); refused and told otherwise.
bool CKvBasicInfoForm::ReadBirthYear(int &birthYear)
{
    DDX_CmEdit(true, *m_birthday, m_birthdayText);
    const QDate today = HostNow(PatientBus()).date();
    const int fromDate = BirthDate::YearOf(m_birthdayText, today);
    if (fromDate < 0) {
        ShowMessageBox(Text(BirthDate::kIncomplete), QString());
        m_birthday->setFocus();
        return false;
    }
    if (fromDate > 0) {
        birthYear = fromDate;
        return true;
    }
    const std::optional<int> age = BirthDate::ReadAge(Edit(kAge)->text(), 200);
    if (!age) {
        ShowMessageBox(Text(kBadAge), QString());
        Edit(kAge)->setFocus();
        return false;
    }
    birthYear = *age < 0 ? 0 : today.year() - *age + 1;
    return true;
}

CKvBasicInfoForm::StoreOutcome CKvBasicInfoForm::StoreFormToPatient(int birthYear, const std::optional<QString> &number,
                                                                     bool checkNumber)
{
    // Guarded by what the form showed, not by a row taken in meanwhile.
    CPatientRecord record = m_shown.GetId() == CurrentPatient.GetId() ? m_shown : CurrentPatient;
    if (number)
        record.SetValue(QStringLiteral("str1"), *number);
    FillFromForm(record, birthYear);
    // The form waits for the server off the interface thread and shows that it waits.
    CSaveWait wait(this, PatientBus(), &record);
    // The record number is looked up in the same wait, just before the write.
    const StoreOutcome result = wait.RunFor<StoreOutcome>(
        [&] {
            if (checkNumber) {
                const PatientFile::NumberCheck check = PatientFile::CheckNumber(*number);
                if (check == PatientFile::NumberCheck::NoConnection)
                    return StoreOutcome::Failed;
                if (check == PatientFile::NumberCheck::Taken)
                    return StoreOutcome::NumberTaken;
            }
            switch (PatientFile::WriteTakingIn(record, &ChangedPatientLogNote)) {
            case CTableRecord::WriteResult::Done:
                return StoreOutcome::Done;
            case CTableRecord::WriteResult::ChangedElsewhere:
                return StoreOutcome::ChangedElsewhere;
            case CTableRecord::WriteResult::Failed:
                break;
            }
            return StoreOutcome::Failed;
        },
        {StoreOutcome::Failed});
    if (result == StoreOutcome::Done)
        CurrentPatient = record;
    else if (result == StoreOutcome::Failed)
        m_saveFailure = wait.FailureText();
    return result;
}

void CKvBasicInfoForm::FillFromForm(CPatientRecord &record, int birthYear)
{
    const auto set = [&record](const char *column, const QString &value) {
        record.SetValue(QLatin1String(column), value);
    };
    const auto number = [&set](const char *column, int value) { set(column, QString::number(value)); };
    set("name", Edit(kName)->text());
    set("spell", Edit(kSpell)->text());
    set("country", Combo(kCountry)->currentText());
    set("nation", Combo(kNation)->currentText());
    set("sort", Combo(kSort)->currentText());
    set("sex", Combo(kSex)->currentText());
    number("birthday", birthYear);
    set("occupation", Combo(kOccupation)->currentText());
    for (const ColumnEdit &edit : kColumnEdits)
        set(edit.column, Edit(edit.id)->text());
    set("note", Memo(kNote)->toPlainText());
    set("birthdaydate", m_birthdayText);
    set("style", GetVisitManner(kVisitMannerClass));
    set("howKnow", Combo(kHowKnow)->currentText());
    set("remind", Memo(kRemind)->toPlainText());
    number("bAnyTimeCall", Button(kCallAnyTime)->isChecked() ? 1 : 0);
    number("bAnyTimeCure", Button(kCureAnyTime)->isChecked() ? 1 : 0);
    number("bRefuse", Button(kRefuse)->isChecked() ? 1 : 0);
    number("state", Combo(kState)->currentIndex());
}

void CKvBasicInfoForm::DeletePatient()
{
    if (!CheckRight(PatientBus(), kRightDeletePatient, true))
        return;
    if (CurrentPatient.IsEmpty()) {
        ShowMessageBox(Text(kNoPatient), QString());
        return;
    }
    const QString id = CurrentPatient.GetId();
    const QString name = BasicInfoColumn("name");
    const QString question =
        QStringLiteral("确定要删除患者：%1 的所有信息吗 ？这将删除所有属于该患者的信息，如: \n基本资料、收费、病历、影像等等！")
            .arg(name);
    if (ShowMessageBox(question, Text("提示"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question) !=
        QMessageBox::Yes)
        return;
    // His row is marked first: saves under way end before it, later ones refuse him, and the
    // mark stays until every module's rows and his own are gone.
    CSaveWait wait(this, PatientBus());
    using Result = PatientFile::DeleteResult;
    switch (wait.RunFor<Result>([&] { return PatientFile::MarkDeleting(id); }, {Result::Failed, Result::NoConnection})) {
    case Result::NoConnection:
    case Result::Failed:
        ShowMessageBox(wait.ServerTrouble() ? wait.FailureText() : OperationFailedText(), QString());
        return;
    case Result::NotFound:
        ShowMessageBox(QStringLiteral("该患者已被其他工作站删除。"), QString());
        break;
    case Result::Deleted: {
        QString failure;
        if (PatientDeletion::FinishMarked(this, id, name, failure) != PatientDeletion::Outcome::Deleted &&
            !failure.isEmpty())
            ShowMessageBox(failure, QString());
        break;
    }
    }
    // Marked or gone: either way no window goes on with him.
    CurrentPatient.Clear();
    BusSend<PM_PATIENT_CHANGED>(PatientBus(), 0, 0);
}

// The button is offered only with right 181; the action asks again, as it may be run otherwise.
void CKvBasicInfoForm::ToggleSeal()
{
    if (CurrentPatient.IsEmpty()) {
        ShowMessageBox(Text(kSelectPatient), QString());
        return;
    }
    if (!CheckRight(PatientBus(), kRightSeal, true))
        return;
    const bool seal = BasicInfoColumn("bStop").startsWith(QLatin1Char('0'));
    const QString id = CurrentPatient.GetId();
    const QString note = QStringLiteral("%1姓名：%2，电话：%3,手机：%4,初诊日期：%5")
                             .arg(Text(seal ? "封存" : "解封"), BasicInfoColumn("name"), BasicInfoColumn("phone"), BasicInfoColumn("mobile"),
                                  BasicInfoColumn("first_date"));
    switch (WriteWaiting(this, nullptr, [&] { return PatientFile::SetSealed(id, seal, note); })) {
    case CTableRecord::WriteResult::Failed:
        return;
    case CTableRecord::WriteResult::ChangedElsewhere:
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), QString());
        return;
    case CTableRecord::WriteResult::Done:
        break;
    }
    CurrentPatient.SetStoredValue(QStringLiteral("bStop"), QLatin1String(seal ? "1" : "0"));
    ShowFileState();
    SendNetRecord(NET_PATIENT_CHANGED, id.toUtf8());
}

// ---- the head office ------------------------------------------------------------------------

void CKvBasicInfoForm::RequestPatientSync()
{
    Enable(kSync, false);
    Static(kSyncStatus)->setText(Text("患者同步中，请稍后更新！"));
    const QByteArray where = PatientFile::SyncStatement(CurrentPatient.GetId()).toUtf8();
    SYNC_REQUEST request;
    request.key = "patient";
    request.where = where.constData();
    request.notify = m_syncRefresh;
    m_syncRefresh->SetGuardMs(m_syncTimeout);
    m_syncRefresh->Begin();
    BusSend<PM_SYNC_REFRESH>(PatientBus(), &request, 0);
}

void CKvBasicInfoForm::syncRefreshDone(QString key, int result)
{
    m_syncRefresh->syncRefreshDone(key, result);
}

// A time-out leaves the branch condition closed.
void CKvBasicInfoForm::OnSyncAnswer(int result)
{
    if (result < 0) {
        Static(kSyncStatus)->setText(Text(kTimedOut));
        Enable(kSync, true);
        return;
    }
    PatientFile::Reload(CurrentPatient, CurrentPatient.GetId());
    ShowPatient();
    m_synced = true;
    Enable(kSync, false);
    Static(kSyncStatus)->setText(Text("患者信息同步完成！"));
}

// ---- history tabs ---------------------------------------------------------------------------

int CKvBasicInfoForm::SelectedTab() const
{
    const int index = m_tabs->currentIndex();
    return index < 0 ? -1 : m_tabs->tabData(index).toInt();
}

void CKvBasicInfoForm::FillHistoryGrid()
{
    // No patient (one just deleted): the rows of the last one go.
    m_history.Fill(CurrentPatient.IsEmpty() ? -1 : SelectedTab(), CurrentPatient.GetId(), BasicInfoColumn("name"));
}

void CKvBasicInfoForm::RequestRemoteRefresh()
{
    const int tab = SelectedTab();
    if (tab < 0 || tab == CHistoryGrid::Relatives || CurrentPatient.IsEmpty())
        return;
    RemoteRefreshOf(tab == CHistoryGrid::Registrations ? NET_PATIENT_REGISTRATION_CHANGED
                    : tab == CHistoryGrid::Bookings    ? NET_BOOKING_ADDED
                                                       : NET_PATIENT_FIRST_EXAM_ADDED)
        ->Start();
}

// One per kind of rows, each answered for the patient current at its answer.
CRemoteRefresh *CKvBasicInfoForm::RemoteRefreshOf(uint16_t kind)
{
    CRemoteRefresh *&refresh = m_remoteRefreshes[kind];
    if (!refresh)
        refresh = new CRemoteRefresh(
            PatientBus(), kind, Static(kRemoteStatus), [] { return CurrentPatient.GetId(); },
            [this] { FillHistoryGrid(); }, m_syncTimeout, this);
    return refresh;
}

void CKvBasicInfoForm::OnGridDoubleClick(int row)
{
    if (SelectedTab() != CHistoryGrid::FirstExams || row <= 0 ||
        !CheckRight(PatientBus(), kRightModifyFirstExam, true))
        return;
    CDlgFirstExam dialog(m_history.Grid()->GetCellName(row, 0));
    dialog.exec();
}

void CKvBasicInfoForm::OnPatientLog()
{
    const QByteArray id = CurrentPatient.GetId().toUtf8();
    BusSend<PM_LOG_SHOW_OBJECT>(PatientBus(), id.constData(), 0);
}

void CKvBasicInfoForm::OnRegistrationLog()
{
    if (SelectedTab() != CHistoryGrid::Registrations)
        return;
    const QString registration = m_history.FocusedId();
    if (registration.isEmpty())
        return;
    const QByteArray id = registration.toUtf8();
    BusSend<PM_LOG_SHOW_OBJECT>(PatientBus(), id.constData(), 0);
}

// ---- workstation records --------------------------------------------------------------------

// Records reach the form on the user-interface thread; one from any other
// thread is copied and queued rather than waited for, so that thread never
// blocks on the form.
void CKvBasicInfoForm::OnNetRecord(const NET_RECORD *record, bool localEcho)
{
    if (!record)
        return;
    const QByteArray data = record->data ? QByteArray(static_cast<const char *>(record->data), int(record->len))
                                         : QByteArray();
    const uint32_t flags = record->flags;
    if (QThread::currentThread() != thread()) {
        CWaitGate::Post(this, [this, flags, data, localEcho] { HandleNetRecord(flags, data, localEcho); });
        return;
    }
    HandleNetRecord(flags, data, localEcho);
}

void CKvBasicInfoForm::HandleNetRecord(uint32_t flags, const QByteArray &data, bool localEcho)
{
    const QString current = CurrentPatient.GetId();
    const auto forCurrent = [&](int offset) { return !current.isEmpty() && NetField(data, offset) == current; };
    switch (NetEventCode(flags)) {
    case NET_PATIENT_FIRST_VISIT_CHANGED:
        if (!forCurrent(0))
            return;
        Static(kFirstDoctor)->setText(GetWorkerName(PatientBus(), NetField(data, 34)));
        Static(kFirstDate)->setText(ListDate(NetField(data, 68)));
        if (!localEcho) {
            CurrentPatient.SetStoredValue(QStringLiteral("first_doctor"), NetField(data, 34));
            CurrentPatient.SetStoredValue(QStringLiteral("first_date"), NetField(data, 68));
        }
        break;
    case NET_PATIENT_WECHAT_CHANGED:
        if (!forCurrent(0))
            return;
        Static(kWechat)->setText(NetField(data, 34));
        // Kept, so that a save here does not write the old id back.
        if (!localEcho)
            CurrentPatient.SetStoredValue(QStringLiteral("wechat"), NetField(data, 34));
        break;
    case NET_PATIENT_REGISTRATION_CHANGED:
        if (forCurrent(68))
            FillHistoryGrid();
        break;
    case NET_PATIENT_FIRST_EXAM_ADDED:
    case NET_PATIENT_FIRST_EXAM_CHANGED:
        if (forCurrent(34) && SelectedTab() == CHistoryGrid::FirstExams)
            m_history.UpdateFirstExam(NetField(data, 0));
        break;
    case NET_PATIENT_FIRST_EXAM_DELETED:
        if (forCurrent(34) && SelectedTab() == CHistoryGrid::FirstExams)
            m_history.RemoveRow(NetField(data, 0));
        break;
    default:
        break;
    }
}
