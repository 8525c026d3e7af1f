// The category list: a list box of category header lines, each followed by
// its items (a text and a number each). Lines count from 0 over headers and
// the items of open categories; an item index counts within its category.
// A click on a header opens or closes the category. The parent hears of a
// selection change (code 1) and of a double click (code 2).
#pragma once

#include <QListWidget>

#include <cstdint>

class CAshgrove : public QListWidget
{
    Q_OBJECT
public:
    static constexpr int SelChangeCode = 1;
    static constexpr int DblClkCode = 2;

    explicit CAshgrove(QWidget *parent = nullptr);

    bool SubclassDlgItem(int id, QWidget *parent);
    int GetDlgCtrlID() const { return m_id; }

    // Adds a header at the end (once per caption); returns its category index.
    int AddCategory(const QString &caption);
    // Adds an item (pos -1: at the end, n: before the n-th item); a caption
    // without a category gets one. The style is accepted for the callers
    // and has no effect. Returns the item index.
    int AddCategoryItem(const QString &caption, const QString &text, int pos = -1, int style = 2);
    bool SetCategoryItemData(const QString &caption, int index, intptr_t data);
    intptr_t GetCategoryItemData(const QString &caption, int index) const;
    QString GetCategoryItemName(const QString &caption, int index) const;
    int GetCategoryItemCount(const QString &caption) const;
    bool DeleteCategoryItem(const QString &caption, int index);
    // Index of the first item after startAfter with that text, or -1.
    int FindCategoryItem(const QString &caption, int startAfter, const QString &text) const;
    // byLine false: the caption of the index-th category; true: the caption
    // of the category that list line index belongs to ("" for none).
    QString GetCategoryName(int index, bool byLine) const;
    int GetCategoryCount() const { return static_cast<int>(m_categories.size()); }
    // The item index of a line within its category; -1 for a header or no line.
    int GetCategoryItemIndex(int line) const;
    bool IsCategory(int line) const;
    bool SetCategoryState(const QString &caption, bool open);
    bool GetCategoryState(const QString &caption) const;
    // Selects an item's line, opening its category; index -1 selects the header.
    bool SetCurSel(const QString &caption, int index);
    // The selected line, -1 when none.
    int GetCurSel() const;
    bool SetCurSel(int line);
    int GetCount() const { return count(); }
    void ResetContent();

signals:
    void notify(int id, int code);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Item {
        QString text;
        intptr_t data = 0;
    };
    struct Category {
        QString caption;
        bool open = true;
        QList<Item> items;
    };

    int FindCategory(const QString &caption) const;
    int HeaderLine(int category) const;
    // Category and item index of a line (item -1 for the header).
    bool Locate(int line, int &category, int &item) const;
    QListWidgetItem *MakeHeader(const Category &category) const;
    QListWidgetItem *MakeItem(const Item &item) const;
    void ShowHeader(int category);

    QList<Category> m_categories;
    int m_id = 0;
    bool m_userAction = false;
};
