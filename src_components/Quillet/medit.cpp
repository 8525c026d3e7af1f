// Mask parsing, the positions, and typing through them.
#include "medit.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include <algorithm>

namespace {

// Init shows these texts in the edit itself when the mask is refused.
const char *const kInitFailed = "Init failed.";
const char *const kSetValidCharsFailed = "SetValidChars failed.";

// One cell is one code point, so a character that takes two QChars still fills one mask position
// and cell indexes equal position indexes.
std::u32string ToCells(const QString &text)
{
    const QList<uint> ucs4 = text.toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

QString FromCells(const std::u32string &cells)
{
    return QString::fromUcs4(cells.data(), qsizetype(cells.size()));
}

// Both ends are included, so '0' to '3' gives "0123", and a start above the end gives nothing. The
// second condition ends the loop if the counter wraps round to zero.
std::u32string Range(char32_t from, char32_t to)
{
    std::u32string range;
    for (char32_t c = from; c <= to && c >= from; ++c)
        range += c;
    return range;
}

// Builds the positions of a mask: literals outside brackets, one input
// position per bracketed set with its ranges and escapes.
class MaskReader
{
public:
    explicit MaskReader(std::vector<CmEdit::Position> &positions)
        : m_positions(positions)
    {
    }

    // On failure the positions read so far stay in the vector, so the caller must not use them.
    bool Read(const QString &mask)
    {
        m_positions.clear();
        for (const char32_t c : ToCells(mask)) {
            if (!Step(c))
                return false;
        }
        return true;
    }

private:
    // Brackets are tested first and therefore cannot be escaped. A '-' or backslash has a special
    // meaning only inside a set. Outside it is a literal like any other character, as the dashes
    // of a date mask are.
    bool Step(char32_t c)
    {
        if (c == U'[') {
            m_inSet = true;
        } else if (c == U']') {
            CloseSet();
        } else if (!m_inSet) {
            m_positions.push_back({true, std::u32string(1, c)});
        } else if (c == U'-') {
            return Dash();
        } else if (c == U'\\') {
            Backslash();
        } else {
            // A backslash before an ordinary character has no effect, so "\a" adds just 'a'.
            m_escape = false;
            Add(c);
        }
        return true;
    }

    // Takes the start of the range back out of the set, since Add puts it in again with the whole
    // range. For "0-3" the '0' is removed and kept as the start, and the '3' then adds "0123". An
    // unescaped dash with nothing before it makes the mask fail.
    bool Dash()
    {
        if (m_escape) {
            m_set += U'-';
            m_escape = false;
            return true;
        }
        if (m_set.empty())
            return false;
        m_rangeStart = m_set.back();
        m_set.pop_back();
        m_range = true;
        return true;
    }

    void Backslash()
    {
        if (!m_escape) {
            m_escape = true;
            return;
        }
        m_escape = false;
        Add(U'\\');
    }

    void Add(char32_t c)
    {
        if (m_range) {
            m_set += Range(m_rangeStart, c);
            m_range = false;
        } else {
            m_set += c;
        }
    }

    // A range left open at the bracket keeps its start and a '-', rather
    // than losing the start and carrying the range into the next set.
    void CloseSet()
    {
        if (m_range)
            m_set += std::u32string{m_rangeStart, U'-'};
        // An empty set "[]" still makes an input position, one that accepts no character.
        m_positions.push_back({false, m_set});
        m_set.clear();
        m_inSet = m_escape = m_range = false;
    }

    std::vector<CmEdit::Position> &m_positions;
    bool m_inSet = false;
    bool m_escape = false;
    bool m_range = false;
    std::u32string m_set;
    // Only has a meaning while m_range is set.
    char32_t m_rangeStart = 0;
};

} // namespace

CmEdit::CmEdit(QWidget *parent)
    : QLineEdit(parent)
{
    // Created disabled: Init enables it once it has a mask.
    setEnabled(false);
    // The menu and drag and drop would change the text without going through the positions.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    setDragEnabled(false);
}

CmEdit::~CmEdit() = default;

bool CmEdit::Init(const QString &mask, const QString &data)
{
    m_initialised = false;
    // Parse checks the brackets before the positions are built, and the first step that fails
    // decides which text is shown.
    const char *failure = !Parse(mask) ? kInitFailed : !SetValidChars(mask) ? kSetValidCharsFailed : nullptr;
    if (failure) {
        m_positions.clear();
        setText(QString::fromLatin1(failure));
        setEnabled(false);
        return false;
    }
    SetData(data);
    const int first = FindNextChar(0, false, true);
    // A mask without input positions puts the caret behind its end.
    m_caret = first >= 0 ? first : PositionCount();
    setEnabled(true);
    // A disabled widget cannot take the focus, so enabling comes first. Gaining the focus selects
    // all the text, and setting the cursor afterwards removes that selection.
    setFocus(Qt::OtherFocusReason);
    setCursorPosition(CursorOf(m_caret));
    m_initialised = true;
    return true;
}

// Takes exactly one character. Cells already shown keep the former prompt and would then be read
// as data, so the prompt has to be set before the text is filled.
bool CmEdit::SetPromptChar(const QString &prompt)
{
    const std::u32string cells = ToCells(prompt);
    if (cells.size() != 1)
        return false;
    m_prompt = cells.front();
    return true;
}

// The data holds input characters only, without the literals. A character that does not fit uses
// up its position and leaves a prompt there. With prompt '_' and mask "[0-9][0-9]-[0-9]", "1x2"
// shows as "1_-2". Missing data leaves prompts, and surplus data is ignored.
void CmEdit::SetData(const QString &data)
{
    const std::u32string given = ToCells(data);
    size_t next = 0;
    std::u32string cells;
    for (const Position &position : m_positions) {
        if (position.literal) {
            cells += position.chars.front();
            continue;
        }
        const bool available = next < given.size();
        const char32_t c = available ? given[next++] : m_prompt;
        cells += available && position.chars.find(c) != std::u32string::npos ? c : m_prompt;
    }
    setText(FromCells(cells));
    setCursorPosition(CursorOf(m_caret));
}

QString CmEdit::GetData() const
{
    return DataOf(ToCells(text()));
}

// Gaps are left out, not marked: "1_-2" gives "12", and SetData would show that as "12-_". The
// result therefore does not tell where a prompt stood.
QString CmEdit::DataOf(const std::u32string &cells) const
{
    std::u32string data;
    for (size_t i = 0; i < m_positions.size(); ++i) {
        if (m_positions[i].literal)
            continue;
        if (i >= cells.size())
            data += m_prompt; // the text was cut from outside
        else if (cells[i] != m_prompt)
            data += cells[i];
    }
    return FromCells(data);
}

// Checks only that brackets come in pairs and are not nested. An empty mask passes and leads to no
// positions.
bool CmEdit::Parse(const QString &mask)
{
    bool inSet = false;
    for (const QChar c : mask) {
        if (c == u'[') {
            if (inSet)
                return false;
            inSet = true;
        } else if (c == u']') {
            if (!inSet)
                return false;
            inSet = false;
        }
    }
    return !inSet;
}

bool CmEdit::SetValidChars(const QString &mask)
{
    // No text limit is set on the edit: every change goes through the
    // positions, and a limit would cut the failure texts of Init.
    std::vector<Position> positions;
    // The mask is read into a local list, so m_positions is either the complete new mask or empty,
    // never a part of one.
    if (!MaskReader(positions).Read(mask) || positions.size() > size_t(MaxPositions)) {
        m_positions.clear();
        return false;
    }
    m_positions = std::move(positions);
    return true;
}

QString CmEdit::GetRange(const QString &from, const QString &to)
{
    const std::u32string a = ToCells(from), b = ToCells(to);
    if (a.size() != 1 || b.size() != 1)
        return QString();
    return FromCells(Range(a.front(), b.front()));
}

// The search includes the starting position itself, so callers wanting a neighbour pass one more
// or one less. A start beyond either end is harmless, and -1 means there is none.
int CmEdit::FindNextChar(int from, bool literal, bool forward) const
{
    const int count = PositionCount();
    if (forward) {
        for (int i = std::max(from, 0); i < count; ++i) {
            if (m_positions[size_t(i)].literal == literal)
                return i;
        }
    } else {
        for (int i = std::min(from, count - 1); i >= 0; --i) {
            if (m_positions[size_t(i)].literal == literal)
                return i;
        }
    }
    return -1;
}

// Steps over literals. After the last input it gives the very next position, so the caret comes to
// stand right behind the typed character.
int CmEdit::NextInputAfter(int position) const
{
    const int next = FindNextChar(position + 1, false, true);
    return next >= 0 ? next : position + 1;
}

char32_t CmEdit::ShownAt(int position) const
{
    const Position &p = m_positions[size_t(position)];
    return p.literal ? p.chars.front() : m_prompt;
}

// The cursor of QLineEdit counts UTF-16 units, while positions count characters. If the first cell
// holds a surrogate pair, position 1 is cursor 2.
int CmEdit::CursorOf(int position) const
{
    const QString shown = text();
    int cursor = 0;
    for (int i = 0; i < position && cursor < shown.size(); ++i)
        cursor += shown.at(cursor).isHighSurrogate() && cursor + 1 < shown.size() ? 2 : 1;
    return cursor;
}

// The reverse of CursorOf. A cursor in the middle of a pair counts as behind it.
int CmEdit::PositionOfCursor(int cursor) const
{
    const QString shown = text();
    int position = 0;
    for (int i = 0; i < cursor && i < shown.size(); ++position)
        i += shown.at(i).isHighSurrogate() && i + 1 < shown.size() ? 2 : 1;
    return position;
}

CmEdit::EditState CmEdit::ReadState() const
{
    EditState state;
    state.cells = ToCells(text());
    // Text cut from outside is filled up here, because the editing methods index the cells by
    // position without checking the length.
    for (int i = int(state.cells.size()); i < PositionCount(); ++i)
        state.cells += ShownAt(i);
    state.caret = m_caret;
    if (hasSelectedText()) {
        state.selectionFrom = PositionOfCursor(selectionStart());
        state.selectionTo = PositionOfCursor(selectionEnd());
    }
    return state;
}

void CmEdit::WriteState(const EditState &state)
{
    const QString shown = FromCells(state.cells);
    // setText moves the cursor and drops the selection, so caret and selection are set after it.
    // Unchanged text is not set again.
    if (shown != text())
        setText(shown);
    m_caret = state.caret;
    if (state.HasSelection())
        setSelection(CursorOf(state.selectionFrom), CursorOf(state.selectionTo) - CursorOf(state.selectionFrom));
    else
        setCursorPosition(CursorOf(state.caret));
}

// Inputs go back to the prompt and literals to their own character, with nothing moving up. With
// "12-3" and positions 1 to 3 selected, the result is "1_-_" with the caret at 1. False means
// there is no input from the selection's start onwards, and the caret then stays put.
bool CmEdit::ClearRange(EditState &state) const
{
    for (int i = state.selectionFrom; i < state.selectionTo && i < PositionCount(); ++i)
        state.cells[size_t(i)] = ShownAt(i);
    const int first = FindNextChar(state.selectionFrom, false, true);
    state.selectionFrom = state.selectionTo = 0;
    if (first < 0)
        return false;
    state.caret = first;
    return true;
}

// Clears the nearest input before the caret, stepping over literals: "12-3" with the caret at 3
// becomes "1_-3" with the caret at 1. A selection is only dropped, not cleared.
void CmEdit::Backspace(EditState &state) const
{
    state.selectionFrom = state.selectionTo = 0;
    if (state.caret <= 0)
        return;
    const int input = FindNextChar(state.caret - 1, false, false);
    if (input < 0)
        return;
    state.cells[size_t(input)] = m_prompt;
    state.caret = input;
}

// Works on the given state alone, so a caller can try a character on a copy and decide afterwards
// whether to show it.
void CmEdit::TypeChar(EditState &state, char32_t character) const
{
    if (character == U'\b') {
        Backspace(state);
        return;
    }
    if (character == U'\t')
        return;
    // The selection is cleared before the character is checked, so a character that does not fit
    // still empties the range.
    if (state.HasSelection() && !ClearRange(state))
        return;
    const int caret = state.caret;
    // A literal's own character is in its chars, so typing '-' at a '-' simply moves the caret on.
    // Other cells never shift, as typing overwrites.
    if (caret >= 0 && caret < PositionCount() && m_positions[size_t(caret)].chars.find(character) != std::u32string::npos) {
        state.cells[size_t(caret)] = character;
        state.caret = NextInputAfter(caret);
    }
}

void CmEdit::DeleteAtCaret(EditState &state) const
{
    if (state.HasSelection()) {
        ClearRange(state);
        return;
    }
    if (state.caret < 0 || state.caret > LastInput())
        return;
    // A literal under the caret stays as it is.
    if (!m_positions[size_t(state.caret)].literal)
        state.cells[size_t(state.caret)] = m_prompt;
    // The caret moves on although nothing shifts, so pressing Delete repeatedly clears one input
    // after another.
    state.caret = NextInputAfter(state.caret);
}

void CmEdit::OnChar(char32_t character)
{
    if (m_positions.empty())
        return;
    EditState state = ReadState();
    TypeChar(state, character);
    WriteState(state);
}

// Returns false for keys it does not handle and leaves the edit untouched, so that keyPressEvent
// can go on with them.
bool CmEdit::HandleMoveKey(int key, bool shift)
{
    EditState state = ReadState();
    // Moving drops the selection, and Shift with Home or End builds a new one from the caret.
    state.selectionFrom = state.selectionTo = 0;
    const int first = FindNextChar(0, false, true);
    const int pastLast = LastInput() + 1;
    switch (key) {
    case Qt::Key_Left: {
        const int before = FindNextChar(state.caret - 1, false, false);
        if (before >= 0)
            state.caret = before;
        break;
    }
    case Qt::Key_Right: {
        const int after = FindNextChar(state.caret + 1, false, true);
        state.caret = after >= 0 ? after : pastLast;
        break;
    }
    case Qt::Key_Home:
        if (shift) {
            state.selectionFrom = 0;
            state.selectionTo = state.caret;
        } else if (first >= 0) {
            state.caret = first;
        }
        break;
    case Qt::Key_End:
        if (shift) {
            state.selectionFrom = state.caret;
            state.selectionTo = pastLast;
        } else {
            state.caret = pastLast;
        }
        break;
    case Qt::Key_Delete:
        // Read again because Delete needs the selection that was dropped above.
        state = ReadState();
        DeleteAtCaret(state);
        break;
    default:
        return false;
    }
    WriteState(state);
    return true;
}

// Each character goes through the virtual OnChar, so a derived edit checks pasted and composed
// text just as it checks typed keys.
void CmEdit::TypeText(const QString &text)
{
    for (const char32_t c : ToCells(text))
        OnChar(c);
}

void CmEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        event->ignore(); // the dialog's default and cancel buttons
        return;
    }
    if (m_positions.empty())
        return;
    // Moving keys are handled before their text is looked at, so Delete never arrives as a typed
    // character.
    if (HandleMoveKey(key, event->modifiers() & Qt::ShiftModifier))
        return;
    if (key == Qt::Key_Backspace)
        OnChar(U'\b');
    else if (event->matches(QKeySequence::Copy))
        copy();
    else if (event->matches(QKeySequence::Paste))
        TypeText(QApplication::clipboard()->text()); // what does not fit the mask is dropped
    else
        TypeText(event->text());
}

void CmEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Only finished text is taken, and text still being composed is not shown.
    TypeText(event->commitString());
    event->accept();
}

// A click into the part not yet typed starts at its first cell, so that
// digits typed next fill the field from there instead of landing mid-way.
void CmEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class places the cursor first, and the position is then read from it.
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || hasSelectedText())
        return;
    m_caret = PositionOfCursor(cursorPosition());
    const std::u32string cells = ToCells(text());
    // Finds the first empty input before the click. With prompt '_', a click at the end of
    // "2024-__-__" puts the caret at 5.
    for (int i = 0; i < m_caret && i < PositionCount(); ++i) {
        if (!m_positions[size_t(i)].literal && (size_t(i) >= cells.size() || cells[size_t(i)] == m_prompt)) {
            m_caret = i;
            setCursorPosition(CursorOf(m_caret));
            break;
        }
    }
}

void CmEdit::mouseDoubleClickEvent(QMouseEvent *)
{
    selectAll();
}

void CmEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // With everything selected, the next typed character clears the field and starts at its first
    // input.
    selectAll();
}

// True copies from the control to the value, false from the value to the control.
void DDX_CmEdit(bool saveAndValidate, CmEdit &control, QString &value)
{
    if (saveAndValidate)
        value = control.GetData();
    else
        control.SetData(value);
}
