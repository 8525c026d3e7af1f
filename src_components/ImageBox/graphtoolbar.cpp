// Tool column: one checkable button per tool, then one per pen width
// (drawn as a line of that width).
#include "graphtoolbar.h"

#include <QButtonGroup>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct ToolName {
    const char *name;
    const char *label;
};

// Indexed by the Tool number, so the order must follow the enum from Move = 0 to Measure = 6. A
// new tool needs its row at the same place.
const ToolName kTools[] = {
    {"MOVE", "移动"},      {"LINE", "直线"},   {"PENCIL", "铅笔"},
    {"RECTANGLE", "矩形"}, {"CIRCLE", "椭圆"}, {"CURVE", "曲线"},
    {"MEASURE", "测量"},
};

QIcon WidthIcon(int width)
{
    QPixmap pixmap(40, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, width));
    painter.drawLine(4, 8, 36, 8);
    return QIcon(pixmap);
}

} // namespace

CGraphToolBar::CGraphToolBar(QWidget *parent)
    : QWidget(parent), m_tools(new QButtonGroup(this)), m_widths(new QButtonGroup(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    // The group id of each button is its Tool number, so idClicked can feed SetTool without
    // translation. The width buttons below use the width itself as id in the same way.
    for (int tool = Move; tool <= Measure; ++tool) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(kTools[tool].name));
        button->setText(QString::fromUtf8(kTools[tool].label));
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_tools->addButton(button, tool);
        layout->addWidget(button);
    }
    layout->addSpacing(8);
    for (int width = 1; width <= 5; ++width) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("LINE_WIDTH%1").arg(width));
        button->setIcon(WidthIcon(width));
        button->setIconSize(QSize(40, 16));
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_widths->addButton(button, width);
        layout->addWidget(button);
    }
    layout->addStretch();
    m_tools->button(m_tool)->setChecked(true);
    m_widths->button(m_width)->setChecked(true);
    // idClicked comes from clicks only. The setChecked calls in the two setters therefore don't
    // call them again.
    connect(m_tools, &QButtonGroup::idClicked, this, &CGraphToolBar::SetTool);
    connect(m_widths, &QButtonGroup::idClicked, this, &CGraphToolBar::SetLineWidth);
}

bool CGraphToolBar::Create(QWidget *parent, int id)
{
    m_id = id;
    if (parent && parentWidget() != parent)
        setParent(parent);
    // Needed after setParent, which hides a widget.
    show();
    return true;
}

void CGraphToolBar::SetTool(int tool)
{
    // Keeps m_tool to numbers that have a button; button() returns nullptr for an unknown id, and
    // the result is used unchecked below.
    if (tool < Move || tool > Measure)
        return;
    m_tool = tool;
    m_tools->button(tool)->setChecked(true);
    // Sent for calls from code as well as for clicks, even when the tool was already the current
    // one.
    emit toolChanged(tool);
}

void CGraphToolBar::SetLineWidth(int width)
{
    // The range must match the five buttons made in the constructor.
    if (width < 1 || width > 5)
        return;
    m_width = width;
    m_widths->button(width)->setChecked(true);
    emit lineWidthChanged(width);
}
