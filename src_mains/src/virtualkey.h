// Modules name their hot keys by the Windows virtual-key codes of the old
// workstations (F1 = 0x70, 'A' = 0x41); this maps a Qt key press to that
// code, modifiers ignored.
#pragma once

class QKeyEvent;

// 0 when the key has no virtual-key code.
int VirtualKeyCode(const QKeyEvent &event);
