/*
 * Walks the visible widgets below a window, parent before child, and collects a line of text for
 * each fault found. Faults starts the walk; for each shown child, Walk tests its text, its place
 * in the parent, its overlap with later siblings, and, in grids and item views, cut columns and
 * record keys, then descends unless the child manages its own children. Grids are reached by
 * method and property name through Qt's meta-object, so this code needs no grid header. Nothing is
 * kept between calls, so a window can be checked again after each change.
 */
#include "layoutcheck.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextDocument>

namespace LayoutCheck {

namespace {

// A frame's border may touch its neighbour's.
constexpr int kLayoutSlack = 2;

bool IsGrid(const QWidget *widget)
{
    // The grid is known by its invokable method, inherited ones included; indexOfMethod gives -1
    // when there is none. Renaming CutColumns in the grid would raise no error here: grids would
    // just be walked like plain containers.
    return widget->metaObject()->indexOfMethod("CutColumns()") >= 0;
}

// Widgets whose children are their own business (editors, scroll machinery,
// the grid's views, the tabbed views of the main window).
bool OwnsChildren(const QWidget *widget)
{
    // Such a widget is still checked itself by Walk, which merely does not descend into it. A page
    // inside a scroll area is therefore not walked.
    return qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QComboBox *>(widget)
           || qobject_cast<const QAbstractScrollArea *>(widget) || qobject_cast<const QMdiArea *>(widget)
           || qobject_cast<const QTabBar *>(widget) || IsGrid(widget);
}

QString Name(const QWidget *widget)
{
    QString text;
    if (auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    else if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    else if (auto *box = qobject_cast<const QGroupBox *>(widget))
        text = box->title();
    QString name = QLatin1String(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char('#') + widget->objectName();
    // simplified() turns line breaks into spaces, which keeps a fault on one line. A label reads,
    // for example, QLabel#mobile "Mobile number".
    if (!text.isEmpty())
        name += QStringLiteral(" \"%1\"").arg(text.simplified().left(24));
    return name;
}

int TextWidth(const QFontMetrics &metrics, const QString &text)
{
    // horizontalAdvance does not break at a newline, so lines are measured one by one; widths 40
    // and 65 give 65, and an empty text gives 0.
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// What is wrong with the widget's text: cut (wider, or for a label higher, than
// its room), or a date in the locale's form; empty when it is right.
QString TextFault(const QWidget *widget)
{
    const QFontMetrics metrics = widget->fontMetrics();
    if (auto *label = qobject_cast<const QLabel *>(widget)) {
        // Wrapped, rich and pixmap labels are passed over, because the width of the raw string
        // does not tell how much room they need.
        const QString text = label->text();
        if (text.isEmpty() || label->wordWrap() || !label->pixmap().isNull() || label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
            return {};
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
        const int lines = int(text.count(QLatin1Char('\n'))) + 1;
        if (TextWidth(metrics, text) > room.width() + 1)
            return QStringLiteral("text cut, needs %1 px wide, has %2").arg(TextWidth(metrics, text)).arg(room.width());
        // With a line height of 16, two lines need 32 px: a room 29 px high passes, 28 is a fault.
        if (lines * metrics.height() > room.height() + 3)
            return QStringLiteral("text cut, needs %1 px high, has %2").arg(lines * metrics.height()).arg(room.height());
        return {};
    }
    if (qobject_cast<const QCheckBox *>(widget) || qobject_cast<const QRadioButton *>(widget)) {
        // The size hint already counts the indicator and the style's spacing, so the text is not
        // measured separately.
        const int needs = widget->sizeHint().width();
        if (!static_cast<const QAbstractButton *>(widget)->text().isEmpty() && needs > widget->width() + 1)
            return QStringLiteral("text cut, needs %1 px, has %2").arg(needs).arg(widget->width());
        return {};
    }
    if (auto *button = qobject_cast<const QPushButton *>(widget)) {
        if (button->text().isEmpty())
            return {};
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        // The ampersand marks the shortcut key and is not drawn. A text of 50 px with a 16 px icon
        // needs 50 + 20 + 6 = 76 px, so a button 75 px wide is a fault.
        const int needs = TextWidth(metrics, QString(button->text()).remove(QLatin1Char('&'))) + icon + 6;
        if (needs > button->width())
            return QStringLiteral("text cut, needs %1 px, has %2").arg(needs).arg(button->width());
        return {};
    }
    if (auto *box = qobject_cast<const QGroupBox *>(widget)) {
        const int needs = TextWidth(metrics, box->title()) + (box->isCheckable() ? 20 : 8);
        if (!box->title().isEmpty() && needs > box->width())
            return QStringLiteral("title cut, needs %1 px, has %2").arg(needs).arg(box->width());
        return {};
    }
    // Must come before the spin box test: a QDateTimeEdit is a QAbstractSpinBox too, and would be
    // measured there without its format being looked at.
    if (auto *date = qobject_cast<const QDateTimeEdit *>(widget);
        date && (date->displayFormat() == QLocale().dateFormat(QLocale::ShortFormat)
                 || date->displayFormat() == QLocale().dateTimeFormat(QLocale::ShortFormat)))
        return QStringLiteral("\"%1\" in the locale's form, not the window's").arg(date->text());
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(widget)) {
        const int needs = TextWidth(metrics, spin->text()) + 24;   // the arrows or the calendar button
        if (needs > spin->width() + 1)
            return QStringLiteral("\"%1\" cut, needs %2 px, has %3").arg(spin->text()).arg(needs).arg(spin->width());
        return {};
    }
    return {};
}

// A record's key (32 hex digits) shown as if it were a name.
bool IsInternalId(const QString &text)
{
    // Anchored at both ends: 31 digits, or a key within a longer text, do not match.
    static const QRegularExpression key(QStringLiteral("^[0-9a-fA-F]{32}$"));
    return key.match(text.trimmed()).hasMatch();
}

// The first screen of a list: a cell showing a record's key instead of its name.
QString ShownId(QWidget *list)
{
    constexpr int kFirstScreen = 40;
    if (IsGrid(list)) {
        // A grid without a rowCount property gives 0 here and so counts as showing no key.
        const int rows = list->property("rowCount").toInt();
        for (int row = 0; row < std::min(rows, kFirstScreen); ++row) {
            QStringList texts;
            QMetaObject::invokeMethod(list, "RowTexts", Q_RETURN_ARG(QStringList, texts), Q_ARG(int, row));
            for (const QString &text : texts)
                if (IsInternalId(text))
                    return text;
        }
        return {};
    }
    auto *view = qobject_cast<QAbstractItemView *>(list);
    // Walk passes in every kind of child, so a widget that is no item view, or a view without a
    // model, ends here with an empty result.
    const QAbstractItemModel *model = view ? view->model() : nullptr;
    if (!model)
        return {};
    for (int row = 0; row < std::min(model->rowCount(), kFirstScreen); ++row)
        for (int col = 0; col < model->columnCount(); ++col)
            if (const QString text = model->index(row, col).data().toString(); IsInternalId(text))
                return text;
    return {};
}

// A group box drawn around controls placed beside it (the settings pages'
// fixed layouts) frames them: a control wholly inside it is no overlap.
bool FramesSibling(const QWidget *a, const QWidget *b)
{
    const auto frames = [](const QWidget *box, const QWidget *inner) {
        // The two geometries can be compared directly because siblings share their parent's
        // coordinates. A control that sticks out of the box is still reported as an overlap.
        return qobject_cast<const QGroupBox *>(box) && box->geometry().contains(inner->geometry());
    };
    return frames(a, b) || frames(b, a);
}

QList<QWidget *> ShownChildren(const QWidget *parent)
{
    QList<QWidget *> shown;
    // A child that is a window of its own has its geometry in screen coordinates, which cannot be
    // compared with the parent's.
    for (QWidget *child : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->isVisible() && !child->isWindow() && child->width() > 0 && child->height() > 0)
            shown.append(child);
    return shown;
}

void Walk(const QWidget *parent, QStringList &faults)
{
    const QList<QWidget *> children = ShownChildren(parent);
    const bool stacked = qobject_cast<const QStackedWidget *>(parent) != nullptr;
    // Grown by the slack on each side: a child starting at x = -2 passes, one at -3 is cut off.
    const QRect room = parent->rect().adjusted(-kLayoutSlack, -kLayoutSlack, kLayoutSlack, kLayoutSlack);
    for (int i = 0; i < children.size(); ++i) {
        QWidget *child = children[i];
        if (const QString cut = TextFault(child); !cut.isEmpty())
            faults.append(QStringLiteral("%1: %2").arg(Name(child), cut));
        if (!room.contains(child->geometry()))
            faults.append(QStringLiteral("%1 is cut off by %2").arg(Name(child), Name(parent)));
        // Starting at i + 1 reports a pair once. Pages of a stacked widget share one place, so
        // they are not compared.
        for (int j = i + 1; j < children.size() && !stacked; ++j) {
            const QRect over = child->geometry().intersected(children[j]->geometry());
            // Both sides must exceed the slack: a strip 2 px wide and 100 high passes, a patch of
            // 3 by 3 is a fault.
            if (over.width() > kLayoutSlack && over.height() > kLayoutSlack && !FramesSibling(child, children[j]))
                faults.append(QStringLiteral("%1 overlaps %2").arg(Name(child), Name(children[j])));
        }
        if (IsGrid(child)) {
            QStringList columns;
            QMetaObject::invokeMethod(child, "CutColumns", Q_RETURN_ARG(QStringList, columns));
            if (!columns.isEmpty())
                faults.append(QStringLiteral("%1 cuts the columns %2 beside empty room").arg(Name(child), columns.join(QLatin1Char(','))));
        }
        if (const QString id = ShownId(child); !id.isEmpty())
            faults.append(QStringLiteral("%1 shows the internal id %2 instead of a name").arg(Name(child), id));
        if (!OwnsChildren(child))
            Walk(child, faults);
    }
}

} // namespace

QStringList Faults(QWidget *window)
{
    QStringList faults;
    // Only the window's descendants are examined. A null or hidden window gives an empty list, the
    // same answer as a window without faults, so show it first.
    if (window)
        Walk(window, faults);
    return faults;
}

} // namespace LayoutCheck
