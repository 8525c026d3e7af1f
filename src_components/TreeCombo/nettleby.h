// The tree combo: a combo box whose drop-down is a tree (optionally with
// check boxes). Items are added and selected by "/"-separated paths whose
// first part is the top item ("全部/内科"). The parent is told of a pick
// with code 9 and of a change of the ticked items with code 35059, as
// signals carrying the box's id.
#pragma once

#include "nettlebydroplist.h"

#include <QComboBox>

#include <cstdint>

class QFrame;

class Nettleby : public QComboBox
{
    Q_OBJECT
public:
    static constexpr int PickedCode = 9;
    static constexpr int ChecksChangedCode = 35059;
    // SelectString with this text selects the top item.
    static constexpr const char *RootString = "ROOT_STRING";

    explicit Nettleby(QWidget *parent = nullptr);
    ~Nettleby() override;

    // Takes the place of a dialog's combo box: parent and id for the notices.
    bool SubclassDlgItem(int id, QWidget *parent);
    int GetDlgCtrlID() const { return m_id; }
    void SetHasCheckboxes(bool has = true);
    bool GetHasCheckboxes() const { return m_tree->IsCheckable(); }
    // What a box with check boxes shows closed while nothing is ticked, where
    // the selected item's text ("全部") would read as everything ticked.
    void SetNoneTickedText(const QString &text);

    // Finds or makes every level of the path; returns the last one.
    QStandardItem *AddString(const QString &path);
    bool SetItemData(QStandardItem *item, intptr_t data);
    intptr_t GetItemData(const QStandardItem *item) const;
    // Ticking an item ticks everything below it; an item is ticked when
    // all its children are.
    bool SetCheck(QStandardItem *item, bool checked = true);
    bool IsItemChecked(const QStandardItem *item) const;
    QStandardItem *GetFirstCheckedItem() const;
    QStandardItem *GetNextCheckedItem(const QStandardItem *item) const;
    // Every item in tree order; nullptr gives the first.
    QStandardItem *GetNextItem(const QStandardItem *item) const;
    // Selects the item named by path (below start when given); nullptr when none.
    QStandardItem *SelectString(const QString &path, QStandardItem *start = nullptr);
    QStandardItem *GetSelectedItem() const;
    bool ExpandBranch(QStandardItem *item);
    void ResetContent();
    NettlebyDropList *GetTree() const { return m_tree; }
    // The part of the box the user presses to open the tree.
    QWidget *GetDropDownButton() { return this; }

    void showPopup() override;
    void hidePopup() override;

signals:
    void notify(int id, int code);

private:
    void OnPicked(QStandardItem *item);
    void OnItemChanged(QStandardItem *item);
    void SetBranch(QStandardItem *item, Qt::CheckState state);
    void UpdateAncestors(QStandardItem *item);
    void ShowText();
    QStandardItem *FindChild(QStandardItem *parent, const QString &text) const;

    QFrame *m_popup;
    NettlebyDropList *m_tree;
    int m_id = 0;
    int m_quiet = 0;
    QString m_noneTicked;
    bool m_hasNoneTicked = false;
};
