/*
 * Shows an imported row above the stored row with the same key, one grid column for each
 * dictionary field, and offers four answers as buttons. The constructor builds the whole dialog
 * from the two records, which are read only while the grid is filled. A click stores its answer in
 * m_result and accepts the dialog, so the caller runs it first and reads Result() afterwards.
 * Closing it another way leaves 0, which counts as a skip.
 */
#include "dlgoverwriteask.h"

#include "dataoperation.h"
#include "varricktexts.h"

#include "gridctrl.h"
#include "gridmgr.h"
#include "listgrid.h"
#include "tablerecord.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kColumnWidth = 70;
constexpr int kGridId = 2000;
} // namespace

CDlgOverwriteAsk::CDlgOverwriteAsk(CTableRecord &imported, CTableRecord &existing, QWidget *parent)
    : QDialog(parent), m_gridMgr(std::make_unique<CGridMgr>())
{
    setWindowTitle(QString::fromUtf8(VarrickText::kOverwriteCaption));
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(QString::fromUtf8(VarrickText::kOverwriteText), this);
    text->setWordWrap(true);
    layout->addWidget(text);

    m_grid = new CGridCtrl;
    m_grid->Create(QRect(20, 80, 480, 100), this, kGridId);
    ListGrid::SetLook(m_grid, m_gridMgr.get());
    layout->addWidget(m_grid, 1);
    FillGrid(imported, existing);

    auto *buttons = new QHBoxLayout;
    AddAnswer(buttons, VarrickText::kOverwrite, OVERWRITE_ONE);
    AddAnswer(buttons, VarrickText::kSkip, OVERWRITE_SKIP);
    AddAnswer(buttons, VarrickText::kOverwriteAll, OVERWRITE_ALL);
    AddAnswer(buttons, VarrickText::kSkipAll, OVERWRITE_SKIP_ALL);
    layout->addLayout(buttons);
    resize(520, 260);
}

CDlgOverwriteAsk::~CDlgOverwriteAsk() = default;

void CDlgOverwriteAsk::FillGrid(CTableRecord &imported, CTableRecord &existing)
{
    const TABLE_FIELD_LIST &fields = imported.GetFieldList();
    m_grid->SetRowCount(3);
    // Column 0 holds the row captions, so the fields start at column 1: a table with 12 fields
    // gets 13 columns. The imported row's field list sets the columns for both rows.
    m_grid->SetColumnCount(static_cast<int>(fields.size()) + 1);
    m_grid->SetFixedRowCount(1);
    m_grid->SetFixedColumnCount(1);
    m_grid->SetColumnWidth(0, kColumnWidth);
    m_grid->SetItemText(1, 0, QString::fromUtf8(VarrickText::kImportedRow));
    m_grid->SetItemText(2, 0, QString::fromUtf8(VarrickText::kExistingRow));
    int col = 1;
    for (const TABLE_FIELD &field : fields) {
        m_grid->SetItemText(0, col, field.caption);
        // Read without GetValue, which would add every column missing from
        // the file to the row and so blank it on overwrite.
        m_grid->SetItemText(1, col, imported.GetValueMap()->value(field.name));
        m_grid->SetItemText(2, col, existing.GetValueMap()->value(field.name));
        m_grid->SetColumnWidth(col, kColumnWidth);
        ++col;
    }
}

// The answer is copied into the click handler, so each button keeps its own value. With
// auto-default off, Enter does not press a button, and an overwrite takes a deliberate click or
// key press on it.
void CDlgOverwriteAsk::AddAnswer(QHBoxLayout *buttons, const char *text, int answer)
{
    auto *button = new QPushButton(QString::fromUtf8(text), this);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, answer] {
        m_result = answer;
        accept();
    });
    buttons->addWidget(button);
}
