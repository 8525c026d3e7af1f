#include "linesummary.h"

namespace LineSummary {

namespace {

using Text = QByteArray;

Text DayOf(const Text &r)
{
    return "LEFT(IFNULL(" + r + ".oper_time,''),10)";
}

Text DateOf(const Text &r)
{
    return "IFNULL(" + r + ".date,'')";
}

Text PaidOf(const Text &r)
{
    return "IFNULL(" + r + ".ispayed=1,0)";
}

// Whether receipt r's lines count.
Text Counted(const Text &r)
{
    return "IFNULL(" + r + ".iscancel=0,0)";
}

const char *KeyColumns(Keying keying)
{
    return keying == Keying::Doctor ? "day,date,paid,section,Server" : "day,paid,section,kind,staff";
}

// The key receipt row r gives its lines (the staff's under the kinds k joined).
Text KeyOf(Keying keying, const Text &r)
{
    if (keying == Keying::Doctor)
        return DayOf(r) + ',' + DateOf(r) + ',' + PaidOf(r) + ',' + r + ".section," + r + ".Server";
    return DayOf(r) + ',' + PaidOf(r) + ',' + r + ".section,k.kind,ELT(k.n," + r + ".Business," + r + ".Receiver," + r
           + ".assist_server)";
}

// Summary row s under receipt r's key (any of its staff kinds).
Text RowOf(Keying keying, const Text &s, const Text &r)
{
    if (keying == Keying::Doctor)
        return s + ".day=" + DayOf(r) + " AND " + s + ".date=" + DateOf(r) + " AND " + s + ".paid=" + PaidOf(r) + " AND "
               + s + ".section=" + r + ".section AND " + s + ".Server=" + r + ".Server";
    // The kinds as alternatives, not a row IN (kind, staff) pairs: the server reads those the whole table through.
    QList<Text> kinds;
    for (const char *kind : {"Business", "Receiver", "assist_server"})
        kinds << "(" + s + ".kind='" + kind + "' AND " + s + ".staff=" + r + '.' + kind + ')';
    return s + ".day=" + DayOf(r) + " AND " + s + ".paid=" + PaidOf(r) + " AND " + s + ".section=" + r + ".section AND ("
           + kinds.join(" OR ") + ')';
}

// What moves receipt r's lines when it changes.
Text StateOf(Keying keying, const Text &r)
{
    if (keying == Keying::Doctor)
        return "(" + r + ".id," + KeyOf(keying, r) + ',' + Counted(r) + ')';
    return "(" + r + ".id," + DayOf(r) + ',' + PaidOf(r) + ',' + r + ".section," + r + ".Business," + r + ".Receiver,"
           + r + ".assist_server," + Counted(r) + ')';
}

// The kinds joined to each receipt, one row per key it gives, and their grouping before the line's.
const char *KindsJoined(Keying keying)
{
    return keying == Keying::Doctor
               ? ""
               : " JOIN (SELECT 1 n,'Business' kind UNION ALL SELECT 2,'Receiver' UNION ALL SELECT 3,'assist_server') k";
}

const char *KindsGrouped(Keying keying)
{
    return keying == Keying::Doctor ? "" : "k.n,k.kind,";
}

Text NameOf(const Shape &shape, const Text &l)
{
    return shape.nameMayBeNull ? "IFNULL(" + l + ".name,'')" : l + ".name";
}

// Line l's grouping columns.
Text GroupsOf(const Shape &shape, const Text &l)
{
    return NameOf(shape, l) + ',' + l + ".category," + l + ".finance2";
}

// Summary row s of line l's groups.
Text MatchOf(const Shape &shape, const Text &s, const Text &l)
{
    return s + ".name=" + NameOf(shape, l) + " AND " + s + ".category=" + l + ".category AND " + s + ".finance2=" + l
           + ".finance2";
}

// Line l's figures, each signed, of one line or summed.
Text FiguresOf(const Shape &shape, const Text &l, const char *sign, bool summed)
{
    QList<Text> figures;
    for (const char *column : shape.figures) {
        const Text value = KEPT_DECIMAL_OPEN + l + '.' + column + KEPT_DECIMAL_CLOSE;
        figures << sign + (summed ? "SUM(" + value + ')' : value);
    }
    return figures.join(',');
}

Text ColumnsOf(const Shape &shape)
{
    return Text(KeyColumns(shape.keying)) + ",name,category,finance2," + QList<Text>(shape.figures.cbegin(), shape.figures.cend()).join(',')
           + ",line_count";
}

// Adds the figures and the count to a row already there.
Text Added(const Shape &shape)
{
    QList<Text> sums;
    for (const char *column : shape.figures)
        sums << Text(column) + '=' + column + "+VALUES(" + column + ')';
    sums << "line_count=line_count+VALUES(line_count)";
    return " ON DUPLICATE KEY UPDATE " + sums.join(',');
}

// A line's change that moves it: its receipt, groups or figures.
Text LineChanged(const Shape &shape)
{
    QList<Text> same;
    for (const char *column : {"receipt", "name", "category", "finance2"})
        same << Text("OLD.") + column + "<=>NEW." + column;
    for (const char *column : shape.figures)
        same << Text("OLD.") + column + "<=>NEW." + column;
    return "NOT (" + same.join(" AND ") + ')';
}

// One line (NEW or OLD of the lines' table) in or out, under its receipt's key.
Text LineMove(const Shape &shape, const Text &l, const char *sign)
{
    return "INSERT INTO " + Text(shape.table) + '(' + ColumnsOf(shape) + ") SELECT " + KeyOf(shape.keying, "r") + ','
           + GroupsOf(shape, l) + ',' + FiguresOf(shape, l, sign, false) + ',' + sign + "1 FROM receipt r"
           + KindsJoined(shape.keying) + " WHERE r.id=" + l + ".receipt AND " + Counted("r") + Added(shape);
}

// A summary row left without lines goes, as a rebuild would not make it.
Text LineEmptied(const Shape &shape, const Text &l)
{
    return "DELETE s FROM " + Text(shape.table) + " s JOIN receipt r ON r.id=" + l + ".receipt WHERE "
           + RowOf(shape.keying, "s", "r") + " AND " + MatchOf(shape, "s", l) + " AND s.line_count=0";
}

// Every line of one receipt (NEW or OLD of receipt) in or out, under that row's key.
Text ReceiptMove(const Shape &shape, const Text &r, const char *sign)
{
    return "INSERT INTO " + Text(shape.table) + '(' + ColumnsOf(shape) + ") SELECT " + KeyOf(shape.keying, r) + ','
           + GroupsOf(shape, "d") + ',' + FiguresOf(shape, "d", sign, true) + ',' + sign + "COUNT(*) FROM "
           + shape.lines + " d" + KindsJoined(shape.keying) + " WHERE d.receipt=" + r + ".id GROUP BY "
           + KindsGrouped(shape.keying) + GroupsOf(shape, "d") + Added(shape);
}

Text ReceiptEmptied(const Shape &shape, const Text &r)
{
    return "DELETE FROM " + Text(shape.table) + " WHERE " + RowOf(shape.keying, shape.table, r) + " AND line_count=0";
}

// A receipt without lines (most have no repayments) moves no row and can empty none.
Text HasLines(const Shape &shape, const Text &r)
{
    return "EXISTS(SELECT 1 FROM " + Text(shape.lines) + " WHERE receipt=" + r + ".id)";
}

// The move just made changed rows (ROW_COUNT() of its INSERT): only then may one be left empty.
Text ReceiptEmptiedIfMoved(const Shape &shape, const Text &r)
{
    return "IF ROW_COUNT()>0 THEN " + ReceiptEmptied(shape, r) + "; END IF";
}

Text Trigger(const Shape &shape, const char *name, const char *event, const char *on)
{
    return "CREATE OR REPLACE TRIGGER " + Text(shape.table) + '_' + name + " AFTER " + event + " ON " + on
           + " FOR EACH ROW ";
}

// The body stands aside during a bulk change (keptsummarybulk.h).
Text UnlessBulk(const Text &body)
{
    return KEPT_UNLESS_BULK_OPEN + body + KEPT_UNLESS_BULK_CLOSE;
}

std::vector<Text> Triggers(const Shape &shape)
{
    return {
        Trigger(shape, "line_added", "INSERT", shape.lines) + UnlessBulk(LineMove(shape, "NEW", "")),
        Trigger(shape, "line_deleted", "DELETE", shape.lines)
            + UnlessBulk("BEGIN " + LineMove(shape, "OLD", "-") + "; " + LineEmptied(shape, "OLD") + "; END"),
        Trigger(shape, "line_changed", "UPDATE", shape.lines)
            + UnlessBulk("IF " + LineChanged(shape) + " THEN " + LineMove(shape, "OLD", "-") + "; "
                         + LineEmptied(shape, "OLD") + "; " + LineMove(shape, "NEW", "") + "; END IF"),
        // Lines copied before their receipt (the transfer station keeps no order); a desk's new
        // receipt has none yet, and one look at the lines' key says so.
        Trigger(shape, "receipt_added", "INSERT", "receipt")
            + UnlessBulk("IF " + Counted("NEW") + " AND " + HasLines(shape, "NEW") + " THEN "
                         + ReceiptMove(shape, "NEW", "") + "; END IF"),
        Trigger(shape, "receipt_deleted", "DELETE", "receipt")
            + UnlessBulk("IF " + Counted("OLD") + " THEN " + ReceiptMove(shape, "OLD", "-") + "; "
                         + ReceiptEmptiedIfMoved(shape, "OLD") + "; END IF"),
        // Paid or unpaid, voided, moved to another day, date, branch or staff: all its lines move.
        Trigger(shape, "receipt_changed", "UPDATE", "receipt")
            + UnlessBulk("IF NOT " + StateOf(shape.keying, "OLD") + "<=>" + StateOf(shape.keying, "NEW") + " THEN IF "
                         + Counted("OLD") + " THEN " + ReceiptMove(shape, "OLD", "-") + "; "
                         + ReceiptEmptiedIfMoved(shape, "OLD") + "; END IF; IF " + Counted("NEW") + " AND "
                         + HasLines(shape, "NEW") + " THEN " + ReceiptMove(shape, "NEW", "") + "; END IF; END IF"),
    };
}

// The rebuild's SELECT (receipts as r), ending in its WHERE.
Text Rebuilt(const Shape &shape)
{
    return "SELECT " + KeyOf(shape.keying, "r") + ',' + GroupsOf(shape, "d") + ',' + FiguresOf(shape, "d", "", true)
           + ",COUNT(*) FROM " + shape.lines + " d JOIN receipt r ON r.id=d.receipt" + KindsJoined(shape.keying)
           + " WHERE " + Counted("r");
}

std::vector<const char *> Statements(std::initializer_list<const char *> tableStatements,
                                     const std::vector<Text> &triggers)
{
    std::vector<const char *> statements(tableStatements);
    for (const Text &trigger : triggers)
        statements.push_back(trigger.constData());
    return statements;
}

} // namespace

} // namespace LineSummary

// Five key columns of the receipt's and the line's three groups.
CLineSummary::CLineSummary(const LineSummary::Shape &shape, std::initializer_list<const char *> tableStatements)
    : m_columns(LineSummary::ColumnsOf(shape)),
      m_rebuilt(LineSummary::Rebuilt(shape)),
      m_triggers(LineSummary::Triggers(shape)),
      m_statements(LineSummary::Statements(tableStatements, m_triggers)),
      m_definition{shape.table, m_statements, int(m_triggers.size()), m_columns.constData(), m_rebuilt.constData(), 8}
{
}
