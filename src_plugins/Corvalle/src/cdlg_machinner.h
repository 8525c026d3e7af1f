// The directory editor: regions and organisations as a tree on the left, the
// business details of the selected organisation on the right. Every change
// goes to tables domain and plant at once and into the module's cache in
// place, so node pointers other modules hold stay valid.
#pragma once

#include "bus.h"
#include "directorystore.h"
#include "plantrecord.h"

#include <QDialog>

#include <functional>
#include <optional>

class CCorvalleModule;
class CDomainCache;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CDlg_Machinner : public QDialog {
    Q_OBJECT
public:
    explicit CDlg_Machinner(CCorvalleModule &module, QWidget *parent = nullptr);

    QTreeWidget *Tree() const { return m_tree; }
    QTreeWidgetItem *TopItem() const { return m_top; }
    // The tree item of that node, nullptr when none shows it.
    QTreeWidgetItem *FindItem(const QString &id) const;
    static DOMAIN_ITEM *NodeOf(const QTreeWidgetItem *item);

    // The commands of the context menu, on the selected item.
    void OnNewRegion();
    void OnNewOrganisation();
    void OnRename();
    void OnDelete();
    void OnCut();
    void OnPaste();
    void OnToggleHidden();
    void OnToggleSharedRoot();
    // A new organisation at the top, its label open and, once named, the
    // class of organisation type chosen (another window asking for a supplier).
    void StartNewOrganisation(int type);
    // False when a check refused or the database did not store it.
    bool OnSave();
    // The pop-up for that item (nullptr when it has none); the caller owns it.
    QMenu *NewContextMenu(QTreeWidgetItem *item);

    void accept() override;   // Enter does nothing
    void reject() override;   // the leave question, then close

private:
    void BuildControls();
    void AddChildren(QTreeWidgetItem *item, const QString &parentId);
    QTreeWidgetItem *AddItem(QTreeWidgetItem *under, DOMAIN_ITEM *node);
    void SetImage(QTreeWidgetItem *item);
    void StartNew(int kind);
    void OnLabelEditEnded(std::optional<QString> text);
    void RenameNode(QTreeWidgetItem *item, DOMAIN_ITEM *node, const QString &text);
    void InsertNode(QTreeWidgetItem *item, const std::optional<QString> &text);
    void OnSelectionChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void ShowItem(QTreeWidgetItem *item);
    void ClearFields(bool enable);
    void ToggleAttribute(int bit);
    DirectoryStore::Result Store(const std::function<DirectoryStore::Result()> &write, CTableRecord *record = nullptr);
    void OnContextMenu(const QPoint &pos);
    bool AskToSave();

    CCorvalleModule &m_module;
    CDomainCache &m_cache;
    PFN_BUS_SEND m_busSend;
    QTreeWidget *m_tree = nullptr;
    QTreeWidgetItem *m_top = nullptr;
    QTreeWidgetItem *m_current = nullptr;
    QTreeWidgetItem *m_cut = nullptr;
    QTreeWidgetItem *m_editing = nullptr;
    int m_newKind = 0;
    int m_newType = 0;   // organisation type chosen for the next new organisation, 0: none

    QComboBox *m_class = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_contact = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_mobile = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_zip = nullptr;
    QLineEdit *m_bank = nullptr;
    QLineEdit *m_account = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_website = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_exit = nullptr;
    CPlantRecord m_plant;   // the current organisation's plant row as read
};
