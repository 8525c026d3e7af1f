// The search edit: sources, own-list editing and the search on every typed
// character.
#include "pindlow.h"

#include "searchlist.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMainWindow>

namespace {

constexpr char16_t kEscape = 27;

// Only A to Z change, so Chinese text passes through untouched. The search lowers a longer field
// but compares it with the typed text as given, so "ZW" left in capitals would miss "zwf".
QString LowerAscii(QString text)
{
    for (QChar &c : text) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return text;
}

} // namespace

CPindlow::CPindlow(QWidget *parent)
    : QLineEdit(parent)
{
}

CPindlow::~CPindlow()
{
    delete m_list;
}

bool CPindlow::Create(const QRect &rect, QWidget *parent, int controlId)
{
    setParent(parent);
    setGeometry(rect);
    m_controlId = controlId;
    show();
    return true;
}

void CPindlow::AddString(const QString &record)
{
    m_own.append(record);
}

void CPindlow::RemoveAll()
{
    m_own.clear();
}

// Compares whole fields, case included, and returns the index of the first hit. With field 3, a
// record "a|b" gives -1 even if a later record would match.
int CPindlow::FindOwnRecord(const QString &key, int field) const
{
    for (qsizetype i = 0; i < m_own.size(); ++i) {
        const QStringList fields = RecordSearch::Fields(m_own.at(i));
        if (field < 1 || field > fields.size())
            return -1; // a shorter record ends the walk
        if (fields.at(field - 1) == key)
            return int(i);
    }
    return -1;
}

bool CPindlow::RemoveString(const QString &key, int field)
{
    if (m_block || m_recordBlock)
        return false;
    const int index = FindOwnRecord(key, field);
    if (index < 0)
        return false;
    m_own.removeAt(index);
    return true;
}

bool CPindlow::ModifyString(const QString &newRecord, const QString &key, int field)
{
    if (m_block || m_recordBlock)
        return false;
    const int index = FindOwnRecord(key, field);
    if (index < 0)
        return false;
    m_own[index] = newRecord;
    return true;
}

bool CPindlow::Assign(const QStringList *records)
{
    m_external = records;
    // Without an owner, ListSource takes the pointer as it is, and a null one falls back to the
    // own list.
    m_externalOwner = nullptr;
    m_externalIsOwnerList = false;
    return true;
}

bool CPindlow::Assign(const char *textBlock)
{
    m_block = textBlock;
    return true;
}

bool CPindlow::Assign(const RecordBlock *block)
{
    m_recordBlock = block;
    return true;
}

bool CPindlow::Assign(const CPindlow *other)
{
    if (!other)
        return false;
    // Settings and block pointers are taken as they stand now, so null blocks there clear the ones
    // here. The list is shared by pointer, so records the other control adds later are found too.
    m_search = other->m_search;
    m_listSize = other->m_listSize;
    m_block = other->m_block;
    m_recordBlock = other->m_recordBlock;
    m_external = &other->m_own;
    m_externalOwner = other;
    m_externalIsOwnerList = true;
    return true;
}

const QStringList *CPindlow::ListSource() const
{
    // Once the other control is destroyed, the QPointer reads null while m_external still holds
    // the old address, so the owner must be tested first.
    if (m_externalIsOwnerList)
        return m_externalOwner ? m_external : &m_own;
    return m_external ? m_external : &m_own;
}

void CPindlow::HideListBox()
{
    if (m_list)
        m_list->hide();
}

void CPindlow::keyPressEvent(QKeyEvent *event)
{
    // The base class edits the text first because RunSearch reads it back from the edit. Keys
    // without text, such as arrows, start no search.
    QLineEdit::keyPressEvent(event);
    if (!event->text().isEmpty())
        RunSearch(event->text().at(0));
}

void CPindlow::inputMethodEvent(QInputMethodEvent *event)
{
    QLineEdit::inputMethodEvent(event);
    // Text still being composed starts no search. The first committed character is enough, as
    // RunSearch only tests it for Escape.
    if (!event->commitString().isEmpty())
        RunSearch(event->commitString().at(0));
}

void CPindlow::OnChar(const QString &character)
{
    if (character.isEmpty())
        return;
    const QChar first = character.at(0);
    if (first == u'\b')
        backspace();
    else if (first.unicode() >= 0x20 && first.unicode() != 0x7F)
        insert(character);
    // Control characters are not inserted but still get here, so Escape typed in the list hides
    // it.
    RunSearch(first);
}

void CPindlow::RunSearch(QChar typed)
{
    if (!m_list)
        m_list = new CSearchList(this);
    if (typed == QChar(kEscape)) {
        m_list->hide();
        return;
    }
    const QString text = LowerAscii(this->text());
    if (text.isEmpty()) {
        m_list->hide();
        // The list took the focus when it was shown, so erasing the last character hands it back
        // to the edit.
        setFocus(Qt::OtherFocusReason);
        return;
    }
    PlaceList();
    const int most = MaxMatches(m_listSize.height());
    if (m_recordBlock)
        m_search.Search(*m_recordBlock, text, most, m_spare);
    else
        m_search.Search(m_block, m_block ? nullptr : ListSource(), text, most, m_spare);
    m_list->SetEntries(m_spare);
    m_list->show();
    m_list->setFocus(Qt::PopupFocusReason);
}

void CPindlow::PlaceList()
{
    // The application's main window when there is one, else this edit's.
    QWidget *mainWindow = window();
    for (QWidget *topLevel : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(topLevel) && topLevel->isVisible()) {
            mainWindow = topLevel;
            break;
        }
    }
    // The edit's corner is mapped to screen coordinates to match the main window's frameGeometry.
    const QRect edit(mapToGlobal(QPoint(0, 0)), size());
    m_list->setGeometry(CSearchList::Placement(edit, mainWindow->frameGeometry(), m_listSize));
}

void CPindlow::Choose(const QString &record)
{
    emit pindlowSelect(m_controlId, m_search.ReturnText(record));
}
