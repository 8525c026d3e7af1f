// One pass of a window's save handler. A click or key held during a save's
// wait may reach the handler again: while a save of the window runs, and
// once a dialog has closed (after its save, by done(), accept() or
// reject()), the handler does nothing. Enter it in the handler the user
// reaches, never in a step that handler calls. Interface thread only.
//
//   void CDlgX::OnSave()
//   {
//       const CSavePass pass(this);
//       if (!pass)
//           return;
//       ...
//       accept();
//   }
#pragma once

class QWidget;

class CSavePass {
public:
    explicit CSavePass(QWidget *window);
    ~CSavePass();
    CSavePass(const CSavePass &) = delete;
    CSavePass &operator=(const CSavePass &) = delete;

    explicit operator bool() const { return m_entered; }
    // A save of this window runs (a pass is held).
    static bool Running(const QWidget *window);
    // A dialog that has closed; shown again it takes saves again.
    static bool Closed(const QWidget *window);

private:
    QWidget *m_window;
    bool m_entered = false;
};
