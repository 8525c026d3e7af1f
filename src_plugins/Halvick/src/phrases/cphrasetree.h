// The two-level disease category tree the phrase maintenance dialogs show on
// their left: major classes under the root, minor classes under those. It
// makes, renames, marks and deletes category rows of treat_term and keeps
// the phrase cache in step; the selected node is the dialogs' category context.
#pragma once

#include <QTreeWidget>

class CTreatmentCache;
class CTreatTermRecord;

class CPhraseTree : public QTreeWidget {
    Q_OBJECT

public:
    static constexpr int kMajorClass = -1;
    static constexpr int kMinorClass = -2;

    CPhraseTree(CTreatmentCache &cache, const QString &rootCaption, QWidget *parent = nullptr);

    QTreeWidgetItem *Root() const { return topLevelItem(0); }
    static CTreatTermRecord *Row(const QTreeWidgetItem *item);

    // The category context of the selected node.
    CTreatTermRecord *MajorRow() const;
    CTreatTermRecord *MinorRow() const;
    QString MajorCaption() const;   // "未分类" for the root or nothing
    QString MinorCaption() const;   // "" for a major class
    QString TemplateParent() const;

    // The menu entries for a node, in menu order ("" when none).
    QStringList MenuEntries(QTreeWidgetItem *item) const;
    // Selects the item under the point (viewport coordinates) and returns it.
    QTreeWidgetItem *HitItem(const QPoint &point);

    // Appends "新建分类" under the right parent and starts editing it.
    QTreeWidgetItem *NewCategory();
    // The end of an edit of item's label; false when the label is refused.
    bool EndLabelEdit(QTreeWidgetItem *item, const QString &text, bool cancelled);
    bool ToggleUsual();
    // Asks first; false when nothing changed.
    bool DeleteSelected();

signals:
    void contextChanged();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QTreeWidgetItem *AddItem(QTreeWidgetItem *parent, CTreatTermRecord *row);
    void StartEdit(QTreeWidgetItem *item);

    CTreatmentCache &m_cache;
    QString m_editText;
    bool m_edited = false;
};
