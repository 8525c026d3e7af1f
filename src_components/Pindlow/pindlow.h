// The incremental search edit: a single-line edit that searches a set of
// '|'-separated records on every typed character and offers the matches in
// a drop-down list under (or over) it. The owner decides which fields are
// searched, shown and handed back; choosing a record emits pindlowSelect
// with the control id and the return field's text.
#pragma once

#include "recordsearch.h"

#include <QLineEdit>
#include <QPointer>
#include <QStringList>

class CSearchList;

class CPindlow : public QLineEdit
{
    Q_OBJECT

public:
    explicit CPindlow(QWidget *parent = nullptr);
    ~CPindlow() override;

    // Places the edit in its parent; the id comes back with every choice.
    bool Create(const QRect &rect, QWidget *parent, int controlId);
    int ControlId() const { return m_controlId; }

    // The control's own record list.
    void AddString(const QString &record);
    void RemoveAll();
    // The first own record whose field (1-based) equals the key exactly;
    // false with a text block assigned, or when a shorter record ends the walk.
    bool RemoveString(const QString &key, int field);
    bool ModifyString(const QString &newRecord, const QString &key, int field);

    // Sources, in order of precedence: a text block, else an external list,
    // else the own list. The caller keeps them alive and unchanged while the
    // edit may search them.
    bool Assign(const QStringList *records);
    // UTF-8 records, each NUL-terminated, ending with an empty record;
    // nullptr removes the block.
    bool Assign(const char *textBlock);
    // An indexed block, first in precedence; nullptr removes it.
    bool Assign(const RecordBlock *block);
    // Takes the other control's settings and text block, and searches its
    // own list.
    bool Assign(const CPindlow *other);

    void SetSearchOrder(const QString &numbers) { m_search.SetSearchOrder(numbers); }
    void SetFilterString(const QString &numbers) { m_search.SetFilterString(numbers); }
    void SetFilterAim(const QString &aim) { m_search.SetFilterAim(aim); }
    void SetNumOfReturn(int field) { m_search.SetNumOfReturn(field); }
    void SetWidthString(const QString &numbers) { m_search.SetWidthString(numbers); }
    void SetListHeightWidth(int height, int width) { m_listSize = QSize(width, height); }
    void HideListBox();

    // Types a character into the edit as a key would, then searches; the
    // result list passes the characters typed into it on through here.
    void OnChar(const QString &character);

    const RecordSearch &Search() const { return m_search; }
    QSize ListSize() const { return m_listSize; }
    CSearchList *ResultList() const { return m_list; }

    // Result list rows hold this many records at the most (83 for 300 px;
    // the search stops at one more).
    static int MaxMatches(int listHeight) { return listHeight * 5 / 18; }

signals:
    void pindlowSelect(int controlId, const QString &value);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    friend class CSearchList;

    void RunSearch(QChar typed);
    void PlaceList();
    void Choose(const QString &record);
    const QStringList *ListSource() const;
    // Own-list walk shared by RemoveString and ModifyString; -1 = none.
    int FindOwnRecord(const QString &key, int field) const;

    int m_controlId = 0;
    RecordSearch m_search;
    QSize m_listSize{250, 300};
    QStringList m_own;
    const char *m_block = nullptr;
    const RecordBlock *m_recordBlock = nullptr;
    const QStringList *m_external = nullptr;
    // Set when the external list is another control's own list, so that
    // the list is not used after that control is gone.
    QPointer<const CPindlow> m_externalOwner;
    bool m_externalIsOwnerList = false;
    CSearchList *m_list = nullptr;
    // The matches the list showed before the last search: filled again by
    // the next one.
    RecordMatches m_spare;
};
