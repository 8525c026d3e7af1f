// The host's main window, as the parent and the measure of a module's own windows.
#pragma once

class QWidget;

namespace HostWindow {

// The visible main window of the host, else any main window; null without one (tests).
QWidget *Main();

// Centred on the main window's size, measured from the screen's corner; on the
// screen's available area without a main window.
void CentreOverMain(QWidget *window);

} // namespace HostWindow
