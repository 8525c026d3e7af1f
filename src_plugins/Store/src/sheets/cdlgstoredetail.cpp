// Set-up, batch list and checks of the item line form.
#include "cdlgstoredetail.h"

#include "checkright.h"
#include "columnlimits.h"
#include "doctorstoredata.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "listgrid.h"
#include "messagebox.h"
#include "stockcompute.h"
#include "storeformat.h"
#include "storeitemdata.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Runs the form in which one item line of a stock sheet or prescription is entered or changed. The
// constructors only build the controls; Prepare, called by exec, loads the settings, fills the
// edits and, in batch mode, lists the batches. Clicking a batch copies its row into the edits. On
// OK the edits are read into m_fields and Check tests them against the type's rules and the
// available quantity, and the form closes only when that succeeds. The batch grid is thus both a
// picking aid and a source for the check.
constexpr int kCheckType = 5;
constexpr int kPrescriptionType = 14;
constexpr int kRightInPriceVisible = 935;
constexpr double kTolerance = 0.0001;

// The values are column indexes, so their order must match kBatchColumns and the texts array in
// FillBatches. A new column has to go into all three at the same place.
enum BatchColumn { kNo, kBrand, kSize, kUnit, kPrice, kPriceOut, kQuantity, kDate, kValid, kSrcBatch, kProducer, kRegist, kLicence };
const ListGridColumn kBatchColumns[] = {{"批次", 80}, {"品牌", 70}, {"规格", 70}, {"单位", 45}, {"入库单价", 65}, {"出库单价", 65}, {"数量", 50},
                     {"日期", 65}, {"有效期", 60}, {"厂商批号", 65}, {"生产厂商", 70}, {"注册证", 70}, {"许可证", 70}};

QString UserId(PFN_BUS_SEND busSend)
{
    QString id;
    BusSend<PM_USER_GET_ID>(busSend, 0, &id);
    return id;
}

} // namespace

// For a new line. The item may be null here: nothing reads it before Setup, which refuses a
// missing one.
CDlgStoreDetail::CDlgStoreDetail(PFN_BUS_SEND busSend, CStoreCache &cache, int type, StockItem item, double available,
                                 QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
    , m_cache(cache)
    , m_type(type)
    , m_item(std::move(item))
    , m_available(available)
    , m_newLine(true)
{
    BuildLayout();
}

// For an existing line. The delegated constructor marks the line as new first and the body then
// overrides that. This works because the edits are filled later, in Prepare.
CDlgStoreDetail::CDlgStoreDetail(PFN_BUS_SEND busSend, CStoreCache &cache, int type, StockItem item, const Fields &preset,
                                 double available, QWidget *parent)
    : CDlgStoreDetail(busSend, cache, type, std::move(item), available, parent)
{
    m_fields = preset;
    m_newLine = false;
}

CDlgStoreDetail::~CDlgStoreDetail()
{
    // The manager is created without a parent, so it is deleted by hand. This happens before the
    // base class destroys the child grid it was set up with.
    delete m_batchMgr;
}

void CDlgStoreDetail::BuildLayout()
{
    // The object name is what Edit() searches for, so renaming one breaks callers that look the
    // field up by name.
    auto edit = [this](const char *name) {
        auto *line = new QLineEdit(this);
        line->setObjectName(QString::fromUtf8(name));
        return line;
    };
    m_batch = edit("batch");
    m_srcBatch = edit("srcBatch");
    m_inPrice = edit("inPrice");
    m_outPrice = edit("outPrice");
    m_quantity = edit("quantity");
    m_validDate = edit("validDate");
    m_card = edit("card");
    m_producer = edit("producer");
    m_regist = edit("regist");
    m_licence = edit("licence");
    m_unit = edit("unit");
    m_size = edit("size");
    m_brand = edit("brand");
    m_gift = edit("gift");
    for (QLineEdit *number : {m_inPrice, m_outPrice, m_quantity, m_gift})
        StoreFormat::AcceptNumbers(number, 0);
    m_validDate->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_validDate));
    // Lets eventFilter catch the Enter key in the barcode field.
    m_card->installEventFilter(this);
    m_name = new QLabel(this);
    m_category = new QLabel(this);
    m_note = new QLabel(this);
    m_availableLabel = new QLabel(this);
    m_hint = new QLabel(this);

    auto *form = new QGridLayout;
    const struct {
        const char *label;
        QWidget *widget;
        const char *unit = nullptr;   // shown after the field
    } rows[] = {
        {"物品名称", m_name},     {"类别", m_category},      {"备注", m_note},              {"库存量:", m_availableLabel},
        {"批次", m_batch},        {"厂商批号", m_srcBatch},  {"入库单价", m_inPrice, "元"}, {"出库单价", m_outPrice, "元"},
        {"数量", m_quantity},     {"赠品数量", m_gift},      {"有效期", m_validDate},       {"条码", m_card},
        {"生产厂商", m_producer}, {"产品注册证", m_regist},  {"生产许可证", m_licence},     {"单位", m_unit},
        {"规格", m_size},         {"品牌", m_brand},
    };
    int at = 0;
    for (const auto &row : rows) {
        // Two fields share a grid row, each taking a label and a widget column. The sixth entry
        // (at = 5) lands in row 2 with its label in column 2 and its edit in column 3.
        form->addWidget(new QLabel(QString::fromUtf8(row.label), this), at / 2, (at % 2) * 2);
        if (row.unit) {
            auto *withUnit = new QHBoxLayout;
            withUnit->addWidget(row.widget, 1);
            withUnit->addWidget(new QLabel(QString::fromUtf8(row.unit), this));
            form->addLayout(withUnit, at / 2, (at % 2) * 2 + 1);
        } else {
            form->addWidget(row.widget, at / 2, (at % 2) * 2 + 1);
        }
        ++at;
    }
    // Each text takes the length of the column it is stored in (the validity
    // date keeps its own digits-only format, read in two forms).
    const bool prescription = m_type == kPrescriptionType;
    // A prescription line is stored in another table than a stock line, so the lengths come from
    // there. Its brand text is limited by the column "package".
    CColumnLimits::Apply(m_busSend, prescription ? QStringLiteral("prescription_detail") : QStringLiteral("resInfo"),
                         {std::pair{m_batch, "batch"}, std::pair{m_srcBatch, "srcBatch"}, std::pair{m_producer, "producer"},
                          std::pair{m_regist, "regist"}, std::pair{m_licence, "licence"}, std::pair{m_unit, "unit"},
                          std::pair{m_size, "size"}, std::pair{m_brand, prescription ? "package" : "brand"}});
    CColumnLimits::Apply(m_busSend, QStringLiteral("rescode_mx"), {std::pair{m_card, "card"}});
    m_validDate->setPlaceholderText(QStringLiteral("(格式：201406或20140608)"));
    m_card->setPlaceholderText(QStringLiteral("扫描条码前，请将光标置于上面文本框上"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    // Neither button may react to Enter from an edit, or pressing Enter in a field would close a
    // half-filled form.
    ok->setDefault(false);
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &CDlgStoreDetail::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgStoreDetail::reject);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    layout->addWidget(m_hint);
}

QLineEdit *CDlgStoreDetail::Edit(const char *field) const
{
    // Gives null when no edit has that name.
    return findChild<QLineEdit *>(QString::fromUtf8(field));
}

QString CDlgStoreDetail::AvailableText() const
{
    return m_availableLabel->text();
}

bool CDlgStoreDetail::Prepare()
{
    // Set-up happens once and its result is kept. A caller may therefore prepare the form, change
    // edits and then call exec without losing the changes or getting a second batch grid.
    if (m_setUp)
        return m_prepared;
    m_setUp = true;
    m_prepared = Setup();
    return m_prepared;
}

int CDlgStoreDetail::exec()
{
    // 0 equals QDialog::Rejected, so a failed set-up looks like a cancelled form to the caller.
    return Prepare() ? QDialog::exec() : 0;
}

bool CDlgStoreDetail::Setup()
{
    if (!m_item)
        return Refuse("物品设置已经不存在了！");
    QString batchMode;
    BusSend<PM_SETTING_GET>(m_busSend, "StoreBatchMode", &batchMode);
    m_batchMode = batchMode.toInt();
    // Done before any quantity is shown or checked, because the label and the limits below read
    // the item's quantity.
    if (m_batchMode)
        StockCompute::RecomputeItemStockFor(this, m_busSend, *m_item);
    setWindowTitle(m_type == kPrescriptionType ? QStringLiteral("处方 >> 添加项目")
                                               : QStringLiteral("库存操作 >> ") + StoreFormat::StockOpName(m_type));
    m_name->setText(m_item->GetName());
    m_category->setText(m_cache.GetCategoryName(m_item->GetClass()));
    m_note->setText(m_item->GetNote());
    PresetFields();
    SetReadOnly();
    // In batch mode this label is filled with the batch list instead.
    if (m_type == kPrescriptionType && !m_batchMode)
        m_availableLabel->setText(StoreFormat::FormatQuantity(m_busSend, m_available));
    // A count gets no batch list even in batch mode, so m_batchGrid must not be expected for type
    // 5.
    if (m_batchMode && m_type != kCheckType)
        FillBatches();
    else
        m_hint->hide();
    return true;
}

void CDlgStoreDetail::PresetFields()
{
    // Only a new line takes its defaults from the item: quantity 1, the item's prices, producer,
    // unit and size. An existing line keeps the preset texts, even where the item has changed
    // since.
    if (m_newLine) {
        m_fields = {};
        m_fields.quantity = QStringLiteral("1");
        m_fields.inPrice = StoreFormat::FormatMoney(m_item->GetPrice_in());
        m_fields.outPrice = StoreFormat::FormatMoney(m_item->GetPrice_out());
        m_fields.producer = m_item->GetPlant();
        m_fields.unit = m_item->GetUnit();
        m_fields.size = m_item->GetSize();
    }
    const Fields &f = m_fields;
    const std::pair<QLineEdit *, QString> values[] = {
        {m_batch, f.batch},       {m_inPrice, f.inPrice},   {m_quantity, f.quantity}, {m_validDate, f.validDate},
        {m_srcBatch, f.srcBatch}, {m_card, f.card},         {m_producer, f.producer}, {m_regist, f.regist},
        {m_licence, f.licence},   {m_unit, f.unit},         {m_size, f.size},         {m_outPrice, f.outPrice},
        {m_brand, f.brand},       {m_gift, f.gift},
    };
    for (const auto &[edit, value] : values)
        edit->setText(value);
}

// Only a stock-in or a count may change what describes a batch.
void CDlgStoreDetail::SetReadOnly()
{
    // Types 1 and 5 leave the describing fields open. For the others they are locked, and the
    // values come from the preset or a clicked batch.
    const bool fixed = m_type != 1 && m_type != kCheckType;
    // A batch number can be typed only for a stock-in in batch mode. Elsewhere it is filled by
    // setText, which a read-only edit still accepts.
    m_batch->setReadOnly(!(m_type == 1 && m_batchMode));
    // Items whose check date flag is 0 never need a validity date, so the field stays disabled
    // even for a stock-in.
    m_validDate->setEnabled(!fixed && m_item->GetCheckDate() != 0);
    m_gift->setEnabled(m_type == 1);
    for (QLineEdit *edit : {m_srcBatch, m_size, m_unit, m_producer, m_card, m_regist, m_licence, m_brand, m_inPrice})
        edit->setReadOnly(fixed);
    // A stock-out (2) may change its selling price although the rest is locked.
    m_outPrice->setReadOnly(fixed && m_type != 2);
}

void CDlgStoreDetail::FillBatches()
{
    m_batchGrid = new CGridCtrl(1, int(std::size(kBatchColumns)), 1, 0);
    m_batchGrid->setParent(this);
    m_batchMgr = new CGridMgr;
    ListGrid::Setup(m_batchGrid, m_batchMgr, kBatchColumns);
    layout()->addWidget(m_batchGrid);
    connect(m_batchGrid, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        // Row 0 is the header, and selecting it must not copy the captions into the edits.
        if (nm.code == GVN_SELCHANGED && nm.iRow >= 1)
            OnBatchSelected(nm.iRow);
    });
    // Stock-in and return list earlier entries as a pattern to copy; the other types list batches
    // to take from. The same flag chooses the hint and the query.
    const bool history = m_type == 1 || m_type == 3;
    m_hint->setText(history ? QStringLiteral("该物品入库历史记录，供参考，比如：可以点击一条相似记录，然后进行修改，加快录入。")
                            : QStringLiteral("可以在下面列表中选择不同批次的物品"));
    if (m_type == kPrescriptionType) {
        FillHoldings();
        return;
    }
    QList<StockBatch> batches;
    // A failed read leaves the list empty and the form usable; Check then looks the batch up by
    // its number.
    if (!StoreItemData::ReadItemBatches(m_busSend, m_item->GetId(), history, batches))
        return;
    m_availableLabel->setText(StoreFormat::FormatQuantity(m_busSend, m_item->GetQuantity()));
    for (const StockBatch &batch : batches) {
        const int row = m_batchGrid->GetRowCount();
        m_batchGrid->SetRowCount(row + 1);
        // Positions follow BatchColumn, since the loop below uses the array index as the column.
        const QString texts[] = {
            batch->GetNo(), batch->GetBrand(), batch->GetSize(), batch->GetUnit(),
            StoreFormat::FormatMoney(batch->GetPrice()),
            StoreFormat::FormatMoney(batch->GetPrice_out()),
            StoreFormat::FormatQuantity(m_busSend, batch->GetQuantity()),
            batch->GetDate(), batch->GetValiddate(), batch->GetSrcBatch(),
            batch->GetProducer(), batch->GetRegist(), batch->GetLicence(),
        };
        for (int col = 0; col < int(std::size(texts)); ++col)
            m_batchGrid->SetItemText(row, col, texts[col]);
        // The barcode has no column of its own. It travels in the name of the unit cell, where
        // OnBatchSelected picks it up.
        m_batchGrid->SetCellName(row, kUnit, batch->GetCard());
    }
}

// What the prescribing user holds of the item, per batch.
void CDlgStoreDetail::FillHoldings()
{
    QList<DoctorStoreData::Holding> holdings;
    if (!DoctorStoreData::HeldPerBatch(m_busSend, UserId(m_busSend), m_item->GetId(), &holdings))
        return;
    const bool inPriceVisible = CheckRight(m_busSend, kRightInPriceVisible, false) != 0;
    double total = 0;
    for (const DoctorStoreData::Holding &holding : holdings) {
        // Added before the small remainders are skipped, so the total covers every holding. With 5
        // and 0.00005 held, one row is listed and the total is 5.00005 before formatting.
        total += holding.quantity;
        if (holding.quantity < kTolerance)
            continue;
        const DoctorStoreData::HoldingLine &line = holding.first;
        const int row = m_batchGrid->GetRowCount();
        m_batchGrid->SetRowCount(row + 1);
        const std::pair<int, QString> texts[] = {
            {kNo, holding.batch}, {kBrand, line.brand}, {kSize, line.size}, {kUnit, line.unit},
            {kPriceOut, StoreFormat::FormatMoney(line.priceOut)}, {kDate, line.date},
            {kValid, line.validdate}, {kSrcBatch, line.srcBatch},
            {kProducer, line.producer}, {kRegist, line.regist}, {kLicence, line.licence},
            {kQuantity, StoreFormat::FormatQuantity(m_busSend, holding.quantity)},
        };
        for (const auto &[col, text] : texts)
            m_batchGrid->SetItemText(row, col, text);
        // Without the right the price cell stays empty. Clicking the row then empties the in-price
        // edit, which Check accepts.
        if (inPriceVisible)
            m_batchGrid->SetItemText(row, kPrice, StoreFormat::FormatMoney(line.price));
    }
    m_availableLabel->setText(StoreFormat::FormatQuantity(m_busSend, total));
}

void CDlgStoreDetail::OnBatchSelected(int row)
{
    // Quantity and gift are missing on purpose of the pairing: they belong to the line being
    // entered and stay as typed when another batch is clicked.
    const std::pair<QLineEdit *, int> columns[] = {
        {m_batch, kNo},     {m_brand, kBrand},       {m_inPrice, kPrice},      {m_outPrice, kPriceOut},
        {m_size, kSize},    {m_unit, kUnit},         {m_validDate, kValid},    {m_srcBatch, kSrcBatch},
        {m_producer, kProducer}, {m_regist, kRegist}, {m_licence, kLicence},
    };
    for (const auto &[edit, col] : columns)
        edit->setText(m_batchGrid->GetItemText(row, col));
    m_card->setText(m_batchGrid->GetCellName(row, kUnit));
}

void CDlgStoreDetail::ReadFields()
{
    // The values are assigned by position, so this order must follow the members of Fields. A
    // swapped pair would compile, as all of them are strings.
    m_fields = {m_batch->text(),    m_inPrice->text(), m_quantity->text(), m_validDate->text(), m_srcBatch->text(),
                m_card->text(),     m_producer->text(), m_regist->text(),  m_licence->text(),   m_unit->text(),
                m_size->text(),     m_outPrice->text(), m_brand->text(),   m_gift->text()};
}

bool CDlgStoreDetail::Refuse(const char *text)
{
    // The constant false lets a check show its text and fail in one return statement.
    ShowMessageBox(QString::fromUtf8(text), windowTitle());
    return false;
}

void CDlgStoreDetail::accept()
{
    // Read before the check, because Check works on m_fields and not on the edits. After a refusal
    // the form stays open and the next OK reads the edits again.
    ReadFields();
    if (Check())
        QDialog::accept();
}

bool CDlgStoreDetail::Check()
{
    // An empty price stands for 0 (a price the user may not see is empty).
    for (const QString *price : {&m_fields.inPrice, &m_fields.outPrice, &m_fields.gift}) {
        // TypedNumber yields NaN for text that is no number. Blank text is let through first,
        // since it is allowed for these three fields.
        if (!price->trimmed().isEmpty() && std::isnan(StoreFormat::TypedNumber(*price)))
            return Refuse(price == &m_fields.gift ? "赠品数量必须是数字，请重新填写！" : "单价必须是数字，请重新填写！");
    }
    // A count stops here, so its quantity may be zero and neither batch nor validity date is
    // demanded.
    if (m_type == kCheckType)
        return true;
    const double quantity = StoreFormat::TypedNumber(m_fields.quantity);
    // Written as a negation so that NaN is refused too: every comparison with NaN is false, and
    // "quantity < kTolerance" would let it pass.
    if (!(quantity >= kTolerance))
        return Refuse("请输入一个大于零的数量！");
    if (m_batchMode && m_fields.batch.isEmpty())
        return Refuse(m_type == 1 ? "物品批次不能为空！" : "请选择具体的批次！");
    if (m_item->GetCheckDate() != 0 && m_fields.validDate.isEmpty())
        return Refuse("请输入有效期！");
    // These types lower the stock or the user's holding and are limited by what is there. Stock-in
    // and return have no upper limit.
    const bool taking = m_type == 2 || m_type == 4 || m_type == 6 || m_type == kPrescriptionType;
    if (!m_batchMode) {
        // A prescription is measured against the amount its caller passed in, the other types
        // against the item's stock.
        const double available = m_type == kPrescriptionType ? m_available : m_item->GetQuantity();
        if (taking && quantity > available + kTolerance)
            return Refuse("您填写的数量已大于当前库存量，请重新修改！");
        return true;
    }
    // Stays -1 when the batch is not in the list, for example a newly typed number or a list that
    // could not be read.
    int listed = -1;
    for (int row = 1; m_batchGrid && row < m_batchGrid->GetRowCount(); ++row) {
        if (m_batchGrid->GetItemText(row, kNo) == m_fields.batch) {
            listed = row;
            break;
        }
    }
    // What describes the batch: listed in the grid, or as stored.
    QString brand, size, unit, validDate;
    double available = 0;
    bool stored = false;
    if (listed >= 0) {
        brand = m_batchGrid->GetItemText(listed, kBrand);
        size = m_batchGrid->GetItemText(listed, kSize);
        unit = m_batchGrid->GetItemText(listed, kUnit);
        validDate = m_batchGrid->GetItemText(listed, kValid);
        // Read back from the cell's text, so the limit is the quantity the user sees in the list.
        available = StoreFormat::ShownNumber(m_batchGrid->GetItemText(listed, kQuantity));
    } else {
        StockBatch batch;
        const int found = StoreItemData::FindItemBatch(m_busSend, m_item->GetId(), m_fields.batch, &batch);
        // Negative means the lookup failed, 0 that there is no such batch, and more than 0 that it
        // was found. A failure keeps the form open without a text from here.
        if (found < 0)
            return false;
        stored = found > 0;
        // Only a stock-in may name an unknown batch, which then counts as a new one.
        if (!stored && m_type != 1)
            return Refuse("无法找到该批次的信息！");
        if (stored) {
            available = batch->GetQuantity();
            validDate = batch->GetValiddate();
            unit = batch->GetUnit();
            size = batch->GetSize();
            brand = batch->GetBrand();
        }
    }
    // The limit is per batch here: with 4 in the chosen batch, 5 is refused even if the item has
    // 20 in all.
    if (taking && quantity > available + kTolerance)
        return Refuse("您填写的数量已大于当前库存量，请重新修改！");
    // What follows matters only when a stock-in adds to a known batch. A new batch has nothing to
    // compare with.
    if (m_type != 1 || (listed < 0 && !stored))
        return true;
    const std::pair<QString, const char *> same[] = {
        {brand, "品牌必须与原批次的相同！"}, {size, "规格必须与原批次的相同！"},
        {unit, "单位必须与原批次的相同！"}, {validDate, "有效期必须与原批次的相同！"},
    };
    // Same order as the array above, as the loop pairs them by index. The comparison is exact, so
    // a validity of 201406 does not match a stored 20140608.
    const QString entered[] = {m_fields.brand, m_fields.size, m_fields.unit, m_fields.validDate};
    for (int i = 0; i < 4; ++i) {
        if (entered[i] != same[i].first)
            return Refuse(same[i].second);
    }
    return true;
}

void CDlgStoreDetail::CleanScannedCode(QLineEdit *edit)
{
    // Removes question marks and semicolons in full-width and plain form and makes a full-width
    // equals sign plain: "；12＝34？" becomes "12=34".
    QString code = edit->text();
    code.remove(QStringLiteral("；")).remove(QStringLiteral("？"));
    code.replace(QStringLiteral("＝"), QStringLiteral("="));
    code.remove(QLatin1Char('?')).remove(QLatin1Char(';'));
    edit->setText(code);
    // With the whole text selected, the next scan replaces this code instead of being appended to
    // it.
    edit->selectAll();
}

// Enter in the barcode edit cleans the scan and does not close the form.
bool CDlgStoreDetail::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_card && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CleanScannedCode(m_card);
            // True ends the handling of the key here, so it never reaches the edit or the dialog.
            // Other keys and other widgets go on to the base class.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
