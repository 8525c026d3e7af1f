// The masked edit: a single-line edit that takes input only through a mask
// of fixed literal characters and input positions, each accepting one
// character of a set. "[12][90][0-9][0-9]-[01][0-9]-[0-3][0-9]" is the date
// mask of the forms: ten positions, two of them the literal '-'.
//
// The window text always holds one character per position; the data is the
// characters typed into the input positions, without literals and prompts.
#pragma once

#include <QLineEdit>
#include <QString>

#include <string>
#include <vector>

class CmEdit : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int MaxPositions = 256;

    struct Position {
        bool literal = false;
        std::u32string chars; // a literal's own character, or the valid set
    };

    explicit CmEdit(QWidget *parent = nullptr);
    ~CmEdit() override;

    // Builds the positions, shows the data, puts the caret on the first
    // input position and enables the control; false (and a text saying so)
    // on a bad mask.
    bool Init(const QString &mask, const QString &data);
    // Exactly one character, else refused.
    bool SetPromptChar(const QString &prompt);
    // The caret stays where it was.
    void SetData(const QString &data);
    QString GetData() const;

    // The brackets are balanced and never nested.
    static bool Parse(const QString &mask);
    // False for a set that opens with '-' or more than MaxPositions positions.
    bool SetValidChars(const QString &mask);
    // Every character from one to the other by code, when both are single
    // characters.
    static QString GetRange(const QString &from, const QString &to);
    // The first position at or after (forward) or at or before from whose
    // kind is the one asked for, or -1.
    int FindNextChar(int from, bool literal, bool forward) const;

    int PositionCount() const { return int(m_positions.size()); }
    // Index of the position the next typed character goes to.
    int Caret() const { return m_caret; }
    bool IsInitialised() const { return m_initialised; }

    // A typed character (Backspace is 8, Tab 9).
    virtual void OnChar(char32_t character);

protected:
    // The text, caret and selection in positions, so that an edit can be
    // tried before it is shown.
    struct EditState {
        std::u32string cells;
        int caret = 0;
        int selectionFrom = 0;
        int selectionTo = 0;
        bool HasSelection() const { return selectionTo > selectionFrom; }
    };

    EditState ReadState() const;
    void WriteState(const EditState &state);
    void TypeChar(EditState &state, char32_t character) const;
    void Backspace(EditState &state) const;
    QString DataOf(const std::u32string &cells) const;

    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    bool ClearRange(EditState &state) const;
    void DeleteAtCaret(EditState &state) const;
    bool HandleMoveKey(int key, bool shift);
    void TypeText(const QString &text);
    char32_t ShownAt(int position) const;
    int LastInput() const { return FindNextChar(PositionCount() - 1, false, false); }
    int NextInputAfter(int position) const;
    int CursorOf(int position) const;
    int PositionOfCursor(int cursor) const;

    bool m_initialised = false;
    char32_t m_prompt = U'_';
    std::vector<Position> m_positions;
    int m_caret = 0;
};

// Dialog data exchange: saving takes the control's data into value, loading
// shows value in the control.
void DDX_CmEdit(bool saveAndValidate, CmEdit &control, QString &value);
