// Set-up, holdings computation, use command and use notices of the doctors'
// stores view.
#include "cformsheetdoctor.h"

#include "cdlghistorydoctor.h"
#include "cdlguse.h"
#include "checkright.h"
#include "doctorstoredata.h"
#include "gridctrl.h"
#include "messagebox.h"
#include "nettleby.h"
#include "olbrecht.h"
#include "pindlow.h"
#include "resuserecord.h"
#include "storeasks.h"
#include "storecache.h"
#include "storeformat.h"
#include "storelistgrid.h"
#include "storemenu.h"
#include "storemodule.h"
#include "trace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Works out what one recipient received and still holds, with the grid cells themselves as the
// running sums. FillStore rebuilds the rows: received lines set both amounts, recorded uses then
// move the remaining one, and a last pass drops empty or filtered rows. Setup fills the filters
// before it connects them, and each later filter signal ends in FillStore. OnUse and ShowHistory
// take their arguments from a row's cells, while OnNetRecord corrects a single remaining amount in
// place. The grid stays null if the search box cannot be created, so these methods test it first.
constexpr int kDoctorSheetSearchId = 4000;
constexpr int kCategoryId = 1062;
constexpr int kRightOwnOnly = 1863;   // the staff module's "统计范围限本人"
// A remaining amount below this counts as used up, so a tiny rounding residue cannot pass for
// stock.
constexpr double kDoctorSheetTolerance = 0.0001;
// Columns 4 and 5 are batch and expiry in batch mode only. Otherwise they hold the unit and the
// received amount, so each use of the last two names has to depend on m_batchMode.
enum Column { kNumber, kDoctorSheetCategory, kDoctorSheetName, kDoctorSheetSize, kBatch, kDoctorSheetValid };

// One runner for all views of this class, created on first use. It starts empty, which makes
// RunDialog execute the real dialog.
CFormSheetDoctor::DialogRunner &DoctorSheetRunner()
{
    static CFormSheetDoctor::DialogRunner runner;
    return runner;
}

// Sums continue from the amount as shown, so they carry the rounding of the displayed text and not
// the full precision of the ledger.
double CellNumber(CGridCtrl *grid, int row, int col)
{
    return StoreFormat::ShownNumber(grid->GetItemText(row, col));
}

} // namespace

CFormSheetDoctor::CFormSheetDoctor(QWidget *parent)
    : CFormSheetDoctor(CStoreModule::Instance()->BusSend(), CStoreModule::Instance()->Cache(), parent)
{
}

CFormSheetDoctor::CFormSheetDoctor(PFN_BUS_SEND busSend, CStoreCache &cache, QWidget *parent)
    : QWidget(parent)
    , m_busSend(busSend)
    , m_cache(cache)
{
    setWindowTitle(QStringLiteral("医生库房"));
    StoreListGrid::PaintForm(this);
    Setup();
}

void CFormSheetDoctor::SetDialogRunner(DialogRunner runner)
{
    DoctorSheetRunner() = std::move(runner);
}

int CFormSheetDoctor::RunDialog(QDialog &dialog)
{
    return DoctorSheetRunner() ? DoctorSheetRunner()(dialog) : dialog.exec();
}

// Number, category, name, size and unit take columns 0 to 4, which puts this one at 5; batch and
// expiry move it to 7. The column list in Setup must keep to the same count.
int CFormSheetDoctor::ReceivedColumn() const
{
    return m_batchMode ? 7 : 5;
}

int CFormSheetDoctor::RemainingColumn() const
{
    return ReceivedColumn() + 1;
}

void CFormSheetDoctor::Setup()
{
    // Read once and first, since the grid's columns and the expiry controls depend on it. A later
    // change of the setting reaches only a view created afterwards.
    m_batchMode = StoreAsks::BatchMode(m_busSend);
    auto *layout = new QVBoxLayout(this);
    auto *filters = new QHBoxLayout;
    m_recipients = new QComboBox(this);
    m_recipients->setMinimumWidth(110);
    m_categories = new Nettleby(this);
    m_categories->setMinimumWidth(140);
    m_search = new CPindlow(this);
    m_use = new QPushButton(QStringLiteral("使 用"), this);
    m_use->hide();
    filters->addWidget(new QLabel(QStringLiteral("领用人"), this));
    filters->addWidget(m_recipients);
    filters->addWidget(new QLabel(QStringLiteral("物品类别"), this));
    filters->addWidget(m_categories);
    filters->addWidget(new QLabel(QStringLiteral("物品快捷查询"), this));
    filters->addWidget(m_search);
    filters->addWidget(m_use);
    filters->addStretch();
    layout->addLayout(filters);
    auto *expiryRow = new QHBoxLayout;
    m_expiryCheck = new QCheckBox(QStringLiteral("仅显示有效期在"), this);
    m_expiryText = new QLineEdit(this);
    m_expiryText->setFixedWidth(80);
    // Digits only, because FillStore compares the text with the expiry character by character. The
    // validator belongs to the line edit and goes with it.
    m_expiryText->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_expiryText));
    m_expiryLabel = new QLabel(QStringLiteral("内的物品"), this);
    expiryRow->addWidget(m_expiryCheck);
    expiryRow->addWidget(m_expiryText);
    expiryRow->addWidget(m_expiryLabel);
    expiryRow->addStretch();
    layout->addLayout(expiryRow);
    for (QWidget *hidden : {static_cast<QWidget *>(m_expiryCheck), static_cast<QWidget *>(m_expiryText),
                            static_cast<QWidget *>(m_expiryLabel)})
        hidden->hide();

    // Without the right the button stays hidden; OnUse still asks again before it opens the
    // dialog.
    if (CheckRight(m_busSend, StoreMenu::kRightNewUse, false))
        m_use->show();
    // Leaving here means no grid, no filled lists and no connected signals, which is why the other
    // methods check m_grid.
    if (!m_search->Create(QRect(0, 0, 132, 22), this, kDoctorSheetSearchId)) {
        Trace("FAILE to Create Pindlow!\n");
        return;
    }
    m_search->setFixedWidth(132);
    m_search->SetNumOfReturn(6);
    m_search->SetListHeightWidth(300, 480);
    m_search->SetWidthString(QStringLiteral("180|50|90|160"));
    m_search->SetSearchOrder(QStringLiteral("5|1|4|3"));
    FillSearch();

    QList<StoreListGrid::Column> columns = {{"编号", 60}, {"类别", 80}, {"物品名称", 170}, {"规格", 80}};
    if (m_batchMode)
        columns += {{"批次", 70}, {"有效期", 70}};
    // Batch and expiry go in before the unit, so the unit always stands directly left of the
    // received amount.
    columns += {{"单位", 70}, {"领用数", 80}, {"剩余数", 80}};
    m_grid = StoreListGrid::Create(this, 3000, columns, true);
    layout->addWidget(m_grid, 1);

    FillRecipients();
    FillCategories();
    if (m_batchMode) {
        m_expiryCheck->show();
        m_expiryText->show();
        m_expiryLabel->show();
        // The current month as a prefix, for example 202403 in March 2024. A longer text narrows
        // the limit to a day, a shorter one widens it to a year.
        m_expiryText->setText(QDate::currentDate().toString(QStringLiteral("yyyyMM")));
    }

    // Connected after the lists are filled, so filling them does not already rebuild the grid.
    connect(m_recipients, &QComboBox::currentIndexChanged, this, [this] { FillStore(); });
    connect(m_categories, &Nettleby::notify, this, [this](int, int code) {
        if (code == Nettleby::PickedCode && m_categories->GetSelectedItem())
            FillStore();
    });
    connect(m_expiryCheck, &QCheckBox::clicked, this, [this] { FillStore(); });
    // A picked item reaches FillStore as an id and is shown alone; the next change of recipient,
    // category or expiry switch calls FillStore without an id and ends that.
    connect(m_search, &CPindlow::pindlowSelect, this, [this](int id, const QString &value) {
        if (id == kDoctorSheetSearchId)
            FillStore(value);
    });
    connect(m_grid, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        if (nm.code == NM_DBLCLK)
            ShowHistory(nm.iRow);
    });
    connect(m_use, &QPushButton::clicked, this, &CFormSheetDoctor::OnUse);
    // No recipient is selected yet, so this first call returns at once and the grid stays empty
    // until the user chooses one.
    FillStore();
}

void CFormSheetDoctor::FillSearch()
{
    for (const StockItem &item : m_cache.GetItemCache(true)) {
        if (!item->GetBShow())
            continue;
        // A missing spell is derived from the name and kept on the item, so it need not be derived
        // again for that object.
        if (item->GetSpell().isEmpty())
            item->SetSpell(COlbrecht::C2E(item->GetName()));
        // The id has to stay the sixth field, the number Setup passes to SetNumOfReturn, because
        // the text coming back from the search box is used as an item id. Widths and search order
        // are set for this field order too.
        m_search->AddString(QStringList{item->GetName(), StoreFormat::FormatQuantity(m_busSend, item->GetQuantity()),
                                        m_cache.GetCategoryName(item->GetClass()), item->GetSize(), item->GetSpell(),
                                        item->GetId()}
                                .join(QLatin1Char('|')));
    }
}

// With the own-only right the list shrinks to the user's own entry; without it the own id stays
// empty and every recipient is listed.
void CFormSheetDoctor::FillRecipients()
{
    QString own;
    if (CheckRight(m_busSend, kRightOwnOnly, false))
        own = StoreAsks::UserId(m_busSend);
    BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, WORKER_SORT_STOCK_RECIPIENT, &m_recipientList);
    // The first entry added to an empty combo box becomes current by itself. The blocker keeps
    // that, the sorting and the reset to -1 from being announced as a choice.
    const QSignalBlocker quiet(m_recipients);
    for (WORKER_ITEM &worker : m_recipientList) {
        if (!own.isEmpty() && worker.id != own)
            continue;
        // The entry points into m_recipientList, so that list must not be changed or refilled
        // while the combo box still has its items.
        m_recipients->addItem(worker.name, QVariant::fromValue(static_cast<void *>(&worker)));
    }
    // Sorting moves an entry's data together with its text, so each name keeps its own worker.
    m_recipients->model()->sort(0);
    m_recipients->setCurrentIndex(-1);
}

void CFormSheetDoctor::FillCategories()
{
    const QString root = QStringLiteral("全部");
    m_categories->AddString(root);
    const QList<StockCategory> categories = m_cache.GetCategoryCache(true);
    // Walks the tree depth first and passes each category as a full path, such as root/A/B. A
    // category with the lowest state bit set is skipped, and everything below it goes with it
    // because the recursion never gets there.
    std::function<void(const QString &, const QString &)> addChildren = [&](const QString &parent, const QString &path) {
        for (const StockCategory &category : categories) {
            if (category->GetParent() != parent || (category->GetState() & 1))
                continue;
            const QString own = path + QLatin1Char('/') + category->GetName();
            m_categoryIds << category->GetId();
            // The id is appended first, so the size is its position counted from 1. Zero remains
            // free for the root, which means no category.
            m_categories->SetItemData(m_categories->AddString(own), m_categoryIds.size());
            // An empty id would ask for the top-level categories again and recurse without end.
            if (!category->GetId().isEmpty())
                addChildren(category->GetId(), own);
        }
    };
    addChildren(QString(), root);
    QStandardItem *top = m_categories->SelectString(QString::fromUtf8(Nettleby::RootString));
    if (top)
        m_categories->ExpandBranch(top);
}

QString CFormSheetDoctor::RecipientId() const
{
    if (m_recipients->currentIndex() < 0)
        return QString();
    const auto *worker = static_cast<const WORKER_ITEM *>(m_recipients->currentData().value<void *>());
    return worker ? worker->id : QString();
}

QString CFormSheetDoctor::ChosenCategory() const
{
    QStandardItem *item = m_categories->GetSelectedItem();
    const intptr_t data = item ? m_categories->GetItemData(item) : 0;
    // Data 3 gives m_categoryIds[2]. The root, no selection and a number out of range all give an
    // empty id, which FillStore takes as no category filter.
    return data > 0 && data <= m_categoryIds.size() ? m_categoryIds[data - 1] : QString();
}

// Rows are matched by their shown texts, not by item id, and the batch counts in batch mode only.
// Row 0 is the header, so 0 can stand for not found.
int CFormSheetDoctor::FindRow(const QString &name, const QString &size, const QString &batch) const
{
    for (int row = 1; row < m_grid->GetRowCount(); ++row) {
        if (m_grid->GetItemText(row, kDoctorSheetName) == name && m_grid->GetItemText(row, kDoctorSheetSize) == size
            && (!m_batchMode || m_grid->GetItemText(row, kBatch) == batch))
            return row;
    }
    return 0;
}

// Leaves the received and remaining cells to the caller. An item missing from the cache still gets
// a row from the texts passed in, with number and category blank.
int CFormSheetDoctor::AddItemRow(const QString &itemId, const QString &name, const QString &size, const QString &batch,
                                 const QString &validdate, const QString &unit)
{
    const StockItem item = m_cache.FindItem(itemId);
    QStringList texts{item ? item->GetSNumber() : QString(), item ? m_cache.GetCategoryName(item->GetClass()) : QString(),
                      name, size};
    if (m_batchMode)
        texts << batch << validdate;
    texts << unit;
    const int row = StoreListGrid::AppendRow(m_grid, texts);
    // OnUse and ShowHistory read the item id back from this cell name.
    m_grid->SetCellName(row, kNumber, itemId);
    return row;
}

// An item id outweighs the chosen category. Received lines must be worked through completely
// before the uses, since each of them sets the remaining amount afresh.
void CFormSheetDoctor::FillStore(const QString &itemId)
{
    const QString receiver = RecipientId();
    if (receiver.isEmpty() || !m_grid)
        return;
    const QString category = ChosenCategory();
    m_grid->DeleteNonFixedRows();
    if (!itemId.isEmpty()) {
        if (const StockItem item = m_cache.FindItem(itemId)) {
            // A placeholder for the picked item. Lines of the same name and size add to it; in
            // batch mode its batch is blank, so a line with a batch gets its own row. If nothing
            // is received on it, the last pass removes it.
            const int row = AddItemRow(itemId, item->GetName(), item->GetSize(), QString(), QString(), item->GetUnit());
            m_grid->SetItemText(row, ReceivedColumn(), QStringLiteral("0.0"));
            m_grid->SetItemText(row, RemainingColumn(), QStringLiteral("0.0"));
        }
    }
    // The row of a holding line; 0 when the line is not shown.
    auto rowOf = [&](const DoctorStoreData::HoldingLine &line) {
        const StockItem item = m_cache.FindItem(line.res);
        if (item && !item->GetBShow())
            return 0;
        // An existing row is taken before the category is tested. After that, an item the cache
        // does not know fails any category filter, but is shown when none is set.
        if (const int row = FindRow(line.name, line.size, line.batch))
            return row;
        if (itemId.isEmpty() && !category.isEmpty() && (!item || !m_cache.IsSameOrSubCategory(item->GetClass(), category)))
            return 0;
        return AddItemRow(line.res, line.name, line.size, line.batch, line.validdate, line.unit);
    };
    QList<DoctorStoreData::HoldingLine> received;
    if (!DoctorStoreData::ReceivedLines(m_busSend, receiver, itemId, m_batchMode, &received)) {
        // Without the received amounts there is nothing to subtract uses from, so the grid is
        // shown as far as it got and the uses are not read.
        m_grid->Refresh();
        return;
    }
    for (const DoctorStoreData::HoldingLine &line : received) {
        const int row = rowOf(line);
        if (!row)
            continue;
        // Type 2 adds and any other type takes away: a type 2 line of 10 followed by another
        // type's line of 3 leaves 7, in both columns.
        const double value = CellNumber(m_grid, row, ReceivedColumn()) + (line.type == 2 ? line.quantity : -line.quantity);
        const QString text = StoreFormat::FormatQuantity(m_busSend, value);
        m_grid->SetItemText(row, ReceivedColumn(), text);
        m_grid->SetItemText(row, RemainingColumn(), text);
    }
    QList<DoctorStoreData::HoldingLine> used;
    DoctorStoreData::UsedLines(m_busSend, receiver, itemId, m_batchMode, &used);
    for (const DoctorStoreData::HoldingLine &line : used) {
        const int row = rowOf(line);
        if (!row)
            continue;
        // From a remaining 7, a use of 2 leaves 5, and a line of another type with 2 brings it
        // back to 7. The received amount is not touched.
        const double value = CellNumber(m_grid, row, RemainingColumn())
                             + (line.type == DoctorStoreData::kUse ? -line.quantity : line.quantity);
        m_grid->SetItemText(row, RemainingColumn(), StoreFormat::FormatQuantity(m_busSend, value));
    }
    const QString until = m_expiryText->text();
    const bool expiryFilter = m_batchMode && m_expiryCheck->isChecked() && !until.isEmpty();
    // From the bottom up, so that a deleted row does not shift the ones still to be checked.
    for (int row = m_grid->GetRowCount() - 1; row >= 1; --row) {
        if (m_grid->GetItemText(row, ReceivedColumn()) == QLatin1String("0.0")) {
            m_grid->DeleteRow(row);
            continue;
        }
        const QString valid = expiryFilter ? m_grid->GetItemText(row, kDoctorSheetValid) : QString();
        // The expiry is cut to the length of the typed text before comparing. With 202403 typed,
        // 20240315 becomes 202403 and stays, while 20240401 becomes 202404 and goes. Rows without
        // an expiry stay as well.
        if (!valid.isEmpty() && valid.left(until.size()).toUtf8() > until.toUtf8())
            m_grid->DeleteRow(row);
    }
    m_grid->Refresh();
}

// The grid is not changed here, whatever the dialog returns; the remaining amount moves when
// OnNetRecord receives the saved use, or at the next rebuild.
void CFormSheetDoctor::OnUse()
{
    if (!m_grid)
        return;
    const int row = m_grid->FocusRow();
    // The focus may lie on the header or on a row that no longer exists.
    if (row < 1 || row >= m_grid->GetRowCount())
        return;
    if (!CheckRight(m_busSend, StoreMenu::kRightNewUse, true))
        return;
    const QString receiver = RecipientId();
    if (receiver.isEmpty())
        return;
    // Nothing left, or less than nothing: no use can come from it.
    if (CellNumber(m_grid, row, RemainingColumn()) < kDoctorSheetTolerance) {
        ShowMessageBox(QStringLiteral("剩余数量小于0，不能使用！"), windowTitle());
        return;
    }
    // The unit is column 6 in batch mode and 4 otherwise.
    const int unit = ReceivedColumn() - 1;
    CDlgUse dialog(m_busSend, m_cache, m_grid->GetCellName(row, kNumber), receiver, m_grid->GetItemText(row, kDoctorSheetName),
                   m_grid->GetItemText(row, kDoctorSheetSize), m_grid->GetItemText(row, unit),
                   m_batchMode ? m_grid->GetItemText(row, kBatch) : QString(),
                   m_batchMode ? m_grid->GetItemText(row, kDoctorSheetValid) : QString(), this);
    RunDialog(dialog);
}

void CFormSheetDoctor::ShowHistory(int row)
{
    const QString receiver = RecipientId();
    if (!m_grid || row <= 0 || row >= m_grid->GetRowCount() || receiver.isEmpty())
        return;
    CDlgHistoryDoctor dialog(m_busSend, m_cache, m_grid->GetCellName(row, kNumber), receiver,
                             m_grid->GetItemText(row, kDoctorSheetName), m_grid->GetItemText(row, kDoctorSheetSize),
                             m_grid->GetItemText(row, ReceivedColumn() - 1),
                             m_batchMode ? m_grid->GetItemText(row, kBatch) : QString(), this);
    RunDialog(dialog);
}

// Cheap tests come first: the use is read from the database only when the record names the
// recipient now shown. The grid is then corrected without a rebuild, so filters and focus are not
// disturbed.
void CFormSheetDoctor::OnNetRecord(const NET_RECORD &record)
{
    QString useId, receiver;
    if (!m_grid || !DoctorStoreData::ParseUseChanged(record, &useId, &receiver))
        return;
    const QString shown = RecipientId();
    if (shown.isEmpty() || shown != receiver)
        return;
    CResUseRecord use;
    // Saved is also the success value of a read; with any other result the grid keeps its amounts.
    if (DoctorStoreData::ReadUse(m_busSend, useId, &use) != DoctorStoreData::WriteResult::Saved)
        return;
    const int row = FindRow(use.GetName(), use.GetSize(), use.GetBatch());
    // The item may be filtered out or belong to a batch without a row; a later rebuild reads the
    // use anyway.
    if (!row)
        return;
    // The signs must match those of the uses in FillStore, or a rebuild would show a different
    // amount.
    const double value = CellNumber(m_grid, row, RemainingColumn())
                         + (use.GetType() == DoctorStoreData::kUse ? -use.GetQuantity() : use.GetQuantity());
    m_grid->SetItemText(row, RemainingColumn(), StoreFormat::FormatQuantity(m_busSend, value));
    m_grid->Refresh();
}
