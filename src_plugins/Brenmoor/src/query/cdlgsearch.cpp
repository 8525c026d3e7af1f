/*
 * Builds the advanced patient search: a form of conditions, a paged result grid and an export to a
 * workbook. The form's controls are kept in maps under their captions, and the code that clears or
 * reads the form finds them there. Search turns the form into a clause and stores it; paging and
 * export work from that stored clause, so later edits in the form count only after the next
 * Search. The patient bus supplies the lists, the rights and a recordset lease for each query.
 */
#include "cdlgsearch.h"

#include "cdlgintroducer.h"
#include "patientbus.h"
#include "patientquerygrid.h"
#include "patientworkbook.h"

#include "amountvalidator.h"
#include "checkright.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "hostnow.h"
#include "hostwindow.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "savefiledialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Serves as the label between the two ends of a range and as the ending of the map key of a date
// range's upper end.
const QString kSearchTo = QStringLiteral("到");

// The caption is label and map key in one. Gather looks the box up by the same text, so the two
// must be changed together.
struct SearchTermBox {
    const char *caption;
    int termClass;
};
const SearchTermBox kSearchTermBoxes[] = {
    {"知晓方式", 11}, {"职业", 51}, {"国籍", 7}, {"民族", 8}, {"患者分类", 43}};

// The workbook's captions and widths, column by column as the grid's.
const CPatientWorkbook::Column kSearchSheet[] = {
    {"序号", 8},       {"病历号", 12},      {"患者姓名", 10},   {"手机", 15},         {"电话", 15},
    {"性别", 5},       {"年龄", 5},         {"生日", 10},       {"陪同人或家长", 10}, {"知晓方式", 10},
    {"介绍人", 10},    {"建档日期", 10},    {"初诊日期", 10},   {"最后就诊日期", 10}, {"初诊医生", 8},
    {"最后就诊医生", 8}, {"欠费金额", 8},   {"总消费金额", 10}, {"患者分类", 10},     {"患者状态", 10},
    {"地址", 15},      {"工作单位", 10},    {"职业", 8},        {"民族", 8},          {"国籍", 8}};
// Positions in the list from PatientQueryGrid::Texts, which lacks the 序号 column. Text 15 therefore
// lands in sheet column 16, 欠费金额. Moving a column means adjusting these numbers and kSearchSheet
// together.
constexpr int kSearchDebtText = 15;
constexpr int kSearchSpentText = 16;
// 生日, 建档日期, 初诊日期, 最后就诊日期
constexpr int kSearchDateTexts[] = {6, 10, 11, 12};

PatientQueryGrid::Form SearchForm(bool phones)
{
    // Setup, page fill and export share this form and differ only in phones, so the sheet gets the
    // same texts as the grid.
    PatientQueryGrid::Form form;
    form.phones = phones;
    form.maskAddress = true;
    form.spending = true;
    form.year = HostNow(PatientBus()).date().year();
    return form;
}

QString SearchDayKey(const QString &caption, bool to)
{
    // The start of a range has the plain caption as its key, such as 建档日期, and the end has 建档日期|到.
    return to ? caption + u'|' + kSearchTo : caption;
}

} // namespace

// Without a parent the main window becomes the parent, and the window flags give the dialog its
// own minimize and maximize buttons. The introducer fields are made in the initializer list
// because BuildConditions already places them in the form.
CDlgSearch::CDlgSearch(QWidget *parent)
    : QDialog(parent ? parent : HostWindow::Main(), Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , m_toggle(new QPushButton(this))
    , m_previous(new QPushButton(QStringLiteral("<<"), this))
    , m_next(new QPushButton(QStringLiteral(">>"), this))
    , m_pageLabel(new QLabel(this))
    , m_countLabel(new QLabel(this))
    , m_introducerId(new QLineEdit(this))
    , m_introducerName(new QLineEdit(this))
    , m_gridMgr(std::make_unique<CGridMgr>())
    , m_grid(new CGridCtrl)
{
    setWindowTitle(QStringLiteral("患者高级查询"));
    m_conditions = BuildConditions();
    m_grid->setObjectName(QStringLiteral("patientQueryGrid"));
    auto *clear = new QPushButton(QStringLiteral("清空已选条件"), this);
    auto *search = new QPushButton(QStringLiteral("查  询"), this);
    auto *excel = new QPushButton(QStringLiteral("全部导出EXCEL"), this);
    auto *buttons = new QHBoxLayout;
    for (QWidget *widget : std::initializer_list<QWidget *>{m_toggle, clear, search, m_previous, m_pageLabel, m_next,
                                                            m_countLabel, excel})
        buttons->addWidget(widget);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_conditions);
    layout->addLayout(buttons);
    // The grid was created without a parent; adding it to the dialog's layout makes the dialog its
    // owner.
    layout->addWidget(m_grid, 1);
    resize(1100, 760);
    m_previous->setEnabled(false);
    m_next->setEnabled(false);
    m_toggle->setText(QStringLiteral("收起查询条件"));

    // Phones are off at this point, since no right has been checked yet; FillPage asks for it
    // before each fill.
    PatientQueryGrid::Setup(m_grid, m_gridMgr.get(), SearchForm(false));
    connect(m_toggle, &QPushButton::clicked, this, &CDlgSearch::ToggleConditions);
    connect(clear, &QPushButton::clicked, this, &CDlgSearch::Clear);
    connect(search, &QPushButton::clicked, this, &CDlgSearch::Search);
    connect(m_previous, &QPushButton::clicked, this, &CDlgSearch::PreviousPage);
    connect(m_next, &QPushButton::clicked, this, &CDlgSearch::NextPage);
    connect(excel, &QPushButton::clicked, this, &CDlgSearch::Export);
    connect(m_grid, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        if (nm.code == GVN_SELCHANGED)
            OnSelected(nm.iRow);
    });
    // Gives the date fields their starting day and needs the maps that BuildConditions has filled.
    Clear();
}

// Defined here, where gridmgr.h is included, because deleting the object held by m_gridMgr needs
// the complete type.
CDlgSearch::~CDlgSearch() = default;

// Uses two grid columns, label and field, and files the field under its caption. A caption that
// occurs twice replaces the earlier entry, so such a field needs a further key of its own.
QLineEdit *CDlgSearch::AddEdit(QGridLayout *layout, int row, int col, const QString &caption)
{
    auto *edit = new QLineEdit(this);
    layout->addWidget(new QLabel(caption, this), row, col);
    layout->addWidget(edit, row, col + 1);
    m_edits.insert(caption, edit);
    return edit;
}

QComboBox *CDlgSearch::AddBox(QGridLayout *layout, int row, int col, const QString &caption, const QStringList &items)
{
    auto *box = new QComboBox(this);
    box->addItems(items);
    // Adding items to an empty box selects the first one. Index -1 undoes this, so an untouched
    // box reads as empty text.
    box->setCurrentIndex(-1);
    layout->addWidget(new QLabel(caption, this), row, col);
    layout->addWidget(box, row, col + 1);
    m_boxes.insert(caption, box);
    return box;
}

// Takes four grid columns from col on: caption, start, 到 and end. With col 4 these are columns 4
// to 7.
void CDlgSearch::AddDates(QGridLayout *layout, int row, int col, const QString &caption)
{
    for (const bool to : {false, true}) {
        auto *edit = new QDateEdit(this);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        layout->addWidget(new QLabel(to ? kSearchTo : caption, this), row, col + (to ? 2 : 0));
        layout->addWidget(edit, row, col + (to ? 3 : 1));
        m_dates.insert(SearchDayKey(caption, to), edit);
    }
}

QWidget *CDlgSearch::BuildConditions()
{
    auto *panel = new QWidget(this);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    AddEdit(grid, 0, 0, QStringLiteral("姓名"))->setObjectName(QStringLiteral("name"));
    AddEdit(grid, 0, 2, QStringLiteral("病历号从"));
    // AddEdit files this field under 到 alone, an entry that the age field below then replaces. The
    // second key is the one Gather reads.
    m_edits.insert(QStringLiteral("病历号从|到"), AddEdit(grid, 0, 4, kSearchTo));
    AddEdit(grid, 0, 6, QStringLiteral("手机/电话"));
    AddBox(grid, 1, 0, QStringLiteral("性别"), {QStringLiteral("男"), QStringLiteral("女")});
    AddEdit(grid, 1, 2, QStringLiteral("年龄"));
    m_edits.insert(QStringLiteral("年龄|到"), AddEdit(grid, 1, 4, kSearchTo));
    AddBox(grid, 1, 6, QStringLiteral("患者状态"),
           {QStringLiteral("尚未开始"), QStringLiteral("正在治疗"), QStringLiteral("治疗结束")});
    auto *birthday = new QHBoxLayout;
    const char *const birthdayParts[] = {"生日在", "月", "日到", "月", "日之间"};
    const char *const birthdayKeys[] = {"生日起始月", "生日起始日", "生日结束月", "生日结束日"};
    // Each field follows its own label; the fifth text closes the sentence after the loop. The
    // keys must match those in GatherBirthday.
    for (int part = 0; part < 4; ++part) {
        birthday->addWidget(new QLabel(QString::fromUtf8(birthdayParts[part]), this));
        auto *edit = new QLineEdit(this);
        edit->setMaximumWidth(40);
        birthday->addWidget(edit);
        m_edits.insert(QString::fromUtf8(birthdayKeys[part]), edit);
    }
    birthday->addWidget(new QLabel(QString::fromUtf8(birthdayParts[4]), this));
    grid->addLayout(birthday, 2, 0, 1, 4);
    AddEdit(grid, 2, 4, QStringLiteral("陪同人或者家长"));
    AddEdit(grid, 2, 6, QStringLiteral("工作单位"));
    int termCol = 0;
    for (const SearchTermBox &term : kSearchTermBoxes) {
        // Each box takes two of eight columns, so four boxes fill row 3 and the fifth starts row 4
        // at column 0. That is why 地址 follows at column 2; a sixth term box would collide with it.
        QComboBox *box = AddBox(grid, 3 + termCol / 8, termCol % 8, QString::fromUtf8(term.caption), {});
        // Editable, so a text that is not among the terms can be searched too; Gather reads the
        // box's text, not its index.
        box->setEditable(true);
        FillTerms(box, term.termClass);
        termCol += 2;
    }
    AddEdit(grid, 4, 2, QStringLiteral("地址"));
    AddEdit(grid, 4, 4, QStringLiteral("患者备注"));
    auto *pickIntroducer = new QPushButton(QStringLiteral("选"), this);
    m_introducerName->setReadOnly(true);
    m_introducerId->hide();
    grid->addWidget(new QLabel(QStringLiteral("介绍人"), this), 4, 6);
    auto *introducer = new QHBoxLayout;
    introducer->addWidget(m_introducerName);
    introducer->addWidget(pickIntroducer);
    grid->addLayout(introducer, 4, 7);
    AddDates(grid, 5, 0, QStringLiteral("建档日期"));
    AddDates(grid, 5, 4, QStringLiteral("初诊日期"));
    AddDates(grid, 6, 0, QStringLiteral("最后就诊日期"));
    grid->addWidget(new QLabel(QStringLiteral("注：日期条件相同代表选择全部"), this), 6, 4, 1, 4);
    for (const auto &[caption, col] : {std::pair{QStringLiteral("初诊医生"), 0}, {QStringLiteral("复诊医生"), 4}}) {
        QComboBox *box = AddBox(grid, 7, col, caption, {});
        // FillDoctors recognizes the box through m_boxes, so it has to run after AddBox has
        // registered it.
        FillDoctors(box);
        auto *pick = new QPushButton(QStringLiteral("选"), this);
        grid->addWidget(pick, 7, col + 2);
        connect(pick, &QPushButton::clicked, this, [box] { BusSend<PM_STAFF_PICK_IN_COMBO>(PatientBus(), 1, box); });
    }
    auto *money = new QHBoxLayout;
    const char *const moneyParts[][3] = {{"欠费在", "欠费", "debt"},
                                         {"元以上", nullptr, nullptr},
                                         {"总消费额在", "总消费从", "spentFrom"},
                                         {"元到", "总消费到", "spentTo"},
                                         {"元之间(上限可不填)", nullptr, nullptr}};
    for (const auto &part : moneyParts) {
        money->addWidget(new QLabel(QString::fromUtf8(part[0]), this));
        // An entry without a key is only a label and gets no field.
        if (!part[1])
            continue;
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromUtf8(part[2]));
        // The same rule is applied again by ParseAmount when the field is read, so both places
        // have to change together.
        CAmountValidator::Attach(edit, AmountRule::Payment());
        money->addWidget(edit);
        m_edits.insert(QString::fromUtf8(part[1]), edit);
    }
    money->addStretch();
    grid->addLayout(money, 8, 0, 1, 8);
    connect(pickIntroducer, &QPushButton::clicked, this, [this] {
        CDlgIntroducer picker(this);
        // Cancelling keeps the introducer chosen before. Accepting with Enter and no pick hands
        // over empty texts and so removes him.
        if (picker.exec() == QDialog::Accepted)
            SetIntroducer(picker.id, picker.name);
    });
    return panel;
}

void CDlgSearch::FillTerms(QComboBox *box, int termClass)
{
    TERM_LIST terms;
    BusSend<PM_TERM_LIST>(PatientBus(), termClass, &terms);
    for (const TERM_ITEM *term : terms)
        box->addItem(term->name);
    // The first item added to an empty box becomes the current one, so the selection is taken back
    // after filling.
    box->setCurrentIndex(-1);
}

void CDlgSearch::FillDoctors(QComboBox *box)
{
    // The items hold pointers into one of these member lists, so each box needs its own, and the
    // list must not be changed while its box still shows these items.
    WORKER_LIST &workers = box == m_boxes.value(QStringLiteral("初诊医生")) ? m_firstDoctors : m_lastDoctors;
    workers.clear();
    BusSend<PM_STAFF_LIST_ACTIVE>(PatientBus(), WORKER_SORT_DOCTOR, &workers);
    // This entry carries no worker pointer, which DoctorOf turns into an empty id.
    box->addItem(QStringLiteral("全部"));
    for (WORKER_ITEM &worker : workers)
        box->addItem(worker.name, QVariant::fromValue(static_cast<void *>(&worker)));
    box->setCurrentIndex(0);
}

// An unknown caption gives a null pointer, and the callers use the result without a check.
// Captions must therefore match the keys from BuildConditions exactly; the same holds for box()
// and date().
QLineEdit *CDlgSearch::edit(const QString &caption) const
{
    return m_edits.value(caption);
}

QComboBox *CDlgSearch::box(const QString &caption) const
{
    return m_boxes.value(caption);
}

QDateEdit *CDlgSearch::date(const QString &caption, bool to) const
{
    return m_dates.value(SearchDayKey(caption, to));
}

void CDlgSearch::SetIntroducer(const QString &id, const QString &name)
{
    m_introducerId->setText(id);
    m_introducerName->setText(name);
}

void CDlgSearch::ToggleConditions()
{
    // isHidden() tells the panel's own state, even while the dialog itself is not on screen, where
    // isVisible() would be false in either case.
    const bool shown = m_conditions->isHidden();
    m_conditions->setVisible(shown);
    m_toggle->setText(shown ? QStringLiteral("收起查询条件") : QStringLiteral("显示查询条件"));
}

// Resets only the form. The stored clause, the page and the grid stay, so paging still works on
// the last search.
void CDlgSearch::Clear()
{
    for (QLineEdit *edit : std::as_const(m_edits))
        edit->clear();
    SetIntroducer(QString(), QString());
    for (QComboBox *box : std::as_const(m_boxes)) {
        // The doctor boxes start with "全部".
        box->setCurrentIndex(box->count() && box->itemText(0) == QStringLiteral("全部") ? 0 : -1);
        // An editable box can hold typed text that is none of its items.
        if (box->isEditable())
            box->setEditText(QString());
    }
    // Both ends of each range get the same day, which by the note on the form means no limit on
    // that date.
    const QDate today = HostNow(PatientBus()).date();
    for (QDateEdit *date : std::as_const(m_dates))
        date->setDate(today);
}

// Gives a day such as 2024-03-05 as 20240305. A date field has no empty state, so an unused range
// shows only by its two ends being equal.
QString CDlgSearch::DayText(const QString &caption, bool to) const
{
    return date(caption, to)->date().toString(QStringLiteral("yyyyMMdd"));
}

QString CDlgSearch::DoctorOf(const QString &caption) const
{
    // For 全部, or with nothing selected, the data holds no pointer, value<void *>() yields null and
    // the id stays empty.
    const auto *worker = static_cast<const WORKER_ITEM *>(box(caption)->currentData().value<void *>());
    return worker ? worker->id : QString();
}

// The birth year of an age: that of now less (age - 1) years of 365 days.
QString CDlgSearch::BornYear(const QString &caption, bool *ok) const
{
    const QString text = edit(caption)->text().trimmed();
    *ok = true;
    // An empty field is valid and gives an empty year with ok still true; only text that is no
    // whole number sets ok to false.
    if (text.isEmpty())
        return QString();
    const int age = text.toInt(ok);
    if (!*ok)
        return QString();
    const QDateTime now = HostNow(PatientBus());
    // Age 30 goes back 30 * 365 - 365 = 10585 days, so 2024-06-15 leads to 1995-06-23 and the year
    // 1995. The product is taken in 64 bits because a large typed age would overflow an int.
    return QString::number(now.addDays(-(qint64(age) * 365 - 365)).date().year());
}

bool CDlgSearch::GatherBirthday(PatientSearchQueries::AdvancedConditions *c)
{
    // The starting month decides for all four fields: if it is empty, the others are ignored,
    // otherwise each of them must be filled.
    if (edit(QStringLiteral("生日起始月"))->text().isEmpty())
        return true;
    struct Part {
        const char *key;
        int last;
        const char *message;
    };
    const Part parts[] = {{"生日起始月", 12, "请填写有效的起始时间的月份！"},
                          {"生日起始日", 31, "请填写有效的起始时间的日期！"},
                          {"生日结束月", 12, "请填写有效结束时间的月份！"},
                          {"生日结束日", 31, "请填写有效的结束时间的日期！"}};
    QStringList digits;
    for (const Part &part : parts) {
        bool ok = false;
        const int value = edit(QString::fromUtf8(part.key))->text().trimmed().toInt(&ok);
        // Days are checked against 31 whatever the month. The first bad field gets its own message
        // and ends the search.
        if (!ok || value < 1 || value > part.last) {
            ShowMessageBox(QString::fromUtf8(part.message), windowTitle());
            return false;
        }
        // Two digits each, so month 3 and day 5 join to 0305 and the texts sort in calendar order.
        digits << QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    }
    c->birthdayStart = digits[0] + digits[1];
    c->birthdayEnd = digits[2] + digits[3];
    return true;
}

bool CDlgSearch::GatherAmount(const QString &caption, std::optional<double> *value)
{
    const QString text = edit(caption)->text().trimmed();
    // An empty field leaves the optional as it was, which keeps "no limit" apart from an entered
    // 0.
    if (text.isEmpty())
        return true;
    const std::optional<double> amount = ParseAmount(text, AmountRule::Payment());
    if (!amount) {
        ShowMessageBox(QStringLiteral("请填写有效的金额！"), windowTitle());
        return false;
    }
    *value = amount;
    return true;
}

// Returns false as soon as a field is invalid, after the user was told. The conditions are then
// only partly filled and must not be used, so Search stops there.
bool CDlgSearch::Gather(PatientSearchQueries::AdvancedConditions *c)
{
    // A user with this right gets his own id added to the conditions; otherwise own is left alone.
    if (CheckRight(PatientBus(), kRightOwnPatients, false))
        c->own = CurrentUserId();
    const auto text = [this](const char *caption) { return edit(QString::fromUtf8(caption))->text(); };
    const auto chosen = [this](const char *caption) { return box(QString::fromUtf8(caption))->currentText(); };
    c->name = text("姓名");
    c->numberFrom = text("病历号从");
    c->numberTo = text("病历号从|到");
    c->phone = text("手机/电话");
    c->sex = box(QStringLiteral("性别"))->currentIndex() >= 0 ? chosen("性别") : QString();
    bool fromOk = false;
    bool toOk = false;
    // The ends swap: the lower age gives the latest birth year and the upper age the earliest.
    // Ages 20 to 30 fill bornUpTo from 20 and bornFrom from 30.
    c->bornUpTo = BornYear(QStringLiteral("年龄"), &fromOk);
    c->bornFrom = BornYear(QStringLiteral("年龄|到"), &toOk);
    if (!fromOk || !toOk) {
        ShowMessageBox(QStringLiteral("请填写有效的年龄！"), windowTitle());
        return false;
    }
    if (!GatherBirthday(c))
        return false;
    c->sort = chosen("患者分类");
    // The index itself is the condition: 0 to 2 in the order of the entries in BuildConditions, or
    // -1 when nothing is chosen. Reordering those entries changes what is searched.
    c->state = box(QStringLiteral("患者状态"))->currentIndex();
    c->keeper = text("陪同人或者家长");
    c->occupation = chosen("职业");
    c->workUnit = text("工作单位");
    c->nation = chosen("民族");
    c->country = chosen("国籍");
    c->address = text("地址");
    c->howKnow = chosen("知晓方式");
    c->introducer = m_introducerId->text();
    c->note = text("患者备注");
    c->madeFrom = DayText(QStringLiteral("建档日期"), false);
    c->madeTo = DayText(QStringLiteral("建档日期"), true);
    c->firstFrom = DayText(QStringLiteral("初诊日期"), false);
    c->firstTo = DayText(QStringLiteral("初诊日期"), true);
    c->lastFrom = DayText(QStringLiteral("最后就诊日期"), false);
    c->lastTo = DayText(QStringLiteral("最后就诊日期"), true);
    c->firstDoctor = DoctorOf(QStringLiteral("初诊医生"));
    c->lastDoctor = DoctorOf(QStringLiteral("复诊医生"));
    // The chain stops at the first invalid amount, so the user sees only one message.
    return GatherAmount(QStringLiteral("欠费"), &c->debt) && GatherAmount(QStringLiteral("总消费从"), &c->spentFrom) &&
           GatherAmount(QStringLiteral("总消费到"), &c->spentTo);
}

void CDlgSearch::Search()
{
    PatientSearchQueries::AdvancedConditions conditions;
    if (!Gather(&conditions))
        return;
    // Set only after Gather succeeded, so an invalid entry leaves the former clause, page and rows
    // in place.
    m_clause = PatientSearchQueries::AdvancedClause(conditions);
    m_page = 0;
    FillPage();
    // Taken after FillPage has returned and released its own lease, so the two are not held
    // together. The total needs its own query because FillPage knows only the rows of one page.
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (rs && PatientSearchQueries::AdvancedCount(rs, m_clause) > 0)
        m_countLabel->setText(QStringLiteral("共%1").arg(Field(rs, "c1")));
}

void CDlgSearch::PreviousPage()
{
    if (m_page > 0) {
        --m_page;
        FillPage();
    }
}

// Has no upper limit of its own and relies on FillPage to disable the button after the last page.
void CDlgSearch::NextPage()
{
    ++m_page;
    FillPage();
}

// Shows page m_page of the stored clause. The old rows are removed first, so a missing clause or a
// failed query leaves an empty grid, not outdated rows.
void CDlgSearch::FillPage()
{
    m_grid->DeleteNonFixedRows();
    // The clause is empty until the first successful Search; the buttons and the page label then
    // stay as they are.
    if (m_clause.isEmpty()) {
        m_grid->Refresh();
        return;
    }
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    // Without a recordset the result is -1, which fills no rows and disables >>.
    const int rows = rs ? PatientSearchQueries::AdvancedRows(rs, m_clause, m_page) : -1;
    m_previous->setEnabled(m_page > 0);
    // A full page is taken as a sign that more may follow. If the last page happens to be full, >>
    // leads to one empty page, is disabled there, and << leads back.
    m_next->setEnabled(rows == PatientSearchQueries::kAdvancedPageRows);
    if (rows > 0)
        PatientQueryGrid::Fill(m_grid, rs, SearchForm(CheckRight(PatientBus(), kRightPhones, false)));
    m_grid->Refresh();
    m_pageLabel->setText(QStringLiteral("第%1页").arg(m_page + 1));
}

void CDlgSearch::OnSelected(int row)
{
    // Row 0 is the heading, and a row without a patient id is ignored as well, so clicks there
    // select nobody.
    const QString patient = row > 0 ? m_grid->GetCellName(row, 0) : QString();
    if (!patient.isEmpty())
        BusSend<PM_PATIENT_SELECT>(PatientBus(), patient.toUtf8().constData(), 0);
}

void CDlgSearch::Export()
{
    const QString path = SaveFileDialog::Ask(this, windowTitle(), QStringLiteral("数据文件(*.xlsx)"),
                                                  QStringLiteral("xlsx"));
    if (!path.isEmpty())
        ExportTo(path);
}

// Writes the hits of the stored clause, not just the page on view. Without a clause the workbook
// is still saved, but with no patient rows; without a recordset nothing is saved and the result is
// false.
bool CDlgSearch::ExportTo(QString path)
{
    CPatientWorkbook book(std::move(path), windowTitle(), kSearchSheet);
    if (!book.IsReady())
        return false;
    if (!m_clause.isEmpty()) {
        CRecordsetLease lease(PatientBus());
        IDbRecordset *rs = lease.Get();
        if (!rs)
            return false;
        // Built once before the loop, so the right is checked a single time and every row follows
        // the same answer.
        const PatientQueryGrid::Form form = SearchForm(CheckRight(PatientBus(), kRightPhones, false));
        // The page argument is -1 here instead of m_page, and the loop then runs until the
        // recordset ends.
        if (PatientSearchQueries::AdvancedRows(rs, m_clause, -1) > 0) {
            for (int row = 1; !rs->IsEOF(); rs->MoveNext(), ++row)
                WriteSheetRow(&book, row, rs, form);
        }
    }
    return book.Save(true);
}

// The grid's texts, with number, age and amounts as numbers and the dates
// as dates.
void CDlgSearch::WriteSheetRow(CPatientWorkbook *book, int row, IDbRecordset *rs, const PatientQueryGrid::Form &form)
{
    // The running number fills the 序号 column, which the texts do not contain; text 0, 病历号,
    // therefore goes to column 1.
    book->Number(row, 0, row);
    const QStringList texts = PatientQueryGrid::Texts(rs, form);
    for (int at = 0; at < texts.size(); ++at) {
        const int col = at + 1;
        // An empty age falls through to the text branch, so the cell does not show 0. The two
        // amounts are read from the recordset, not from the grid's texts, and so reach the sheet
        // as numbers.
        if (at == PatientQueryGrid::kAgeText && !texts[at].isEmpty())
            book->Number(row, col, texts[at].toInt());
        else if (at == kSearchDebtText)
            book->Amount(row, col, Field(rs, "bbalance").toDouble());
        else if (at == kSearchSpentText)
            book->Amount(row, col, Field(rs, "bsum").toDouble());
        else if (std::find(std::begin(kSearchDateTexts), std::end(kSearchDateTexts), at) != std::end(kSearchDateTexts))
            book->Date(row, col, texts[at]);
        else
            book->Text(row, col, texts[at]);
    }
}
