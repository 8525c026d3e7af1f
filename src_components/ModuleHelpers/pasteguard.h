// A paste into a multi-line text edit while the clipboard offers nothing is
// dropped before it reaches the edit: Qt's text control reads the first
// format of the clipboard's data without looking whether there is one, and
// the program ends. One filter on the application covers every text edit of
// every module, so none can miss it.
#pragma once

#include <QObject>

class QApplication;

class CPasteGuard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Installs one guard on the application (which owns it); a second call
    // returns the one already there.
    static CPasteGuard *Install(QApplication &application);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
