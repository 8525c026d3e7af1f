// A picture button of the menu bar or the left bar, as a module asked for it
// with PM_UI_ADD_NAV_ITEM; a click sends PM_HOST_COMMAND to its owner.
#pragma once

#include "bus.h"

#include <QPixmap>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

struct BarButton {
    uint8_t command = 0;          // 0: separator, never clicked
    uint8_t group = 0;            // menu bar only
    QString text;                 // menu bar only
    QString tooltip;
    MODULE_HANDLE owner = nullptr;
    std::unique_ptr<QPixmap> bitmap;
    QRect rect;                   // empty when not shown
    bool hover = false;

    // Takes over the item's picture; a separator keeps only group and command.
    static BarButton FromNavItem(const NAV_ITEM &item);

    // Marks the button under pos as the only hovered one; true when that changed.
    static bool UpdateHover(std::vector<BarButton> &buttons, const QPoint &pos);
    // Sends the command of the hovered button; false when none is hovered.
    static bool ClickHovered(const std::vector<BarButton> &buttons);
    // Where the shown button whose text or tooltip reads label is; empty when none.
    static QRect ShownRect(const std::vector<BarButton> &buttons, const QString &label);
};
