// The host's main window as a module finds it without a message of its own:
// the visible QMainWindow among the top-level widgets.
#pragma once

class QWidget;

// Null before the host shows its window (and in tests without one).
QWidget *HostMainWindow();
// Moves a window to the middle of the host's main window, keeping its size.
void CentreOnHostWindow(QWidget *window);
