/*
 * Turns a module's navigation item into a bar button and drives hovering and clicking over a plain
 * vector of buttons. UpdateHover stores the hit in each button, and ClickHovered goes by that
 * stored flag instead of a position, so the hover state must be current before a click is handled.
 * A button whose rectangle is still empty can neither be hovered nor found by label.
 */
#include "barbutton.h"

#include "messagebus.h"

BarButton BarButton::FromNavItem(const NAV_ITEM &item)
{
    BarButton button;
    button.group = static_cast<uint8_t>(item.group);
    button.command = static_cast<uint8_t>(item.command);
    if (button.command == 0) {
        delete item.bitmap;   // handed over all the same
        return button;
    }
    button.owner = item.owner;
    if (item.text)
        button.text = QString::fromUtf8(item.text);
    if (item.tooltip)
        button.tooltip = QString::fromUtf8(item.tooltip);
    // From here the button deletes the picture, so the same item must not be converted twice.
    button.bitmap.reset(item.bitmap);
    return button;
}

bool BarButton::UpdateHover(std::vector<BarButton> &buttons, const QPoint &pos)
{
    bool changed = false;
    for (BarButton &button : buttons) {
        const bool hover = button.rect.contains(pos);
        // The loop runs to the end, because the button just left must lose its flag as well.
        changed |= hover != button.hover;
        button.hover = hover;
    }
    return changed;
}

bool BarButton::ClickHovered(const std::vector<BarButton> &buttons)
{
    for (const BarButton &button : buttons) {
        // UpdateHover marks separators too, so they are passed over here.
        if (button.hover && button.command != 0) {
            // The module may change the bar from its handler: nothing after the send.
            BusSend<PM_HOST_COMMAND>(MessageBus::BusSend, button.command, button.owner);
            return true;
        }
    }
    return false;
}

QRect BarButton::ShownRect(const std::vector<BarButton> &buttons, const QString &label)
{
    for (const BarButton &button : buttons)
        if (button.command != 0 && !button.rect.isEmpty() && (button.text == label || button.tooltip == label))
            return button.rect;
    return {};
}
