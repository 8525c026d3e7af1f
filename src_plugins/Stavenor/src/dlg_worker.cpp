// The staff editor works on the staff cache: the grid is filled from it and
// every save, delete and batch change is written back into it by id, and
// the other workstations are told to reload theirs.
#include "dlg_worker.h"
#include "workerreplacement.h"

#include "textlimit.h"
#include "dlgbatch.h"
#include "editdate.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "listgrid.h"
#include "messagebox.h"
#include "savepass.h"
#include "savewait.h"
#include "nettleby.h"
#include "olbrecht.h"
#include "pindlow.h"
#include "workerlogins.h"
#include "workersorts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include "recordsetlease.h"
#include "systemtexts.h"

namespace {

// Control id given to the quick search; OnSearchPicked ignores a pick that comes with another id.
constexpr int kSearchId = 1000;
// Kinds as they stand in the upper 16 bits of DOMAIN_ITEM::kind: 0x40000 >> 16 is 4, a clinic. The
// store filter offers both kinds, while the grid's store column names clinics only.
constexpr int kKindClinic = 4;
constexpr int kKindHeadOffice = 5;

// Both the entry shown and the text FillGrid compares with to mean "no department filter", so the
// two uses must share this constant.
const char kAll[] = "全部";
const char kChoose[] = "请选择";

QString WorkerText(const char *text)
{
    return QString::fromUtf8(text);
}

// Returns nothing, which lets void methods and lambdas warn and leave in one statement.
void Tell(const char *text)
{
    ShowMessageBox(WorkerText(text), WorkerText("员工信息"));
}

const char kServiceMissing[] = "该功能尚未安装，无法使用！";

// This is the 门店 column, filled from a worker's section. The field called branch is the 科室 and
// stands in column 4. The order of kColumns must match the column numbers in SetRow; 1 is also the
// name cell that SelectedNameRows tests.
constexpr int kBranchColumn = 3;
const ListGridColumn kColumns[] = {{"", 45},     {"姓名", 60},      {"工号", 50}, {"门店", 100},   {"科室", 60},
                                   {"业务分类", 120}, {"状态", 40}, {"账号", 60}, {"权限角色", 140}};

} // namespace

CDlg_Worker::CDlg_Worker(PFN_BUS_SEND busSend, CWorkerCache &cache, QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
    , m_cache(cache)
{
    setWindowTitle(WorkerText("员工信息"));
    m_remote = new CRemoteRefresh([] { return QStringLiteral("worker"); },
                                  [this](CRemoteRefresh::State state, int) { ShowRefresh(state); }, 35000, this);
    // Starts at 0, so without an answer the dialog behaves as in a branch. The flag has to be
    // known before BuildControls, which hides columns and labels by it.
    int32_t headOffice = 0;
    BusSend<PM_HOST_IS_HEAD_OFFICE>(m_busSend, 0, &headOffice);
    m_headOffice = headOffice != 0;
    BuildControls();
    CRecordsetLease lease(m_busSend);
    IDbRecordset *recordset = lease.Get();
    if (!recordset)
        return;   // opens without grid contents, lists or quick search
    // SetRow looks up accounts and roles in what is read here, and FillGrid reads the filter
    // boxes, so both steps come before the grid is filled.
    ReadLogins();
    FillFilters();
    // The head office gets the store filter and the store ticks. Elsewhere the button for updating
    // from the head office appears, and only when IsChainMode is "1".
    if (m_headOffice)
        FillBranches();
    else if (Setting("IsChainMode") == QLatin1String("1"))
        m_headRefresh->show();
    FillGrid();
    // Adding the departments can put a text into the editable m_branch, which calls Modified.
    // Clearing the form afterwards empties it again and disables Save, so the dialog opens
    // unmodified.
    ClearForm(false);
    FillQuickSearch();
}

CDlg_Worker::~CDlg_Worker()
{
    // Created without a parent, so Qt does not delete it; the widgets go with the dialog.
    delete m_gridMgr;
}

// Creates the controls and connects them before the lists are filled. The handlers use the grid,
// the form and Save, so these must exist by the time the constructor adds the first entries.
void CDlg_Worker::BuildControls()
{
    auto *top = new QHBoxLayout;
    m_sortFilter = new QComboBox(this);
    m_branchFilter = new QComboBox(this);
    m_branchFilter->setEditable(true);
    m_showLeft = new QCheckBox(WorkerText("显示离职员工"), this);
    m_domainFilter = new QComboBox(this);
    m_domainFilter->hide();
    m_remoteRefresh = new QPushButton(WorkerText("远程刷新"), this);
    m_remoteRefresh->hide();
    m_search = new CPindlow(this);
    m_search->Create(QRect(0, 0, 200, 22), this, kSearchId);
    // The numbers are field positions in the string built by FillQuickSearch: 1 is the name, 5 its
    // C2E form and 2 the department. Field 6 is the worker id that OnSearchPicked needs, so a
    // change to that string must be matched here.
    m_search->SetSearchOrder(QStringLiteral("1|5|2"));
    m_search->SetNumOfReturn(6);
    m_search->SetWidthString(QStringLiteral("100|100|160|40"));
    m_search->SetListHeightWidth(300, 400);
    top->addWidget(new QLabel(WorkerText("业务分类"), this));
    for (QWidget *w : {static_cast<QWidget *>(m_sortFilter), static_cast<QWidget *>(m_branchFilter),
                       static_cast<QWidget *>(m_showLeft), static_cast<QWidget *>(m_domainFilter),
                       static_cast<QWidget *>(m_remoteRefresh)})
        top->addWidget(w);
    top->addWidget(new QLabel(WorkerText("快速查找"), this));
    top->addWidget(m_search);

    m_grid = new CGridCtrl;
    m_grid->Create(QRect(0, 0, 700, 500), this, 1194);
    m_gridMgr = new CGridMgr;
    ListGrid::Setup(m_grid, m_gridMgr, kColumns);
    m_grid->SetFixedColumnCount(1);
    m_grid->SetDefCellHeight(23);
    m_grid->SetHeaderSort(true);
    // Only the head office sees which branch a worker belongs to.
    if (!m_headOffice)
        m_grid->SetColumnWidth(kBranchColumn, 0);

    auto *form = new QFormLayout;
    // Makes one text field bound to a column of the worker table. Being in m_edits is enough for
    // it to be loaded, saved, cleared and enabled with the others. OnNew puts the focus on the
    // first entry, so the name has to be added first.
    auto edit = [&](const char *label, const char *column) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(column));
        CTextLimit::Apply(m_busSend, QStringLiteral("worker"), {{e, column}});
        m_edits.append({e, QString::fromLatin1(column)});
        connect(e, &QLineEdit::textEdited, this, &CDlg_Worker::Modified);
        form->addRow(WorkerText(label), e);
    };
    edit("姓名", "name");
    edit("工号", "no");
    m_active = new QRadioButton(WorkerText("在职"), this);
    m_left = new QRadioButton(WorkerText("离职"), this);
    auto *activeGroup = new QButtonGroup(this);   // the two pairs are independent
    activeGroup->addButton(m_active);
    activeGroup->addButton(m_left);
    auto *activeRow = new QHBoxLayout;
    activeRow->addWidget(m_active);
    activeRow->addWidget(m_left);
    form->addRow(QString(), activeRow);
    m_sorts = new Nettleby(this);
    m_sorts->setObjectName(QStringLiteral("sorts"));
    m_sorts->SubclassDlgItem(2001, this);
    m_sorts->SetHasCheckboxes(true);
    m_sorts->SetNoneTickedText(WorkerText("无"));
    form->addRow(WorkerText("业务分类"), m_sorts);
    m_fullTime = new QRadioButton(WorkerText("全职"), this);
    m_partTime = new QRadioButton(WorkerText("兼职"), this);
    auto *typeGroup = new QButtonGroup(this);
    typeGroup->addButton(m_fullTime);
    typeGroup->addButton(m_partTime);
    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(m_fullTime);
    typeRow->addWidget(m_partTime);
    form->addRow(QString(), typeRow);
    auto *loginButton = new QPushButton(WorkerText("设置员工密码和角色"), this);
    auto *salaryButton = new QPushButton(WorkerText("设置工资"), this);
    auto *accountRow = new QHBoxLayout;
    accountRow->addWidget(loginButton);
    accountRow->addWidget(salaryButton);
    form->addRow(QString(), accountRow);
    m_branch = new QComboBox(this);
    m_branch->setEditable(true);
    CTextLimit::Apply(m_busSend, QStringLiteral("worker"), {{m_branch, "branch"}});
    form->addRow(WorkerText("科室"), m_branch);
    m_domains = new Nettleby(this);
    m_domains->hide();
    auto *domainLabel = new QLabel(WorkerText("门店"), this);
    domainLabel->setVisible(m_headOffice);
    form->addRow(domainLabel, m_domains);
    m_sex = new QComboBox(this);
    m_sex->addItems({WorkerText("男"), WorkerText("女")});
    form->addRow(WorkerText("性别"), m_sex);
    m_dateCome = new CEditDate(this);
    form->addRow(WorkerText("到职日期"), m_dateCome);
    edit("职务", "position");
    edit("联系电话", "phone");
    edit("手机", "mobile");
    edit("电子邮件", "email");
    edit("家庭住址", "address");
    m_birthday = new CEditDate(this);
    form->addRow(WorkerText("出生日期"), m_birthday);
    edit("邮编", "zip");
    edit("身份证号", "PID");
    edit("籍贯", "origin");
    edit("毕业院校", "college");
    edit("文化程度", "education");
    m_note = new QTextEdit(this);
    // Drops pasted formatting, since the note is loaded and saved as plain text.
    m_note->setAcceptRichText(false);
    m_note->setFixedHeight(60);
    form->addRow(WorkerText("备注"), m_note);
    for (CEditDate *date : {m_birthday, m_dateCome}) {
        date->Init(QString::fromLatin1(CEditDate::DateMask), QString());
        connect(date, &QLineEdit::textEdited, this, &CDlg_Worker::Modified);
    }

    auto *bottom = new QHBoxLayout;
    // Returns the button so the caller can keep it, as is done for m_headRefresh.
    auto button = [&](const char *text, void (CDlg_Worker::*slot)()) {
        auto *b = new QPushButton(WorkerText(text), this);
        connect(b, &QPushButton::clicked, this, slot);
        bottom->addWidget(b);
        return b;
    };
    button("发送短信", &CDlg_Worker::OnSendSms);
    m_headRefresh = button("从总部更新医生", &CDlg_Worker::OnRefreshFromHead);
    m_headRefresh->hide();
    button("员工替换(被替换员工先要设置为离职状态）", &CDlg_Worker::OnReplace);
    button("批量修改", &CDlg_Worker::OnBatch);
    auto *exportButton = new QPushButton(WorkerText("导出excel"), this);
    bottom->addWidget(exportButton);
    button("新增", &CDlg_Worker::OnNew);
    button("删除", &CDlg_Worker::OnDelete);
    // Not made by the helper above, which takes slots returning void; OnSave returns bool.
    m_save = new QPushButton(WorkerText("保存"), this);
    bottom->addWidget(m_save);
    button("退出", &CDlg_Worker::OnExit);

    auto *middle = new QHBoxLayout;
    middle->addWidget(m_grid, 1);
    middle->addLayout(form);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    resize(1280, 780);

    connect(m_save, &QPushButton::clicked, this, &CDlg_Worker::OnSave);
    connect(exportButton, &QPushButton::clicked, this, [this] { m_gridMgr->ExportToExcel(); });
    connect(loginButton, &QPushButton::clicked, this, [this] {
        // Kept in a local because the message takes a pointer into the array, which has to live
        // until the send returns.
        const QByteArray id = m_worker.GetId().toUtf8();
        if (id.isEmpty())
            return Tell("请选择一个员工！");
        BusSend<PM_USER_EDIT>(m_busSend, id.constData(), 1);
    });
    connect(salaryButton, &QPushButton::clicked, this, [this] {
        const QByteArray id = m_worker.GetId().toUtf8();
        if (id.isEmpty())
            return Tell("请选择一个员工！");
        if (!Served(PM_ACCOUNT_EDIT_SALARY_STANDARD))
            return;
        BusSend<PM_ACCOUNT_EDIT_SALARY_STANDARD>(m_busSend, id.constData(), 0);
    });
    // The clicked signal comes from the user and not from setChecked, so ShowWorker can set these
    // buttons without marking the form as modified. Choosing 在职 counts as a change only if the
    // record has the worker as having left.
    connect(m_active, &QRadioButton::clicked, this, [this] {
        if (m_worker.GetActive() == 0)
            Modified();
    });
    connect(m_left, &QRadioButton::clicked, this, [this] {
        // The warning appears when a worker still employed on record is set to 离职, not when the
        // button is pressed for one who has already left.
        if (m_worker.GetActive() != 0)
            Tell("设置为离职,则该员工不会出现在系统的其他地方。");
        Modified();
    });
    for (QRadioButton *b : {m_fullTime, m_partTime})
        connect(b, &QRadioButton::clicked, this, &CDlg_Worker::Modified);
    connect(m_sex, &QComboBox::activated, this, &CDlg_Worker::Modified);
    // Unlike activated or textEdited, this signal also follows changes made by code. That is why
    // ClearForm and ShowWorker disable Save as their last step.
    connect(m_branch, &QComboBox::currentTextChanged, this, &CDlg_Worker::Modified);
    // Setting the text by code raises textChanged as well. The focus test keeps a loaded note from
    // counting as an edit when the user is in another control, such as the grid.
    connect(m_note, &QTextEdit::textChanged, this, [this] {
        if (m_note->hasFocus())
            Modified();
    });
    for (Nettleby *tree : {m_sorts, m_domains}) {
        connect(tree, &Nettleby::notify, this, [this](int, int code) {
            // Other notifications from the trees leave the form unmodified.
            if (code == Nettleby::ChecksChangedCode)
                Modified();
        });
    }
    // This box governs the quick search as well as the grid; the other filters narrow the grid
    // alone.
    connect(m_showLeft, &QCheckBox::clicked, this, [this] {
        FillQuickSearch();
        FillGrid();
    });
    connect(m_sortFilter, &QComboBox::activated, this, &CDlg_Worker::FillGrid);
    connect(m_branchFilter, &QComboBox::activated, this, &CDlg_Worker::FillGrid);
    // Refilters while the user types, since FillGrid accepts part of a department name.
    connect(m_branchFilter, &QComboBox::editTextChanged, this, &CDlg_Worker::FillGrid);
    connect(m_domainFilter, &QComboBox::activated, this, &CDlg_Worker::FillGrid);
    connect(m_grid, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        if (nm.code == GVN_SELCHANGED)
            SelectRow(nm.iRow);
    });
    connect(m_search, &CPindlow::pindlowSelect, this, &CDlg_Worker::OnSearchPicked);
}

void CDlg_Worker::ReadLogins()
{
    WorkerLogins::Read(m_busSend, &m_logins, &m_roles);
}

void CDlg_Worker::FillFilters()
{
    // The root carries 0 instead of a sort bit: OnSave can OR it in without effect, and ShowWorker
    // passes over it. In the filter box 0 means no restriction.
    QStandardItem *root = m_sorts->AddString(WorkerText(kAll));
    m_sorts->SetItemData(root, 0);
    m_sortFilter->addItem(WorkerText(kAll), 0);
    for (const WORKER_SORT_NAME &sort : GetWorkerSorts()) {
        QStandardItem *item = m_sorts->AddString(WorkerText(kAll) + QLatin1Char('/') + WorkerText(sort.name));
        m_sorts->SetItemData(item, sort.bit);
        m_sortFilter->addItem(WorkerText(sort.name), sort.bit);
    }
    m_sorts->ExpandBranch(root);

    // The first entry added to this editable box becomes its text, and that already runs FillGrid
    // through the connected signal.
    m_branchFilter->addItem(WorkerText(kAll));
    TERM_LIST departments;
    BusSend<PM_TERM_LIST>(m_busSend, 45, &departments);
    for (const TERM_ITEM *term : departments) {
        m_branch->addItem(term->name);
        m_branchFilter->addItem(term->name);
    }
    m_branchFilter->model()->sort(0);   // a sorted list, "全部" first
    // Sorting has moved the entries, so this one is looked up by its text.
    m_branchFilter->setCurrentIndex(m_branchFilter->findText(WorkerText(kAll)));
}

void CDlg_Worker::FillBranches()
{
    // The data of an entry is the address of its DOMAIN_ITEM, with 0 for no restriction. FillGrid
    // turns it back into a pointer, as ShowWorker does with the tree's data, so the items must
    // outlive these lists.
    m_domainFilter->addItem(WorkerText(kAll), QVariant::fromValue<qintptr>(0));
    m_domainFilter->show();
    m_domains->SubclassDlgItem(1114, this);
    m_domains->SetHasCheckboxes(true);
    QStandardItem *root = m_domains->AddString(WorkerText(kChoose) + QLatin1Char('/'));
    m_domains->SetItemData(root, 0);
    for (DOMAIN_ITEM *domain : Domains()) {
        // For a kind of 0x50000 the shift gives 5, and the head office is listed. Other kinds, and
        // entries with the lowest attribute bit set, are left out of both the filter and the tree.
        const int kind = domain->kind >> 16;
        if ((domain->attribute & 1) || (kind != kKindClinic && kind != kKindHeadOffice))
            continue;
        m_domainFilter->addItem(domain->name, QVariant::fromValue(reinterpret_cast<qintptr>(domain)));
        QStandardItem *item = m_domains->AddString(WorkerText(kChoose) + QLatin1Char('/') + domain->name);
        m_domains->SetItemData(item, reinterpret_cast<intptr_t>(domain));
    }
    m_domains->SelectString(WorkerText(kChoose) + QLatin1Char('/'));
    m_domains->ExpandBranch(root);
    m_domains->show();
    m_remoteRefresh->show();
}

// Rebuilds the grid from the cache. A worker is listed if none of the filters rules him out; sort
// 0, an empty department and an empty domain each switch their own filter off.
void CDlg_Worker::FillGrid()
{
    m_grid->DeleteNonFixedRows();
    const bool showLeft = m_showLeft->isChecked();
    const int sort = m_sortFilter->currentData().toInt();
    // A chosen department or a typed part of one.
    QString department = m_branchFilter->currentText();
    if (department == WorkerText(kAll))
        department.clear();
    QString domain;
    if (m_headOffice) {
        if (auto *entry = reinterpret_cast<DOMAIN_ITEM *>(m_domainFilter->currentData().value<qintptr>()))
            domain = entry->id;
    } else {
        // Outside the head office the list is confined to workers of this installation's own
        // store. With no LocalDomainID set it is not narrowed by store.
        domain = Setting("LocalDomainID");
    }
    for (const WORKER_CACHE_ITEM &item : m_cache.Items()) {
        // Sorts are compared by bits: with filter 4, a worker with sort 6 stays (6 & 4 is 4) and
        // one with sort 3 is skipped (3 & 4 is 0). A section is a run of store ids, so the store
        // is searched for inside it.
        if ((!showLeft && !item.active) || (sort != 0 && !(sort & item.sort))
            || (!department.isEmpty() && !item.branch.contains(department))
            || (!domain.isEmpty() && !item.section.contains(domain)))
            continue;
        SetRow(item, -1);
    }
    m_grid->Refresh();
}

// Writes one worker into the given row, or into a new one when row is negative. It applies no
// filter, so a caller can show a worker whom the current filters would leave out.
void CDlg_Worker::SetRow(const WORKER_CACHE_ITEM &item, int row)
{
    if (row < 0) {
        row = m_grid->InsertRow(QString());
        m_grid->SetRowHeight(row, 24);
        m_grid->SetItemText(row, 0, QString::number(row));
        // The cell's data is the address of the id kept in m_rowIds, and RowId reads the id back
        // through it. That entry must stay at its address, unchanged, for as long as the row
        // exists. Rows are identified by this id and not by the number shown in column 0.
        m_rowIds.push_back(item.id);
        m_grid->SetItemData(row, 0, reinterpret_cast<intptr_t>(&m_rowIds.back()));
    }
    m_grid->SetItemText(row, 1, item.name);
    m_grid->SetItemText(row, 2, item.no);
    if (m_headOffice) {
        QString names;
        // Lists the clinics whose ids occur in the section, each followed by a semicolon: two
        // clinics North and South read North;South;
        for (const DOMAIN_ITEM *domain : Domains()) {
            if ((domain->kind >> 16) == kKindClinic && item.section.contains(domain->id))
                names += domain->name + QLatin1Char(';');
        }
        m_grid->SetItemText(row, 3, names);
    }
    m_grid->SetItemText(row, 4, item.branch);
    m_grid->SetItemText(row, 5, GetWorkerSortNames(item.sort));
    m_grid->SetItemText(row, 6, WorkerText(item.active ? "在职" : "离职"));
    QString login;
    // The first account found is shown and the search stops; the roles below are collected from
    // every match.
    for (const auto &pair : m_logins) {
        if (pair.first == item.id) {
            login = pair.second;
            break;
        }
    }
    m_grid->SetItemText(row, 7, login);
    QString roles;
    for (const auto &pair : m_roles) {
        if (pair.first == item.id)
            roles += pair.second + QLatin1Char(';');
    }
    m_grid->SetItemText(row, 8, roles);
}

// Follows the box for workers who have left but not the other filters. A picked worker may
// therefore have no row in the grid, which OnSearchPicked has to deal with.
void CDlg_Worker::FillQuickSearch()
{
    m_search->RemoveAll();
    for (const WORKER_CACHE_ITEM &item : m_cache.Items()) {
        if (!item.active && !m_showLeft->isChecked())
            continue;
        // The arg call with several strings fills all places in one pass, so a name that happens
        // to contain %2 is not expanded again. The id comes last, as the sixth field.
        m_search->AddString(QStringLiteral("%1|%2|%3|%4|%5|%6").arg(item.name, item.branch, GetWorkerSortNames(item.sort),
                                                                   WorkerText(item.active ? "在职" : "离职"),
                                                                   COlbrecht::C2E(item.name), item.id));
    }
}

// The enabled state of Save is the form's only record of unsaved changes. Enabling or disabling
// that button anywhere also decides whether ConfirmDiscard asks.
bool CDlg_Worker::IsModified() const
{
    return m_save->isEnabled();
}

void CDlg_Worker::Modified()
{
    m_save->setEnabled(true);
}

// True means the caller may replace or close the form: nothing was changed, the save succeeded, or
// the user chose Cancel, which gives the changes up. False comes from a save that did not go
// through, and the caller must then leave form and m_worker as they are.
bool CDlg_Worker::ConfirmDiscard()
{
    if (!IsModified())
        return true;
    const QString question = WorkerText("员工 [%1] 的信息已经被修改, 是否需要保存?").arg(m_worker.GetName());
    if (ShowMessageBox(question, windowTitle(), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Information)
        == QMessageBox::Ok)
        return OnSave();
    return true;
}

void CDlg_Worker::SetFormEnabled(bool enable)
{
    for (const auto &[edit, column] : m_edits)
        edit->setEnabled(enable);
    for (QWidget *w : std::initializer_list<QWidget *>{m_birthday, m_dateCome, m_sex, m_note, m_active, m_left,
                                                       m_fullTime, m_partTime, m_branch})
        w->setEnabled(enable);
    if (m_headOffice)
        m_domains->setEnabled(enable);
}

// Empties the controls but leaves m_worker alone, so the caller has to set or load the record
// itself. With enable false the fields are locked, as when no row is chosen.
void CDlg_Worker::ClearForm(bool enable)
{
    for (const auto &[edit, column] : m_edits)
        edit->clear();
    m_birthday->SetData(QString());
    m_dateCome->SetData(QString());
    m_note->clear();
    m_branch->setCurrentIndex(-1);
    m_branch->setEditText(QString());
    m_sex->setCurrentIndex(-1);
    // A new entry is never taken for the person shown before.
    for (QStandardItem *item = m_sorts->GetNextItem(nullptr); item; item = m_sorts->GetNextItem(item))
        m_sorts->SetCheck(item, false);
    SetFormEnabled(enable);
    if (m_headOffice)
        m_domains->SelectString(WorkerText(kChoose));
    // Done last, because emptying the controls above can call Modified through their signals.
    m_save->setEnabled(false);
}

void CDlg_Worker::ShowWorker()
{
    for (const auto &[edit, column] : m_edits)
        edit->setText(m_worker.GetValue(column));
    m_birthday->SetData(m_worker.GetBirthday());
    m_dateCome->SetData(m_worker.GetDateCome());
    const QString sex = m_worker.GetSex();
    m_sex->setCurrentIndex(-1);
    // The stored text is matched as the beginning of an entry. An empty one is kept out of the
    // loop since every string starts with it and the first entry would be chosen; the box then
    // stays at -1.
    for (int i = 0; i < m_sex->count() && !sex.isEmpty(); ++i) {
        if (m_sex->itemText(i).startsWith(sex)) {
            m_sex->setCurrentIndex(i);
            break;
        }
    }
    m_note->setPlainText(m_worker.GetNote());
    m_branch->setEditText(m_worker.GetBranch());
    m_active->setChecked(m_worker.GetActive() != 0);
    m_left->setChecked(m_worker.GetActive() == 0);
    m_fullTime->setChecked(m_worker.GetType() == 0);
    m_partTime->setChecked(m_worker.GetType() == 1);
    const int sort = m_worker.GetSort();
    for (QStandardItem *item = m_sorts->GetNextItem(nullptr); item; item = m_sorts->GetNextItem(item)) {
        // Ticks the entries whose bit is in the stored sort: with sort 6, the entries 2 and 4 are
        // ticked and 8 is not. The root, with data 0, is passed over.
        if (m_sorts->GetItemData(item) != 0)
            m_sorts->SetCheck(item, (m_sorts->GetItemData(item) & sort) != 0);
    }
    if (m_headOffice) {
        const QString section = m_worker.GetSection();
        // The root has no DOMAIN_ITEM behind it and is skipped; the ticks are set from the ids
        // found in the section.
        for (QStandardItem *item = m_domains->GetNextItem(nullptr); item; item = m_domains->GetNextItem(item)) {
            if (auto *domain = reinterpret_cast<DOMAIN_ITEM *>(m_domains->GetItemData(item)))
                m_domains->SetCheck(item, section.contains(domain->id));
        }
    }
    // Filling m_branch may have enabled Save; a record just loaded counts as unchanged.
    m_save->setEnabled(false);
}

// Brings the worker of a grid row into the form. The question about unsaved changes has to come
// first, because a save still needs the previous record in m_worker.
void CDlg_Worker::SelectRow(int row)
{
    if (!ConfirmDiscard())
        return;
    // The header or no row at all: the empty id makes the password and salary buttons ask for a
    // worker.
    if (row <= 0) {
        m_worker.SetId(QString());
        ClearForm(false);
        return;
    }
    ClearForm(true);
    if (m_worker.Read(m_busSend, RowId(row)))
        ShowWorker();
}

// Prepares an empty form for a new worker; nothing is stored until OnSave.
void CDlg_Worker::OnNew()
{
    if (!ConfirmDiscard())
        return;
    ClearForm(true);
    m_edits.first().first->setFocus();
    m_active->setChecked(true);
    m_fullTime->setChecked(true);
    // An empty id is what marks the record as new for SaveWorker. It is emptied after
    // ConfirmDiscard, whose save may still have to write the previous worker under his own id.
    m_worker.SetId(QString());
}

// Returns true once the record is stored, and ConfirmDiscard relies on that. When the pass is
// refused, or the write does not succeed, it returns false and Save stays enabled with the user's
// input in place.
bool CDlg_Worker::OnSave()
{
    const CSavePass pass(this);
    if (!pass)
        return false;
    // Joins the bits of the ticked entries: 2 and 8 ticked give 10. This is done here and not in
    // CopyFormToWorker, so SaveWorker expects the sort to be set already.
    int sort = 0;
    for (QStandardItem *item = m_sorts->GetFirstCheckedItem(); item; item = m_sorts->GetNextCheckedItem(item))
        sort |= int(m_sorts->GetItemData(item));
    m_worker.SetSort(sort);
    QString failure;
    const CTableRecord::WriteResult written = SaveWorker(failure);
    if (written == CTableRecord::WriteResult::Done) {
        m_save->setEnabled(false);
        return true;
    }
    // A record changed at another workstation has its own text; for the rest, the text comes from
    // the wait in SaveWorker.
    ShowMessageBox(written == CTableRecord::WriteResult::ChangedElsewhere ? WorkerText(SystemText::kChangedElsewhere)
                                                                          : failure,
                   windowTitle());
    return false;
}

// Moves the form into m_worker, apart from the id and the sort, which OnSave and SaveWorker
// handle.
void CDlg_Worker::CopyFormToWorker()
{
    for (const auto &[edit, column] : m_edits)
        m_worker.SetValue(column, edit->text());
    m_worker.SetSex(m_sex->currentText());
    m_worker.SetBirthday(m_birthday->GetData());
    m_worker.SetDateCome(m_dateCome->GetData());
    // 0 is full time and 1 part time; SaveWorker and ShowWorker read it the same way.
    m_worker.SetType(m_fullTime->isChecked() ? 0 : 1);
    m_worker.SetNote(m_note->toPlainText());
    m_worker.SetActive(m_active->isChecked() ? 1 : 0);
    m_worker.SetBranch(m_branch->currentText());
    // Elsewhere the store tree is not filled, so the section in m_worker is left as it was. Here
    // it is built from the ticks: ids A1 and B2 become A1;B2;
    if (m_headOffice) {
        QString section;
        for (QStandardItem *item = m_domains->GetFirstCheckedItem(); item; item = m_domains->GetNextCheckedItem(item)) {
            if (auto *domain = reinterpret_cast<DOMAIN_ITEM *>(m_domains->GetItemData(item)))
                section += domain->id + QLatin1Char(';');
        }
        m_worker.SetSection(section);
    }
}

// Stores the record first and touches the cache, the other workstations and the grid only after
// the write is done, so a failed save leaves them as they were.
CTableRecord::WriteResult CDlg_Worker::SaveWorker(QString &failure)
{
    CopyFormToWorker();
    // Has to be decided before the new id is assigned, since afterwards the id no longer tells a
    // new worker from an old one.
    const bool isNew = m_worker.GetId().isEmpty();
    if (isNew) {
        QString id;
        BusSend<PM_DB_NEW_ID>(m_busSend, 0, &id);
        m_worker.SetId(id);
    }
    // The editor stays painted while the save waits for the server.
    CSaveWait wait(this, m_busSend, &m_worker);
    const CTableRecord::WriteResult written = wait.RunWrite([this, isNew] { return m_worker.Store(m_busSend, isNew); });
    if (written != CTableRecord::WriteResult::Done) {
        // Takes the unused id back, so that the next attempt is treated as a new worker again and
        // not as a change to a row that was not written.
        if (isNew)
            m_worker.SetId(QString());
        failure = wait.FailureText();
        return written;
    }
    // The cached sort carries one bit more than the record: type 0 adds WORKER_SORT_FULL_TIME. The
    // addition amounts to setting that bit as long as the sort does not contain it already.
    WORKER_CACHE_ITEM item{m_worker.GetId(), m_worker.GetName(), m_worker.GetNo(),
                           m_worker.GetSort() + (m_worker.GetType() == 0 ? WORKER_SORT_FULL_TIME : 0),
                           m_worker.GetSection(), m_worker.GetBranch(), m_worker.GetPhone(), m_worker.GetMobile(),
                           m_worker.GetActive() != 0};
    // By id, so a changed worker outside the grid's filter is updated too.
    m_cache.Merge({item});
    AnnounceStaffChange();
    const int row = RowOf(item.id);
    // A new worker is appended even if the filters would hide him. A changed one is updated where
    // he stands, or not shown if he has no row; the filters are next applied by FillGrid.
    if (row > 0 || isNew) {
        SetRow(item, isNew ? -1 : row);
        m_grid->Refresh();
    }
    return CTableRecord::WriteResult::Done;
}

void CDlg_Worker::OnDelete()
{
    const CSavePass pass(this);
    if (!pass)
        return;
    const QString id = m_worker.GetId();
    // No stored worker is loaded, so there is nothing to delete and the form is just emptied for a
    // new entry.
    if (id.isEmpty()) {
        ClearForm(true);
        return;
    }
    const QString question = WorkerText("请尽量不要做删除操作，否则会丢失一些信息；您可以将该员工设置为离职，则该员工不会出现在系统的其他地方。的确定要删除:%1 吗?")
                                 .arg(m_worker.GetName());
    if (ShowMessageBox(question, WorkerText("提示"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
        != QMessageBox::Yes)
        return;
    CSaveWait wait(this, m_busSend);
    // The user message, the grid row and the cache entry below follow only after the row is
    // deleted; on failure they all stay.
    if (!wait.Run([this] { return m_worker.DeleteRow(m_busSend); })) {
        ShowMessageBox(wait.FailureText(), windowTitle());
        return;
    }
    const QByteArray utf8 = id.toUtf8();
    BusSend<PM_USER_EDIT>(m_busSend, utf8.constData(), 0);
    const int row = m_grid->GetFocusCell().row;
    // The focus may stand on another row than the worker in the form, so the row goes only if its
    // id matches.
    if (row > 0 && RowId(row) == id) {
        m_grid->DeleteRow(row);
        m_grid->Refresh();
    }
    m_cache.Remove(id);
    AnnounceStaffChange();
    // Without this the form would still hold the deleted worker's id, and a later save would not
    // be taken as a new entry.
    m_worker.SetId(QString());
    ClearForm(false);
}

void CDlg_Worker::OnExit()
{
    // A save that fails keeps the dialog open with its input.
    if (ConfirmDiscard())
        reject();
}

// Rows of the selection whose name cell is selected, in row order.
QList<int> CDlg_Worker::SelectedNameRows() const
{
    QList<int> rows;
    const CCellRange range = m_grid->GetSelectedCellRange();
    // Row 0 is the header, so a range of rows 0 to 3 is walked from 1. An invalid range ends the
    // loop before its first pass.
    for (int row = std::max(range.GetMinRow(), 1); range.IsValid() && row <= range.GetMaxRow(); ++row) {
        if (m_grid->IsCellSelected(row, 1))
            rows.append(row);
    }
    return rows;
}

// Sends one compose message per selected worker, then leaves through OnExit, which still asks
// about unsaved changes.
void CDlg_Worker::OnSendSms()
{
    if (!m_grid->GetSelectedCellRange().IsValid())
        return Tell("请选择要发送短信的员工！");
    if (!Served(PM_SMS_COMPOSE))
        return;   // the editor stays open
    for (int row : SelectedNameRows()) {
        const auto worker = m_cache.Find(RowId(row));
        // A mobile number needs at least 11 characters; workers with a shorter one are passed over
        // without a message.
        if (!worker || worker->mobile.size() <= 10)
            continue;
        // The recipient holds bare pointers into these two arrays, so they must live until the
        // send returns.
        const QByteArray name = worker->name.toUtf8();
        const QByteArray mobile = worker->mobile.toUtf8();
        SMS_RECIPIENT recipient{name.constData(), mobile.constData()};
        BusSend<PM_SMS_COMPOSE>(m_busSend, &recipient, 0);
    }
    OnExit();
}

// Sets one department for the selected workers, each written on its own. One failure does not stop
// the others or undo those already written.
void CDlg_Worker::OnBatch()
{
    const CSavePass pass(this);
    if (!pass)
        return;
    if (!m_grid->GetSelectedCellRange().IsValid())
        return Tell("请选择要批量更新员工！");
    CDlgBatch dialog(m_busSend, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QStringList failed;
    bool changed = false;
    const QString branch = dialog.ChosenBranch();
    // The list stays painted while each worker's change waits for the server.
    CSaveWait wait(this, m_busSend);
    for (int row : SelectedNameRows()) {
        const QString id = RowId(row);
        auto worker = m_cache.Find(id);
        if (!worker)
            continue;
        // The department as the cache has it goes along with the new one; ChangedElsewhere is
        // among the possible answers.
        const QString shown = worker->branch;
        const auto written = wait.RunWrite([&] { return CWorkerRecord::SetBranch(m_busSend, id, shown, branch); });
        if (written != CTableRecord::WriteResult::Done) {
            // Gathered as name and reason, and shown in a single box at the end instead of
            // stopping at each worker.
            failed << QStringLiteral("%1：%2").arg(worker->name, written == CTableRecord::WriteResult::ChangedElsewhere
                                                                     ? WorkerText(SystemText::kChangedElsewhere)
                                                                     : wait.FailureText());
            continue;
        }
        // The cache gets the value in the form StoredForm gives it rather than the raw text of the
        // dialog. Cache and row change only after this worker's write is done.
        worker->branch = CTableRecord::StoredForm(branch);
        m_cache.Merge({*worker});
        SetRow(*worker, row);
        changed = true;
    }
    m_grid->Refresh();
    // One announcement covers the whole batch, and none is sent when no worker was changed.
    if (changed)
        AnnounceStaffChange();
    if (!failed.isEmpty())
        ShowMessageBox(WorkerText("以下员工的科室没有修改：\n") + failed.join(QLatin1Char('\n')), windowTitle());
}

// Replaces a worker who has left by one still employed. The roles come from the active flag and
// not from the order of selection.
void CDlg_Worker::OnReplace()
{
    if (m_grid->GetSelectedCellRange().Count() <= 1)
        return Tell("请选择要替换的员工！");
    std::optional<WORKER_CACHE_ITEM> oldWorker;
    std::optional<WORKER_CACHE_ITEM> newWorker;
    // The first worker of each kind counts: of the rows left A, active B, active C, the pair is A
    // and B, and C is ignored.
    for (int row : SelectedNameRows()) {
        const auto worker = m_cache.Find(RowId(row));
        if (worker && !worker->active && !oldWorker)
            oldWorker = worker;
        else if (worker && worker->active && !newWorker)
            newWorker = worker;
    }
    if (!oldWorker)
        return Tell("请选择一位离职员工做为“被替换”员工!");
    if (!newWorker)
        return Tell("请选择一位在职员工做为“替换为”员工!");
    const QString question =
        WorkerText("的确要将员工:%1, 工号:%2, 手机:%3\n  替换为员工:%4, 工号:%5, 手机:%6 吗？\n\n员工替换是将被替换员工的所有业务数据签名都变为替换为员工的，\n该操作影响范围比较大，一定要谨慎操作！")
            .arg(oldWorker->name, oldWorker->no, oldWorker->mobile, newWorker->name, newWorker->no, newWorker->mobile);
    // Asked before the confirmation, so the user is not made to agree to something that cannot be
    // carried out here.
    if (!Served(PM_STAFF_REPLACED))
        return;
    if (ShowMessageBox(question, windowTitle(), QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // The old worker's row marked first: saves naming him end before it, and
    // a desk that stops midway leaves the mark for the next login.
    CSaveWait wait(this, m_busSend);
    using WorkerReplacement::Mark;
    // Only a marked row lets the replacement go on; the other two outcomes return before Follow is
    // called.
    switch (wait.RunFor<Mark>([&] { return WorkerReplacement::MarkReplacing(m_busSend, oldWorker->id, newWorker->id); },
                              {Mark::Failed})) {
    case Mark::Marked:
        break;
    case Mark::Gone:
        return Tell("被替换员工已被其他工作站删除，没有替换。");
    case Mark::Failed:
        if (!wait.FailureText().isEmpty())
            ShowMessageBox(wait.FailureText() + WorkerText("\n没有替换。"), windowTitle());
        return;
    }
    // What Follow could not do comes back as a list, and the closing message is built from it.
    const QStringList notDone = WorkerReplacement::Follow(m_busSend, oldWorker->id, newWorker->id);
    ShowMessageBox(WorkerReplacement::OutcomeText(oldWorker->name, newWorker->name, notDone), windowTitle());
}

// Asks for the staff from the head office and returns without waiting for the result, which
// arrives through m_remote in ShowRefresh.
void CDlg_Worker::OnRefreshFromHead()
{
    if (Setting("LocalDomainID").isEmpty())
        return Tell("未设置自己所属门店，本次操作失败！");
    // Begun before the send, so the request already counts as under way should an answer come back
    // during the send.
    m_remote->Begin();
    SYNC_REQUEST request;
    request.key = "worker";
    request.notify = m_remote;
    BusSend<PM_SYNC_REFRESH>(m_busSend, &request, 0);
}

void CDlg_Worker::OnRemoteRefresh()
{
    const auto *domain = reinterpret_cast<const DOMAIN_ITEM *>(m_domainFilter->currentData().value<qintptr>());
    if (!domain)
        return Tell("请选择门店！");
    m_remote->Begin();
    const QByteArray where = CWorkerRecord::BranchRowsQuery(domain->id);
    const QByteArray id = domain->id.toUtf8();
    SYNC_REQUEST request;
    request.key = "worker";
    request.where = where.constData();
    request.flags = NET_FLAG_ALERT;
    request.notify = m_remote;
    BusSend<PM_SYNC_REFRESH>(m_busSend, &request, id.constData());
}

// Both refresh buttons wait for the one request under way.
void CDlg_Worker::ShowRefresh(CRemoteRefresh::State state)
{
    m_headRefresh->setEnabled(state != CRemoteRefresh::State::Asking);
    m_remoteRefresh->setEnabled(state != CRemoteRefresh::State::Asking);
    if (state == CRemoteRefresh::State::Asking)
        return;
    // Any state other than Asking and TimedOut is taken as finished.
    if (state == CRemoteRefresh::State::TimedOut) {
        Tell("请求超时！");
    } else {
        CRecordsetLease lease(m_busSend);
        IDbRecordset *recordset = lease.Get();
        if (recordset) {
            // The rows are read afresh from the database and merged into the cache, and the grid
            // is then rebuilt from it. Without a recordset both stay as they are.
            const QList<WORKER_CACHE_ITEM> rows = CWorkerCache::ReadRows(recordset);
            m_cache.Merge(rows);
            FillGrid();
        }
        AnnounceStaffChange();
        Tell("操作已完成！");
    }
}

// Every other workstation reloads its staff cache: a worker added or changed
// here is listed there (a receipt's doctor in its dialogs) without a restart.
void CDlg_Worker::AnnounceStaffChange()
{
    // The record carries no data: it says that the list has changed, not which worker.
    NET_RECORD record{NET_STAFF_LIST_CHANGED, nullptr, 0};
    BusSend<PM_NET_SEND>(m_busSend, &record, 0);
}

// False, with the user told, when no module of this installation serves the
// message: sending it would do nothing.
bool CDlg_Worker::Served(int message)
{
    // Stays 0 when there is no answer, which counts as not served.
    int32_t served = 0;
    BusSend<PM_SERVICE_IS_SERVED>(m_busSend, message, &served);
    if (served == 0)
        Tell(kServiceMissing);
    return served != 0;
}

// Brings the worker picked in the quick search into the grid and the form. An id that is no longer
// in the cache is ignored.
void CDlg_Worker::OnSearchPicked(int controlId, const QString &id)
{
    if (controlId != kSearchId || id.isEmpty())
        return;
    const auto worker = m_cache.Find(id);
    if (!worker)
        return;
    int row = RowOf(id);
    if (row > 0) {
        m_grid->SetFocusCell(row, 0);
    } else {
        // The filters have left him out, so he gets a row of his own. It is the last one: with 5
        // rows before, numbered 0 to 4, the count becomes 6 and his row is 5.
        SetRow(*worker, -1);
        row = m_grid->GetRowCount() - 1;
    }
    m_grid->Refresh();
    SelectRow(row);
}

// Searches below the header and gives -1 when the worker has no row, so callers test for a row
// above 0.
int CDlg_Worker::RowOf(const QString &id) const
{
    for (int row = 1; row < m_grid->GetRowCount(); ++row) {
        if (RowId(row) == id)
            return row;
    }
    return -1;
}

// Reads the id through the address SetRow put into column 0. A row without one, such as the
// header, gives an empty string.
QString CDlg_Worker::RowId(int row) const
{
    const auto *id = reinterpret_cast<const QString *>(m_grid->GetItemData(row, 0));
    return id ? *id : QString();
}

// The value stays empty if the setting is not answered, and callers take empty as not set.
QString CDlg_Worker::Setting(const char *name) const
{
    QString value;
    BusSend<PM_SETTING_GET>(m_busSend, name, &value);
    return value;
}

// Copies the list but not the items: the pointers still refer to objects this dialog does not own
// and must not delete. With no answer the list is empty, so callers can loop over it without a
// check.
QList<DOMAIN_ITEM *> CDlg_Worker::Domains() const
{
    DOMAIN_LIST *list = nullptr;
    BusSend<PM_ORG_GET_DOMAINS>(m_busSend, 0, &list);
    return list ? QList<DOMAIN_ITEM *>(list->begin(), list->end()) : QList<DOMAIN_ITEM *>();
}

