// The push buttons of the message windows: a caption, an object name the
// tests find it by, and no default-button role (Return belongs to the edits).
#pragma once

class QLayout;
class QPushButton;

QPushButton *AddSmsButton(QLayout *layout, const char *text, const char *name);
