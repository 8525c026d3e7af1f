// The item type editor; see cdlgbookingitem.h.
#include "cdlgbookingitem.h"

#include "bookingitemtypes.h"
#include "bookingmodule.h"
#include "bookingtimes.h"

#include "columnlimits.h"
#include "gridctrl.h"
#include "messagebox.h"
#include "savewait.h"
#include "systemtexts.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr auto &kBookingItemFailed = SystemText::kOperationFailed;
// Counted in bytes by TagBytes, so it allows ten ASCII characters or five common Chinese ones.
constexpr int kMaxTagBytes = 10;

} // namespace

// The cache is held by reference to the module's own, so what this dialog puts in or removes is
// seen at once by the cache's other users. The signals are connected last, after the grid and the
// editors have their first state.
CDlgBookingItem::CDlgBookingItem(QWidget *parent)
    : QDialog(parent)
    , m_busSend(CBookingModule::Instance()->BusSend())
    , m_cache(CBookingModule::Instance()->ItemCache())
{
    setWindowTitle(QStringLiteral("预约事项维护"));
    auto *gridBox = new QWidget;
    gridBox->setFixedSize(250, 320);
    m_grid = new CGridCtrl(1, 4, 1, 0);
    m_grid->Create(QRect(0, 0, 250, 320), gridBox, 2000);
    // Sorting can move rows, so a type is found again by its id through RowOf, not by a remembered
    // row number.
    m_grid->SetHeaderSort(true);
    m_grid->SetEditable(false);
    m_grid->SetListMode(true);
    m_grid->SetSingleRowSelection(true);
    // FillRow and OnSelChanged use these columns by index; a change of order here has to be made
    // there as well.
    static const struct {
        const char *text;
        int width;
    } kColumns[] = {{"名称", 70}, {"索引值", 50}, {"默认时长", 70}, {"颜色", 40}};
    for (int c = 0; c < 4; ++c) {
        m_grid->SetItemText(0, c, QString::fromUtf8(kColumns[c].text));
        m_grid->SetColumnWidth(c, kColumns[c].width);
        m_grid->SetItemFormat(0, c, GridFormat::Left | GridFormat::VCenter | GridFormat::SingleLine);
    }
    FillRows();

    m_name = new QLineEdit;
    m_tag = new QLineEdit;
    m_length = new QLineEdit;
    m_noPatient = new QCheckBox(QStringLiteral("患者无关（该类型事项用于与患者无关的情况，比如：开会，请假等）"));
    m_name->setObjectName(QStringLiteral("name"));
    m_tag->setObjectName(QStringLiteral("tag"));
    CColumnLimits::Apply(m_busSend, QStringLiteral("booking_item"), {std::pair{m_name, "name"}, std::pair{m_tag, "tag"}});
    m_length->setObjectName(QStringLiteral("length"));
    BookingTimes::AcceptMinutes(m_length);
    m_noPatient->setObjectName(QStringLiteral("noPatient"));
    m_swatch = new QWidget;
    m_swatch->setObjectName(QStringLiteral("colour"));
    m_swatch->setFixedSize(100, 30);
    // The swatch is a plain QWidget; its painting and clicks are handled in eventFilter.
    m_swatch->installEventFilter(this);
    auto *newButton = new QPushButton(QStringLiteral("新增"));
    m_save = new QPushButton(QStringLiteral("保存"));
    m_delete = new QPushButton(QStringLiteral("删除"));
    auto *quit = new QPushButton(QStringLiteral("退出"));

    auto *editors = new QGridLayout;
    editors->addWidget(new QLabel(QStringLiteral("名称")), 0, 0);
    editors->addWidget(m_name, 0, 1);
    editors->addWidget(new QLabel(QStringLiteral("预约事项索引值")), 1, 0);
    editors->addWidget(m_tag, 1, 1);
    editors->addWidget(new QLabel(QStringLiteral("默认预约时间长度")), 2, 0);
    auto *lengthRow = new QHBoxLayout;
    lengthRow->addWidget(m_length);
    lengthRow->addWidget(new QLabel(QStringLiteral("分钟")));
    editors->addLayout(lengthRow, 2, 1);
    editors->addWidget(new QLabel(QStringLiteral("预约事项颜色标识")), 3, 0, 1, 2);
    editors->addWidget(m_swatch, 4, 0, 1, 2, Qt::AlignLeft);
    editors->addWidget(m_noPatient, 5, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {newButton, m_save, m_delete, quit})
        buttons->addWidget(button);
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("预约事项列表")));
    left->addWidget(gridBox);
    auto *right = new QVBoxLayout;
    right->addLayout(editors);
    right->addStretch();
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right);

    // Nothing is selected at first: the editors stay disabled until a row is chosen or a new type
    // is begun.
    ClearEditors(false);
    m_save->setEnabled(false);
    m_delete->setEnabled(false);

    connect(newButton, &QPushButton::clicked, this, &CDlgBookingItem::OnNew);
    connect(m_save, &QPushButton::clicked, this, &CDlgBookingItem::OnSave);
    connect(m_delete, &QPushButton::clicked, this, &CDlgBookingItem::OnDelete);
    // Closing undoes nothing, since each save was stored when it was made. The opener has to ask
    // Changed(), not the dialog's result.
    connect(quit, &QPushButton::clicked, this, &CDlgBookingItem::reject);
    // textEdited and the check box's clicked come only from the user, not from setText, clear or
    // setChecked, so filling the editors does not enable Save.
    for (QLineEdit *edit : {m_name, m_tag, m_length})
        connect(edit, &QLineEdit::textEdited, this, &CDlgBookingItem::OnEditChange);
    connect(m_noPatient, &QCheckBox::clicked, this, &CDlgBookingItem::OnEditChange);
    connect(m_grid, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        // Row 0 is the header.
        if (nm.code == GVN_SELCHANGED && nm.iRow > 0)
            OnSelChanged(nm.iRow);
    });
}

void CDlgBookingItem::FillRow(int row, const BookingItemType &item)
{
    m_grid->SetItemText(row, 0, item.name);
    // The id is kept as the cell name of column 0, where RowOf and OnSelChanged read it.
    m_grid->SetCellName(row, 0, item.id);
    m_grid->SetItemText(row, 1, item.tag);
    m_grid->SetItemText(row, 2, QString::number(item.defLong));
    // The colour is kept only as this cell's background, and OnSelChanged takes it back from
    // there. The item's type value is not in the grid at all.
    m_grid->SetItemBkColour(row, 3, BookingItemTypes::ToColour(item.color));
}

void CDlgBookingItem::FillRows()
{
    // Deletes from the bottom up and stops at the header row.
    while (m_grid->GetRowCount() > 1)
        m_grid->DeleteRow(m_grid->GetRowCount() - 1);
    for (const BookingItemType &item : m_cache.Items(true))
        FillRow(m_grid->InsertRow(QString()), item);
    m_grid->Refresh();
}

int CDlgBookingItem::RowOf(const QString &id) const
{
    // Starts below the header, so a found row is at least 1 and callers can test for > 0.
    for (int row = 1; row < m_grid->GetRowCount(); ++row)
        if (m_grid->GetCellName(row, 0) == id)
            return row;
    return -1;
}

// Resets only the text fields and the check box. The current id, the colour and the buttons are
// left to the caller, which sets them to fit its own case.
void CDlgBookingItem::ClearEditors(bool enabled)
{
    for (QLineEdit *edit : {m_name, m_tag, m_length}) {
        edit->clear();
        edit->setEnabled(enabled);
    }
    m_noPatient->setChecked(false);
    m_noPatient->setEnabled(enabled);
}

bool CDlgBookingItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_swatch) {
        if (event->type() == QEvent::Paint) {
            // The painter lives only in this block, so it has ended before the event is passed on
            // below.
            QPainter painter(m_swatch);
            painter.fillRect(m_swatch->rect(), m_colour);
        } else if (event->type() == QEvent::MouseButtonPress
                   && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            const QColor colour = QColorDialog::getColor(Qt::white, this);
            // A cancelled colour dialog returns an invalid colour, and the old one stays.
            if (colour.isValid())
                OnColourChosen(colour);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CDlgBookingItem::OnColourChosen(const QColor &colour)
{
    m_colour = colour;
    // Schedules a paint event, which eventFilter answers by filling the swatch with m_colour.
    m_swatch->update();
    m_save->setEnabled(true);
}

void CDlgBookingItem::OnNew()
{
    // The empty id is what makes the next OnSave insert a row instead of updating one.
    m_currentId.clear();
    m_colour = Qt::black;
    m_swatch->update();
    ClearEditors(true);
    m_save->setEnabled(false);
    m_delete->setEnabled(false);
}

void CDlgBookingItem::OnEditChange()
{
    m_save->setEnabled(true);
}

void CDlgBookingItem::OnSelChanged(int row)
{
    // The method is public and can be called with any row; the header and rows past the end are
    // ignored.
    if (row <= 0 || row >= m_grid->GetRowCount())
        return;
    // The enabled Save button doubles as the mark for unsaved changes, so code that fills the
    // editors has to disable it afterwards, as is done below.
    if (m_save->isEnabled()
        && ShowMessageBox(QStringLiteral("预约事项：%1 的内容已被修改，需要保存吗？").arg(m_name->text()), windowTitle(),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning)
               == QMessageBox::Yes)
        OnSave();
    ClearEditors(true);
    m_currentId = m_grid->GetCellName(row, 0);
    m_name->setText(m_grid->GetItemText(row, 0));
    m_tag->setText(m_grid->GetItemText(row, 1));
    m_length->setText(m_grid->GetItemText(row, 2));
    m_colour = m_grid->GetItemBkColour(row, 3);
    // The grid does not hold this value, so it comes from the cache. ClearEditors has unticked the
    // box, so an id not found there leaves it unticked.
    for (const BookingItemType &item : m_cache.Items(false))
        if (item.id == m_currentId)
            m_noPatient->setChecked(item.type != 0);
    m_swatch->update();
    m_save->setEnabled(false);
    m_delete->setEnabled(true);
}

// True only when the type was stored. The input checks run before the server is asked, and a
// refused input leaves the editors as they are for correction.
bool CDlgBookingItem::OnSave()
{
    auto refuse = [this](const char *text) {
        ShowMessageBox(QString::fromUtf8(text), windowTitle());
        return false;
    };
    if (m_name->text().isEmpty())
        return refuse("请输入名称！");
    if (m_tag->text().isEmpty())
        return refuse("请输入索引值！");
    if (BookingItemTypes::TagBytes(m_tag->text()) > kMaxTagBytes)
        return refuse("索引值的长度不能超过10！");
    if (m_length->text().isEmpty())
        return refuse("请输入默认预约时间长度！");
    // Text that gives no number becomes 0 and is refused by the same check as a zero length.
    const int minutes = BookingTimes::Minutes(m_length->text()).value_or(0);
    if (minutes <= 0)
        return refuse("默认预约时间长度应该大于零！");

    BookingItemType item{m_currentId, m_name->text(), m_tag->text(), minutes,
                         BookingItemTypes::ToColorref(m_colour), m_noPatient->isChecked() ? 1 : 0};
    // -1 stands for a new type, or for an id without a row in the grid; only a type that has a row
    // asks for confirmation.
    const int row = m_currentId.isEmpty() ? -1 : RowOf(m_currentId);
    if (row > 0
        && ShowMessageBox(QStringLiteral("确定要将预约事项:%1 修改为:%2 吗？如果您其实是想添加一个预约事项，请先点击“否”，然后点击“新增”按钮！")
                              .arg(m_grid->GetItemText(row, 0), item.name),
                          QStringLiteral("提示"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
               != QMessageBox::Yes)
        return false;

    // The cached copy is the type as this desk last read it. Save compares against it, so it has
    // to be taken before the cache gets the new values.
    BookingItemType loaded;
    for (const BookingItemType &cached : m_cache.Items(false))
        if (cached.id == m_currentId)
            loaded = cached;
    // The editor stays painted while the save waits for the server.
    using Result = BookingItemTypes::Result;
    // A null pointer for a new type, which has no earlier state to compare with.
    const BookingItemType *stored = m_currentId.isEmpty() ? nullptr : &loaded;
    CSaveWait wait(this, m_busSend);
    // The item is captured by reference because Save writes the new id into it; the code below
    // relies on that id.
    switch (wait.RunFor<Result>([&] { return BookingItemTypes::Save(m_busSend, item, stored); },
                                {Result::Failed, Result::NoConnection})) {
    case BookingItemTypes::Result::NoConnection:
    case BookingItemTypes::Result::Failed:
        ShowMessageBox(wait.FailureText(), windowTitle());
        return false;
    case BookingItemTypes::Result::ChangedElsewhere:
        // Changed or deleted at another desk: the stored types are shown again.
        m_cache.Reset();
        // Comes after the cache reset, because the rows are drawn from the cache. What was typed
        // is dropped along with the selection, so the next edit starts from the stored values.
        FillRows();
        ClearEditors(false);
        m_currentId.clear();
        m_save->setEnabled(false);
        m_delete->setEnabled(false);
        m_changed = true;
        return refuse(SystemText::kChangedElsewhere);
    // Nothing was written; the editors keep their content so that only the tag needs changing.
    case BookingItemTypes::Result::TagTaken:
        return refuse("该索引值已存在，请修改！");
    case BookingItemTypes::Result::Done:
        break;
    }
    // A new type gets its row only now, after the server has accepted it.
    int shown = row;
    if (shown < 0) {
        shown = m_grid->InsertRow(QString());
        m_grid->SetFocusCell(shown, 0);
    }
    FillRow(shown, item);
    m_grid->Refresh();
    m_cache.Put(item);
    // From here on the editors belong to a stored type: saving again updates it instead of
    // inserting a second one.
    m_currentId = item.id;
    m_changed = true;
    m_save->setEnabled(false);
    m_delete->setEnabled(true);
    return true;
}

void CDlgBookingItem::OnDelete()
{
    // A type not yet saved has no row to delete, so only the editors are emptied.
    if (m_currentId.isEmpty()) {
        ClearEditors(false);
        return;
    }
    if (ShowMessageBox(QStringLiteral("确定要删除当前选中的预约事项吗？"), QStringLiteral("提示"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
        != QMessageBox::Yes)
        return;
    // The editor stays painted while the deletion waits for the server.
    using Result = BookingItemTypes::Result;
    // The deletion works on its own copy of the id, not on the member.
    const QString id = m_currentId;
    CSaveWait wait(this, m_busSend);
    const Result removed = wait.RunFor<Result>([&] { return BookingItemTypes::Remove(m_busSend, id); }, {Result::Failed});
    if (removed == BookingItemTypes::Result::Failed)
        ShowMessageBox(wait.ServerTrouble() ? wait.FailureText() : QString::fromUtf8(kBookingItemFailed), windowTitle());
    if (removed != BookingItemTypes::Result::Done)
        return;
    m_changed = true;
    // Looked up only after the wait, and by id, so that the right row goes even if the grid was
    // sorted.
    const int row = RowOf(m_currentId);
    if (row > 0)
        m_grid->DeleteRow(row);
    m_grid->Refresh();
    // Row and cache entry are both found through m_currentId, so it is cleared after them.
    m_cache.Remove(m_currentId);
    m_currentId.clear();
    ClearEditors(false);
    m_save->setEnabled(false);
}
