/*
 * Shows the phrases of one kind and disease class in four grids and types the chosen ones into a
 * text field. Choosing a major class refills the minor box, and choosing a minor class refills the
 * grids from the term cache and writes the choice back through m_current. A click on a phrase adds
 * it to the compose line, while a double click types it at once. Phrases, composed text, tooth
 * positions and line breaks reach the field through TypeText. The class boxes hold pointers to
 * cached terms, which Row turns back into records.
 */
#include "cdlginput.h"

#include "treatmentcache.h"

#include "gridctrl.h"
#include "gridmgr.h"
#include "trevassa.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kMajorClass = -1;
constexpr int kMinorClass = -2;
constexpr unsigned kHeaderFormat = GridFormat::Center | GridFormat::VCenter | GridFormat::SingleLine;

// Gives exactly four captions for whatever kind is passed, because the constructor reads indexes 0
// to 3. An unlisted kind gets empty headers.
QStringList Captions(int kind)
{
    switch (kind) {
    case 3:
    case 4:
        return {"部位", "性质", "时间", "其它"};
    case 5:
        return {"部位", "症状", "诊法", "程度"};
    case 6:
        return {"备牙", "药物", "充填", "其它"};
    case 7:
    case 8:
    case 14:
    case 15:
        return {"1", "2", "3", "4"};
    default:
        return {"", "", "", ""};
    }
}

// An empty box has no current data, which converts to a null pointer, so callers test the result
// before using it.
CTreatTermRecord *Row(const QComboBox *box)
{
    return static_cast<CTreatTermRecord *>(box->currentData().value<void *>());
}

} // namespace

CDlgInput::CDlgInput(int kind, CTreatTermRecord **current, QPlainTextEdit *target, CTreatmentCache &cache,
                     QWidget *parent)
    : QDialog(parent)
    , m_kind(kind)
    , m_current(current)
    , m_target(target)
    , m_cache(cache)
    , m_permanent(new CTrevassa)
    , m_primary(new CTrevassa)
    , m_major(new QComboBox(this))
    , m_minor(new QComboBox(this))
    , m_compose(new QLineEdit(this))
{
    // The dialog deletes itself on closing, so it has to be created with new, and a plain pointer
    // to it dangles after that.
    setAttribute(Qt::WA_DeleteOnClose);
    m_permanent->Create(QRect(), this, 2011, 140, true, false);
    m_primary->Create(QRect(), this, 2012, 140, false, false);
    m_permanent->setFixedSize(m_permanent->GetAutoSize());
    m_primary->setFixedSize(m_primary->GetAutoSize());

    auto *left = new QVBoxLayout;
    auto *classes = new QHBoxLayout;
    classes->addWidget(new QLabel(QStringLiteral("疾病大类"), this));
    classes->addWidget(m_major);
    classes->addWidget(new QLabel(QStringLiteral("疾病小类"), this));
    classes->addWidget(m_minor);
    left->addLayout(classes);
    left->addWidget(new QLabel(QStringLiteral("恒牙牙位"), this));
    left->addWidget(m_permanent);
    left->addWidget(new QLabel(QStringLiteral("乳牙牙位"), this));
    left->addWidget(m_primary);
    auto *clear = new QPushButton(QStringLiteral("清空牙位"), this);
    left->addWidget(clear);
    left->addStretch();

    auto *right = new QVBoxLayout;
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(new QLabel(QStringLiteral("插入："), this));
    auto *both = new QPushButton(QStringLiteral("牙位+文字"), this);
    auto *textOnly = new QPushButton(QStringLiteral("仅文字"), this);
    auto *teethOnly = new QPushButton(QStringLiteral("仅牙位"), this);
    auto *newLine = new QPushButton(QStringLiteral("换行"), this);
    for (QPushButton *button : {both, textOnly, teethOnly, newLine})
        buttons->addWidget(button);
    right->addLayout(buttons);
    right->addWidget(m_compose);
    auto *columns = new QHBoxLayout;
    const QStringList captions = Captions(kind);
    for (int i = 0; i < 4; ++i) {
        m_managers[i] = std::make_unique<CGridMgr>();
        m_grids[i] = new CGridCtrl;
        m_managers[i]->SetGridCtrl(m_grids[i]);
        m_grids[i]->SetGridMgr(m_managers[i].get());
        m_grids[i]->SetBkColor(Qt::white);
        m_grids[i]->SetEditable(false);
        m_grids[i]->SetColumnCount(1);
        m_grids[i]->SetRowCount(1);
        // Row 0 is the fixed caption row, so phrases start at row 1; the notify handler below
        // ignores smaller row numbers for that reason.
        m_grids[i]->SetFixedRowCount(1);
        m_grids[i]->SetItemText(0, 0, captions[i]);
        m_grids[i]->SetItemFormat(0, 0, kHeaderFormat);
        m_grids[i]->SetRowHeight(0, 18);
        columns->addWidget(m_grids[i]);
        CGridCtrl *grid = m_grids[i];
        connect(grid, &CGridCtrl::notify, this, [this, grid](const NM_GRIDVIEW &nm) {
            if (nm.iRow < 1)
                return;
            if (nm.code == NM_CLICK)
                m_compose->setText(m_compose->text() + grid->GetItemText(nm.iRow, 0));
            else if (nm.code == NM_DBLCLK)
                TypeText(grid->GetItemText(nm.iRow, 0));
        });
    }
    right->addLayout(columns, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    resize(860, 330);

    connect(clear, &QPushButton::clicked, this, [this] {
        m_permanent->SetPos(QString());
        m_primary->SetPos(QString());
    });
    connect(textOnly, &QPushButton::clicked, this, &CDlgInput::InsertComposed);
    connect(teethOnly, &QPushButton::clicked, this, &CDlgInput::InsertTeeth);
    // The teeth go in first and move the caret on, so the composed text lands right behind them.
    connect(both, &QPushButton::clicked, this, [this] {
        InsertTeeth();
        InsertComposed();
    });
    connect(newLine, &QPushButton::clicked, this, [this] { TypeText(QStringLiteral("\n")); });

    // A minor class starts on itself and its major class.
    CTreatTermRecord *start = m_current ? *m_current : nullptr;
    // The major box needs a major class id: a major start term gives its own id, a minor one the
    // id of its parent. Without a start term the id stays empty.
    QString startMajor;
    if (start)
        startMajor = start->GetClass() == kMajorClass ? start->GetId() : start->GetParent();
    for (CTreatTermRecord *term : m_cache.GetTreatTermCache(true)) {
        if (term->GetClass() != kMajorClass)
            continue;
        m_major->addItem(term->GetName(), QVariant::fromValue(static_cast<void *>(term)));
        if (term->GetId() == startMajor)
            m_major->setCurrentIndex(m_major->count() - 1);
    }
    // Connected after the box is filled, since adding the first item already changes the index and
    // would run the handler too early. The call below then does the first fill once.
    connect(m_major, &QComboBox::currentIndexChanged, this, &CDlgInput::OnMajorChanged);
    connect(m_minor, &QComboBox::currentIndexChanged, this, &CDlgInput::OnMinorChanged);
    OnMajorChanged();
}

CDlgInput::~CDlgInput() = default;

void CDlgInput::OnMajorChanged()
{
    CTreatTermRecord *major = Row(m_major);
    // Adding the first item would otherwise fire OnMinorChanged, which overwrites *m_current with
    // that item before the loop has compared the real current class with it.
    const QSignalBlocker quiet(m_minor);
    m_minor->clear();
    if (!major)
        return;
    // Falls back to the first minor class when the current one is not under this major class. The
    // count is taken before the item is added, so a match on the third entry gives index 2.
    int chosen = 0;
    for (CTreatTermRecord *term : m_cache.GetTreatTermCache(true)) {
        if (term->GetClass() != kMinorClass || term->GetParent() != major->GetId())
            continue;
        if (m_current && term == *m_current)
            chosen = m_minor->count();
        m_minor->addItem(term->GetName(), QVariant::fromValue(static_cast<void *>(term)));
    }
    if (m_minor->count() == 0)
        return;
    m_minor->setCurrentIndex(chosen);
    OnMinorChanged();
}

void CDlgInput::OnMinorChanged()
{
    CTreatTermRecord *minor = Row(m_minor);
    if (!minor)
        return;
    if (m_current)
        *m_current = minor;
    const int height = QFontMetrics(font()).height();
    // The caption rows are fixed and so survive the clearing.
    for (CGridCtrl *grid : m_grids)
        grid->DeleteNonFixedRows();
    for (CTreatTermRecord *term : m_cache.GetTreatTermCache(true)) {
        const int col = term->GetCol();
        // The column number indexes m_grids directly, so anything outside 0 to 3 has to be
        // skipped. With kind 5, a term with column 2 lands under 诊法, and one with column 4 is not
        // shown.
        if (term->GetParent() != minor->GetId() || term->GetClass() != m_kind || col < 0 || col > 3)
            continue;
        const int row = m_grids[col]->InsertRow(term->GetName());
        m_grids[col]->SetRowHeight(row, height);
    }
    for (CGridCtrl *grid : m_grids)
        grid->Refresh();
}

// Text lands at the field's caret, as if typed.
void CDlgInput::TypeText(const QString &text)
{
    // m_target is a QPointer and turns null when the field is destroyed, so typing from a window
    // that outlives its field does nothing.
    if (m_target)
        m_target->insertPlainText(text);
}

void CDlgInput::InsertTeeth()
{
    // Permanent teeth come before primary teeth in the inserted text. The selection in both
    // pickers stays as it is until the clear button resets it.
    TypeText(m_permanent->GetPos() + m_primary->GetPos());
}

// Emptying the line after typing lets the next clicks on phrases start a new text instead of
// extending the old one.
void CDlgInput::InsertComposed()
{
    TypeText(m_compose->text());
    m_compose->clear();
}
