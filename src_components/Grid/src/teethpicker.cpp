// Four rows of buttons: upper permanent, upper primary, lower primary,
// lower permanent; patient's right on the left.
#include "teethpicker.h"

#include "toothtokens.h"

#include <QGridLayout>
#include <QToolButton>

namespace {

// Columns 0-7 left of the midline, 8-15 right of it.
struct Placement {
    int tooth;
    int row;
    int column;
};

// Columns count outward from the midline in both directions, so digit 1 sits in the middle: i = 1
// puts 11 in column 7 and 21 in column 8, while i = 8 puts 18 in column 0 and 28 in column 15.
QList<Placement> Layout()
{
    QList<Placement> places;
    for (int i = 1; i <= 8; ++i) {
        places.append({10 + i, 0, 8 - i});
        places.append({20 + i, 0, 7 + i});
        places.append({40 + i, 3, 8 - i});
        places.append({30 + i, 3, 7 + i});
    }
    // A primary quadrant has five teeth, so these rows fill columns 3 to 12 and line up with the
    // permanent teeth of the same digit: 51 is in column 7, as 11 is.
    for (int i = 1; i <= 5; ++i) {
        places.append({50 + i, 1, 8 - i});
        places.append({60 + i, 1, 7 + i});
        places.append({80 + i, 2, 8 - i});
        places.append({70 + i, 2, 7 + i});
    }
    return places;
}

} // namespace

TeethPicker::TeethPicker(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(1);
    for (const Placement &place : Layout()) {
        auto *button = new QToolButton(this);
        button->setText(ToothTokens::Label(place.tooth));
        button->setToolTip(QString::number(place.tooth));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(20, 18);
        // The right half moves one grid column further, which leaves grid column 8 empty as the
        // midline gap: 21 has column 8 in the layout and lands in grid column 9.
        grid->addWidget(button, place.row, place.column + (place.column >= 8 ? 1 : 0));
        m_buttons.insert(place.tooth, button);
    }
    grid->setColumnMinimumWidth(8, 6);
}

void TeethPicker::SetValidPos(const QString &tokens)
{
    const QList<int> valid = ToothTokens::Parse(tokens);
    // Disabling a button leaves its checked state alone, so GetPos still returns a tooth that was
    // set but is not offered.
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        it.value()->setEnabled(valid.isEmpty() || valid.contains(it.key()));
}

void TeethPicker::SetPos(const QString &tokens)
{
    const QList<int> teeth = ToothTokens::Parse(tokens);
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        it.value()->setChecked(teeth.contains(it.key()));
}

QString TeethPicker::GetPos() const
{
    QList<int> teeth;
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        if (it.value()->isChecked())
            teeth.append(it.key());
    }
    // The map yields ascending tooth numbers; Join puts them in chart order, so 11 and 18 come
    // back as "*18*11".
    return ToothTokens::Join(teeth);
}
