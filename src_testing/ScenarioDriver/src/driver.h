// What the scenario's user can do: find windows and widgets by the texts and
// object names he sees, type, click and press keys (QTest), read what is
// shown, and take screenshots. Every lookup that finds nothing throws
// StepFailed naming what was missing. Clicks that may open a modal dialog are
// posted ("...Later"), so the move that clicks returns and the next move
// waits for the dialog.
#pragma once

#include "bus.h"

#include "scenariostep.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <utility>

class CRecordsetLease;

class QAbstractButton;
class QMessageBox;

class CDriver {
public:
    // Folder the screenshots go to (Q8_SCENARIO_SHOTS, else the working folder).
    explicit CDriver(const QString &shotFolder);

    // The visible top-level window or dialog whose title starts with title; null when none.
    QWidget *findWindow(const QString &title) const;
    QWidget *window(const QString &title) const;   // throws when none
    // The main frame of the host.
    QWidget *mainWindow() const;
    // A visible view (an MDI child or a window) whose title starts with title; null when none.
    QWidget *findView(const QString &title) const;
    // The modal dialog on top, null when none.
    QWidget *modal() const;
    // The message box shown, null when none; its text.
    QMessageBox *messageBox() const;
    static QString boxText(QMessageBox *box);

    // A child by object name; throws when there is none.
    template <class T>
    T *child(QWidget *in, const char *objectName) const
    {
        T *found = in ? in->findChild<T *>(QString::fromLatin1(objectName)) : nullptr;
        if (!found)
            throw StepFailed(QStringLiteral("no %1 \"%2\" in \"%3\"").arg(QLatin1String(T::staticMetaObject.className()),
                                                                      QLatin1String(objectName), title(in)));
        return found;
    }
    // The field a user finds by the label beside it (left of it in a grid or
    // form layout, or the label's buddy); throws when none.
    QWidget *field(QWidget *in, const QString &label) const;
    // A visible button whose text (without '&' and blanks) is text; throws when none.
    QAbstractButton *button(QWidget *in, const QString &text) const;
    // True when some visible widget in "in" shows text (label, edit, item, cell).
    bool shows(QWidget *in, const QString &text) const;

    // The shown grids in "in"; the texts of a grid's row; the row with the focus.
    QList<QWidget *> grids(QWidget *in) const;
    static QStringList rowTexts(QWidget *grid, int row);
    static int rowCount(QWidget *grid);
    static int focusRow(QWidget *grid);
    // The visible search list of a search edit and its records; null/empty when none.
    QWidget *searchList() const;
    static QStringList listEntries(QWidget *list);

    // Replaces the text of an edit (or an editable combo) by typing.
    void type(QWidget *edit, const QString &text);
    // Chooses the item text of a combo box with the keyboard (Home, then Down).
    void choose(QWidget *combo, const QString &text);
    // Ticks the item text in the drop-down tree of a tree combo: opens it,
    // moves to the item and presses Space, then closes it.
    void tick(QWidget *treeCombo, const QString &text);
    // Types text key by key into widget (no clearing first).
    void typeKeys(QWidget *widget, const QString &text);
    void click(QWidget *widget);
    void clickLater(QWidget *widget);
    void keyLater(QWidget *widget, int key);
    void key(QWidget *widget, int key);
    // A picture button or tab of the menu bar or the left bar, by its text or tooltip.
    void barClickLater(const QString &label);
    // The windows of the menu bar's panes, each behind a picture tab without text.
    QList<QWidget *> barPanes() const;
    // The menu bar's picture tab of the pane holding pane.
    void barPaneClickLater(QWidget *pane);
    // True when the menu bar or the left bar shows that label now.
    bool barShows(const QString &label) const;
    // Clicks the menu bar's scroll mark (posted) while its buttons run past
    // its end; false when they do not.
    bool barScrollRightLater();
    // Clicks OK on the message box shown when its text contains expected;
    // false while no box shows, any other box fails the step.
    bool confirmBox(const QString &expected);

    // Saves the main window (or widget) as <name>.png in the shot folder; of
    // a dialog it keeps the layout faults (LayoutCheck) for the layout step.
    void screenshot(const QString &name, QWidget *widget = nullptr);
    // The layout faults of the screenshots so far, each once, with the shot's name.
    QStringList takeLayoutFaults() { return std::exchange(m_layoutFaults, QStringList()); }

    // What one step learned (a record number) for a later one.
    void remember(const QString &key, const QString &value) { m_memory.insert(key, value); }
    QString recall(const QString &key) const;
    // What a wait saw last: added to its message when its time runs out.
    void note(const QString &seen) { m_seen = seen; }
    QString takeNote() { return std::exchange(m_seen, QString()); }

    static QString title(const QWidget *widget);

    // Data the windows cannot make yet (a price list, batches, a setting),
    // written over Q8's own database connection. Throw StepFailed on an error.
    static void setBus(PFN_BUS_SEND busSend);
    void sql(const QString &statement);
    // The column of the query's first row; empty when no row.
    QString sqlValue(const QString &query, const char *column);
    // Another desk holding rows: a second connection of the pool opens a
    // transaction and runs the locking query (its rows counted, at least
    // one), and keeps them until letGo rolls it back.
    void hold(const QString &lockingQuery);
    void letGo();
    // Another workstation's change notice as the messaging hands it over
    // (PM_NET_RECEIVED, not this desk's own echo); payload as its sender builds it.
    void receiveNotice(uint16_t code, const QByteArray &payload);
    // A setting the windows cannot change yet, through the setting module
    // (which caches what it read at the log-in).
    void setting(const char *name, const QString &value);

private:
    QString m_shotFolder;
    QHash<QString, QString> m_memory;
    QString m_seen;
    QStringList m_layoutFaults;
    std::shared_ptr<CRecordsetLease> m_holder;
};
