// The painting of the view "病历首页": a running layout over both paper
// forms that draws the texts, fields and rulings, places the check boxes,
// pickers and radios the first time a page is drawn, and records the click
// area of every in-place editor. Coordinates are the canvas's own, so they
// follow the scroll position by themselves.
#include "cformcheck.h"

#include "patientbus.h"

#include "trevassa.h"

#include <QCheckBox>
#include <QPainter>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>

#include <algorithm>
#include <vector>

namespace {

using R = COverallCheckRecord;

constexpr int kComplaintTermClass = 42;
constexpr int kPickerFontHeight = 110;
constexpr int kCheckPaintUrgent = 8201;
constexpr int kCheckPaintChronic = 8202;
constexpr int kFirstBoxId = 8000;
// Front page: heading column 15..85, content from 85.
constexpr int kLeft = 15;
constexpr int kContent = 85;
constexpr int kWrapRight = 700;
// Examination page: heading column 15..65.
constexpr int kExamHeadingRight = 65;

const QColor kHeadingColour(25, 25, 112);
const QColor kSeparatorColour(51, 51, 193);
const QColor kColumnLineColour(121, 121, 193);

constexpr int kFrontHeading = Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine;
constexpr int kHeadingA = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;
constexpr int kHeadingB = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

int TextWidth(const QPainter &painter, const QString &text)
{
    return painter.fontMetrics().horizontalAdvance(text);
}

void TextOut(QPainter &painter, int x, int y, const QString &text)
{
    painter.drawText(QRect(x, y, 4000, 200), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

enum SectionKind { FirstSection, RegularSection, TallSection };

struct EXAM_ROW {
    int id;
    const char *label;           // fixed label, or nullptr for the column's text
    CFormCheck::Getter column;   // the label's column
    const char *suffix;
    int minWidth;
};

struct EXAM_SECTION {
    SectionKind kind;
    const char *heading;
    int format;
    std::vector<EXAM_ROW> rows;
    const char *legend;
    int textEditor;              // 2044 or 2045 for the free-text sections
    CFormCheck::Getter text;
};

const std::vector<EXAM_SECTION> &ExamSections()
{
    static const std::vector<EXAM_SECTION> sections = {
        {FirstSection, "龋齿", kHeadingA,
         {{6001, "1度", nullptr, "", -1}, {6002, "2度", nullptr, "", -1}, {6003, "3度", nullptr, "", -1},
          {6004, "4度", nullptr, "", -1}, {6005, "5度", nullptr, "", -1}},
         "1度：浅龋；2度：中龋；3度：深龋；4度：末龋，牙髓已感染或坏死；5度：残根。", 0, nullptr},
        {RegularSection, "龋齿填充情况", kHeadingB,
         {{6006, nullptr, &R::GetFillTxt1, "", 70}, {6007, nullptr, &R::GetFillTxt2, "", 70},
          {6008, nullptr, &R::GetFillTxt3, "", 70}},
         nullptr, 0, nullptr},
        {RegularSection, "牙缺损", kHeadingA,
         {{6015, "楔状缺损", nullptr, "", -1}, {6016, "切角缺损", nullptr, "", -1}, {6017, "其他", nullptr, "", -1}},
         nullptr, 0, nullptr},
        {RegularSection, "牙缺损修复", kHeadingB,
         {{6018, "烤瓷冠", nullptr, "", -1}, {6019, nullptr, &R::GetRepairTxt2, "", 40},
          {6020, "光固化", nullptr, "", -1}, {6021, nullptr, &R::GetRepairTxt4, "", 30}},
         nullptr, 0, nullptr},
        {RegularSection, "牙缺失", kHeadingA, {{6022, "", nullptr, "", 200}}, nullptr, 0, nullptr},
        {RegularSection, "牙缺失修复", kHeadingB,
         {{6023, nullptr, &R::GetRepair2Txt1, "修复", 70}, {6024, nullptr, &R::GetRepair2Txt2, "修复", 70},
          {6025, nullptr, &R::GetRepair2Txt3, "修复", 70}},
         nullptr, 0, nullptr},
        {RegularSection, "牙列排列情况", kHeadingB,
         {{6026, "前突", nullptr, "", -1}, {6027, "反颌", nullptr, "", -1},
          {6028, nullptr, &R::GetDeformTxt3, "向错位", 70}, {6029, nullptr, &R::GetDeformTxt4, "", 70}},
         nullptr, 0, nullptr},
        {TallSection, "牙结石", kHeadingA,
         {{6030, "1度", nullptr, "", -1}, {6031, "2度", nullptr, "", -1}, {6032, "3度", nullptr, "", -1}},
         "1度：牙面1/3之下结石；2度：牙面2/3之下结石；3度：牙面2/3之上结石。", 0, nullptr},
        {TallSection, "牙龈", kHeadingA,
         {{6033, "1度", nullptr, "", -1}, {6034, "2度", nullptr, "", -1}, {6035, "3度", nullptr, "", -1}},
         "1度：轻度发炎；2度：中度发炎；3度：重度发炎。", 0, nullptr},
        {TallSection, "牙周袋", kHeadingA,
         {{6036, "4度", nullptr, "", -1}, {6037, "5度", nullptr, "", -1}, {6038, "6度", nullptr, "", -1}},
         "4度：超过釉骨质界达3毫米；5度：超过釉骨质界3~6毫米；6度：超过釉骨质界下6毫米以上。", 0, nullptr},
        {RegularSection, "牙松动情况", kHeadingB,
         {{6039, "1度", nullptr, "", -1}, {6040, "2度", nullptr, "", -1}, {6041, "3度", nullptr, "", -1}},
         nullptr, 0, nullptr},
        {RegularSection, "其 他", kHeadingA, {}, nullptr, 2044, &R::GetOther},
        {RegularSection, "评估与建议", kHeadingB, {}, nullptr, 2045, &R::GetAdvice},
    };
    return sections;
}

} // namespace

void CFormCheck::OnPaint()
{
    QPainter painter(m_canvas);
    painter.setFont(FormFont(11));
    const int page = CurrentPage();
    if (page < 0)
        return;
    const int y0 = m_tab->y() + m_tab->height() + 5;
    m_maxX = 0;
    m_maxY = 0;
    if (page == FrontPage)
        PaintFrontPage(painter, y0);
    else
        PaintExamPage(painter, y0);
}

void CFormCheck::Heading(QPainter &painter, const QString &text, int flags)
{
    painter.setFont(FormFont(11));
    painter.setPen(kHeadingColour);
    // A heading wider than its column may spill over the margin.
    painter.drawText(m_r.ToQRect(), flags | Qt::TextDontClip, text);
    painter.setFont(FormFont(9));
    painter.setPen(Qt::black);
}

QRect CFormCheck::DrawValueField(QPainter &painter, const QString &value, const QString &suffix, int minWidth,
                                 int format)
{
    m_r.left = m_r.right;
    const int width = value.isEmpty() ? 0 : TextWidth(painter, value);
    const int height = value.isEmpty() ? 12 : painter.fontMetrics().height();
    m_r.right = m_r.left + std::max(width, minWidth);
    const QRect field = m_r.ToQRect();
    const int align = format == 1 ? Qt::AlignHCenter : Qt::AlignLeft;
    painter.drawText(field, align | Qt::AlignTop | Qt::TextSingleLine, value);
    painter.drawLine(m_r.left, m_r.top + height, m_r.right, m_r.top + height);
    if (!suffix.isEmpty()) {
        TextOut(painter, m_r.right, m_r.top, suffix);
        m_r.right += TextWidth(painter, suffix);
    }
    return field;
}

QRect CFormCheck::DrawLabelField(QPainter &painter, const QString &label, const QString &value, int minWidth,
                                 int format)
{
    TextOut(painter, m_r.right, m_r.top, label);
    m_r.right += TextWidth(painter, label);
    return DrawValueField(painter, value, QString(), minWidth, format);
}

QCheckBox *CFormCheck::NewBox(Group group, const QString &caption, const QRect &rect)
{
    auto *box = new QCheckBox(caption, m_canvas);
    AddControl(NextFreeId(kFirstBoxId), box);
    box->setFont(m_font);
    // Never narrower than its caption: the style may want more than the painting's guess.
    box->setGeometry(QRect(rect.topLeft(), QSize(std::max(rect.width(), box->sizeHint().width()), rect.height())));
    box->show();
    m_groups[group].append(box);
    return box;
}

void CFormCheck::AddCheckBox(QPainter &painter, Group group, const QString &caption, int minWidth)
{
    m_r.left = m_r.right;
    m_r.right = m_r.left + TextWidth(painter, caption) + 16;
    m_r.right = m_r.left + NewBox(group, caption, m_r.ToQRect())->width();
    if (m_r.right - m_r.left < minWidth)
        m_r.right = m_r.left + minWidth;
    else
        m_r.right += 10;
}

void CFormCheck::AddBoxes(QPainter &painter, Group group, int run, const QList<QPair<QString, int>> &boxes,
                          bool lastRun)
{
    const int key = group * 10 + run;
    if (m_runEnd.contains(key)) {
        m_r.right = m_runEnd.value(key);
        return;
    }
    for (const auto &[caption, minWidth] : boxes)
        AddCheckBox(painter, group, caption, minWidth);
    m_runEnd.insert(key, m_r.right);
    if (lastRun)
        CheckByCaptions(m_groups[group], (m_record.*GroupColumns()[group].get)());
}

void CFormCheck::DrawQuestion(QPainter &painter, const QString &text, int gap, bool newRow)
{
    if (newRow) {
        m_r.top = m_r.bottom;
        m_r.bottom = m_r.top + 20;
    }
    TextOut(painter, kContent, m_r.top + 3, text);
    m_r.right = kContent + TextWidth(painter, text) + gap;
}

void CFormCheck::PlaceChild(QWidget *child, const QRect &rect)
{
    if (child->geometry() != rect)
        child->setGeometry(rect);
    child->show();
}

void CFormCheck::KeepExtent(Page page)
{
    if (m_extent[page].width() >= m_maxX && m_extent[page].height() >= m_maxY)
        return;
    m_extent[page] = QSize(m_maxX + 30, m_maxY + 30);
    // Resizing the canvas inside its own painting is left to the event loop.
    QMetaObject::invokeMethod(
        this, [this, page] { if (CurrentPage() == page) ApplyExtent(page); }, Qt::QueuedConnection);
}

// ---- front page ------------------------------------------------------------

void CFormCheck::PaintFrontPage(QPainter &painter, int y0)
{
    m_r = {kLeft, y0, kContent, y0 + 20};
    Heading(painter, QStringLiteral("主诉："), kFrontHeading);
    PaintComplaintRow(painter, y0);
    PaintComplaintBoxes(painter);
    PaintPresentHistory(painter);
    PaintPastHistory(painter);
    PaintMedication(painter);
    for (int y : m_separator)
        painter.drawLine(kLeft, y, m_maxX, y);
    KeepExtent(FrontPage);
}

void CFormCheck::PaintComplaintRow(QPainter &painter, int y0)
{
    const QString place = QStringLiteral("部位：");
    TextOut(painter, kContent, y0, place);
    const int left = kContent + TextWidth(painter, place) + 2;
    const int keptWidth = m_pickerSize.width();
    if (!m_complaintPicker) {
        m_complaintPicker = new CTrevassa;
        m_complaintPicker->Create(QRect(QPoint(left, y0), m_pickerSize), m_canvas, 6042, kPickerFontHeight, true,
                                  false);
        AddControl(6042, m_complaintPicker);
        m_complaintPicker->SetPos(m_record.GetComplaintPos());
        const QSize autoSize = m_complaintPicker->GetAutoSize();
        if (autoSize != m_pickerSize) {
            m_pickerSize = autoSize;
            m_complaintPicker->resize(autoSize);
        }
    } else {
        m_complaintPicker->show();
    }
    m_r.right = left + keptWidth + 50;
    m_r.top = y0 + 5;
    m_r.bottom = y0 + 25;

    const QString symptom = QStringLiteral("症状：");
    TextOut(painter, m_r.right, m_r.top, symptom);
    const int urgentLeft = m_r.right + TextWidth(painter, symptom) + 5;
    PlaceChild(Control(kCheckPaintUrgent), QRect(urgentLeft, y0 - 3, 30, 28));
    PlaceChild(Control(kCheckPaintChronic), QRect(urgentLeft + 40, y0 - 3, 30, 28));

    m_r.top = y0 + 5;
    m_r.right = urgentLeft + 40 + 30 + 15;
    const QString duration = QStringLiteral("持续时间：");
    TextOut(painter, m_r.right, m_r.top, duration);
    m_r.right += TextWidth(painter, duration);
    m_areas[6204] = DrawValueField(painter, m_record.GetSpanYears(), QStringLiteral("年"), 30, 1);
    m_areas[6205] = DrawValueField(painter, m_record.GetSpanMonths(), QStringLiteral("月"), 30, 1);
    m_areas[6206] = DrawValueField(painter, m_record.GetSpanDays(), QStringLiteral("天"), 30, 1);
    m_areas[6207] = DrawValueField(painter, m_record.GetSpanHours(), QStringLiteral("小时"), 30, 1);
    m_maxX = std::max(m_maxX, m_r.right);
}

void CFormCheck::PaintComplaintBoxes(QPainter &painter)
{
    if (m_groups[Complaint].isEmpty()) {
        m_r.right = kContent;
        m_r.top = m_r.bottom + 20;
        m_r.bottom = m_r.top + 20;
        TERM_LIST terms;
        BusSend<PM_TERM_LIST>(PatientBus(), kComplaintTermClass, &terms);
        for (const TERM_ITEM *term : terms) {
            const int width = std::max(TextWidth(painter, term->name), 70);
            m_r.left = m_r.right;
            m_r.right = m_r.left + width + 20;
            if (m_r.right > kWrapRight) {
                m_r.left = kContent;
                m_r.right = kContent + width + 20;
                m_r.top = m_r.bottom + 3;
                m_r.bottom = m_r.top + 20;
            }
            NewBox(Complaint, term->name, m_r.ToQRect());
            m_r.right += 5;
        }
        CheckByCaptions(m_groups[Complaint], m_record.GetComplaint());
        EndSection(0);
        // Later paintings skip the boxes but still rule the lines up to them.
        m_complaintRight = m_r.right;
    }
    m_maxX = std::max(m_maxX, m_complaintRight);
}

// A section of the front page starts 10 below the line above it.
void CFormCheck::BeginSection(QPainter &painter, const QString &heading, int lineAbove)
{
    m_r = {kLeft, lineAbove + 10, kContent, lineAbove + 30};
    Heading(painter, heading, kFrontHeading);
}

void CFormCheck::EndSection(int separator)
{
    m_r.bottom += 10;
    m_separator[separator] = m_r.bottom;
}

void CFormCheck::PaintPresentHistory(QPainter &painter)
{
    BeginSection(painter, QStringLiteral("现病史："), m_separator[0]);

    DrawQuestion(painter, QStringLiteral("1、您曾经做过："), 2, false);
    AddBoxes(painter, Present1, 0,
             {{QStringLiteral("人工种植牙"), -1}, {QStringLiteral("矫正"), -1}, {QStringLiteral("美白"), -1},
              {QStringLiteral("牙周治疗"), -1}, {QStringLiteral("镶牙"), -1}});
    m_r.right += 10;
    m_r.top += 3;
    m_areas[6208] = DrawLabelField(painter, QStringLiteral("时间："), m_record.GetPresent1txt(), 100, 1);
    m_maxX = std::max(m_maxX, m_r.right);

    DrawQuestion(painter, QStringLiteral("2、曾经看牙感觉欠佳："), 2, true);
    AddBoxes(painter, Present2, 0,
             {{QStringLiteral("等太久"), -1}, {QStringLiteral("很痛"), -1}, {QStringLiteral("不卫生"), -1},
              {QStringLiteral("态度差"), -1}, {QStringLiteral("医师不专业"), -1}, {QStringLiteral("其他"), -1}});
    m_maxX = std::max(m_maxX, m_r.right);

    DrawQuestion(painter, QStringLiteral("3、是否夜间磨牙或有颞颌关节病？"), 2, true);
    const QString ifSo = QStringLiteral("若有：");
    const int ifSoLeft = m_r.right + 100;
    TextOut(painter, ifSoLeft, m_r.top + 3, ifSo);
    AddBoxes(painter, Present3, 0, {{QStringLiteral("否"), -1}, {QStringLiteral("是"), -1}}, false);
    m_r.right = ifSoLeft + TextWidth(painter, ifSo) + 2;
    AddBoxes(painter, Present3, 1, {{QStringLiteral("曾接受治疗"), -1}, {QStringLiteral("不曾接受治疗"), -1}});
    m_maxX = std::max(m_maxX, m_r.right);

    DrawQuestion(painter, QStringLiteral("4、是否有："), 2, true);
    AddBoxes(painter, Present4, 0,
             {{QStringLiteral("拔牙出血不止"), -1}, {QStringLiteral("难拔牙"), -1},
              {QStringLiteral("麻药不良反应"), -1}, {QStringLiteral("无拔牙史"), -1}});
    m_maxX = std::max(m_maxX, m_r.right);

    DrawQuestion(painter, QStringLiteral("5、有何特殊或不良饮食习惯："), 2, true);
    AddBoxes(painter, Present5, 0,
             {{QStringLiteral("喜欢吃较硬食物"), -1}, {QStringLiteral("嗑瓜子"), -1},
              {QStringLiteral("偏侧咀嚼"), -1}, {QStringLiteral("咬手指"), -1}});
    m_maxX = std::max(m_maxX, m_r.right);

    DrawQuestion(painter, QStringLiteral("6、是否希望提醒您定期复诊并提供相关医疗信息："), 2, true);
    AddBoxes(painter, Present6, 0,
             {{QStringLiteral("通过E-mail"), -1}, {QStringLiteral("通过一般信函"), -1},
              {QStringLiteral("电话提醒"), -1}, {QStringLiteral("通过亲友"), -1}, {QStringLiteral("不需要"), -1}});
    m_maxX = std::max(m_maxX, m_r.right);

    EndSection(1);
}

void CFormCheck::PaintPastHistory(QPainter &painter)
{
    struct PAST_ROW {
        Group group;
        QList<QPair<QString, int>> boxes;
        int editor;
        Getter column;
        const char *suffix;
        int minWidth;
        int format;
    };
    static const PAST_ROW rows[] = {
        {Previous1,
         {{QStringLiteral("先天性心脏病"), 100}, {QStringLiteral("气喘"), 100}, {QStringLiteral("鼻窦炎"), 100},
          {QStringLiteral("高（低）血压"), -1}},
         6209, &R::GetPrevious1txt, "mmHg", 100, 1},
        {Previous2,
         {{QStringLiteral("心绞痛"), 100}, {QStringLiteral("吸烟"), 100}, {QStringLiteral("凝血疾病"), 100},
          {QStringLiteral("糖尿病"), -1}},
         6210, &R::GetPrevious2txt, "", 120, 1},
        {Previous3,
         {{QStringLiteral("甲状腺功能异常"), 110}, {QStringLiteral("肾脏疾病"), 90}, {QStringLiteral("关节炎"), 100},
          {QStringLiteral("结核病"), -1}, {QStringLiteral("手术\\住院病史"), -1}},
         6211, &R::GetPrevious3txt, "", 200, 0},
        {Previous4,
         {{QStringLiteral("癫痫抽搐"), 100}, {QStringLiteral("贫血"), 100}, {QStringLiteral("口腔粘膜病"), 100},
          {QStringLiteral("肿瘤"), -1}},
         6212, &R::GetPrevious4txt, "", 100, 1},
    };

    BeginSection(painter, QStringLiteral("既往史："), m_separator[1]);
    bool firstRow = true;
    for (const PAST_ROW &row : rows) {
        if (!firstRow)
            m_r = {m_r.left, m_r.bottom, kContent, m_r.bottom + 20};
        firstRow = false;
        m_r.right = kContent;
        AddBoxes(painter, row.group, 0, row.boxes);
        // The value field starts 10 units into the gap after the boxes.
        m_r.top += 3;
        m_r.right -= 10;
        m_areas[row.editor] =
            DrawValueField(painter, (m_record.*row.column)(), QString::fromUtf8(row.suffix), row.minWidth, row.format);
        m_maxX = std::max(m_maxX, m_r.right);
    }

    m_r = {m_r.left, m_r.bottom, kContent, m_r.bottom + 20};
    AddBoxes(painter, Previous5, 0, {{QStringLiteral("肝炎或肝脏疾病"), 110}}, false);
    const QString healed = QStringLiteral("现在是否痊愈（或在控制下）：");
    if (m_healedTextEnd == 0) {
        m_healedTextPos = QPoint(m_r.right, m_r.top + 4);
        m_healedTextEnd = m_r.right + TextWidth(painter, healed);
    }
    TextOut(painter, m_healedTextPos.x(), m_healedTextPos.y(), healed);
    m_r.right = m_healedTextEnd;
    AddBoxes(painter, Previous5, 1, {{QStringLiteral("否"), 50}, {QStringLiteral("是"), -1}}, false);
    m_r.top += 4;
    m_r.right -= 5;
    m_areas[6213] = DrawLabelField(painter, QStringLiteral("肝病类型"), m_record.GetPrevious5txt1(), 60, 1);
    m_r.top -= 4;
    AddBoxes(painter, Previous5, 2, {{QStringLiteral("其他"), -1}});
    m_r.top += 4;
    m_r.right -= 10;
    m_areas[6214] = DrawValueField(painter, m_record.GetPrevious5txt2(), QString(), 100, 1);
    m_maxX = std::max(m_maxX, m_r.right);

    EndSection(2);
}

void CFormCheck::PaintMedication(QPainter &painter)
{
    BeginSection(painter, QStringLiteral("用药情况："), m_separator[2]);
    const QList<QPair<QString, int>> noYes = {{QStringLiteral("否"), 50}, {QStringLiteral("是"), -1}};

    DrawQuestion(painter, QStringLiteral("1、是否服用抗骨质疏松症的药品或相关保健品："), 2, false);
    AddBoxes(painter, Medicine1, 0, noYes);
    m_r.top += 4;
    m_r.right -= 10;
    m_areas[6215] = DrawValueField(painter, m_record.GetMedicine1txt(), QString(), 200, 1);
    m_maxX = std::max(m_maxX, m_r.right);

    DrawQuestion(painter, QStringLiteral("2、药物过敏史："), 2, true);
    AddBoxes(painter, Medicine2, 0,
             {{QStringLiteral("无"), -1}, {QStringLiteral("青霉素类"), -1}, {QStringLiteral("麻药"), -1},
              {QStringLiteral("磺胺类药"), -1}, {QStringLiteral("其它"), -1}});
    m_r.top += 4;
    m_r.right -= 10;
    m_areas[6216] = DrawLabelField(painter, QStringLiteral("（请写药名）"), m_record.GetMedicine2txt(), 120, 1);
    m_maxX = std::max(m_maxX, m_r.right);

    DrawQuestion(painter, QStringLiteral("3、您现在有服用药物吗："), 2, true);
    AddBoxes(painter, Medicine3, 0, noYes);
    m_r.top += 4;
    m_r.right += 30;
    m_areas[6217] = DrawLabelField(painter, QStringLiteral("药名/种类"), m_record.GetMedicine3txt(), 200, 1);
    m_maxX = std::max(m_maxX, m_r.right);

    DrawQuestion(painter, QStringLiteral("4、近期因病而正在接受其它科医师治疗："), 10, true);
    AddBoxes(painter, Medicine4, 0, noYes);
    m_maxX = std::max(m_maxX, m_r.right);

    DrawQuestion(painter, QStringLiteral("5、其它相关的告知情况："), 0, true);
    m_r.top += 4;
    m_areas[6219] = DrawValueField(painter, m_record.GetMedicine5txt(), QString(), 500, 0);
    m_maxX = std::max(m_maxX, m_r.right);

    EndSection(3);
    m_maxY = std::max(m_maxY, m_r.bottom);
}

// ---- examination page ------------------------------------------------------

QRect CFormCheck::DrawToothRow(QPainter &painter, int id, const QString &label, const QString &positions,
                               int minWidth)
{
    m_r.left = m_r.right + 10;
    int width = TextWidth(painter, label);
    if (minWidth > 0)
        width = std::max(width, minWidth);
    m_r.right = m_r.left + width;
    const QRect labelRect = m_r.ToQRect();
    painter.drawText(labelRect, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, label);
    m_r.left = m_r.right + 2;
    m_r.right = m_r.left + m_pickerSize.width();
    if (QWidget *picker = Control(id)) {
        // The picker's size is known once the front page drew its own.
        PlaceChild(picker, QRect(QPoint(m_r.left, m_r.top), m_pickerSize));
    } else {
        auto *created = new CTrevassa;
        created->Create(QRect(QPoint(m_r.left, m_r.top), m_pickerSize), m_canvas, id, kPickerFontHeight, true,
                        false);
        created->SetPos(positions);
        AddControl(id, created);
        m_examPickers.append(created);
    }
    return labelRect;
}

void CFormCheck::PaintExamPage(QPainter &painter, int y0)
{
    QList<int> separators;
    QMap<int, QRect> labels;
    // A section holds its row of pickers, and below them its legend's line.
    const int pickerRow = std::max(45, m_pickerSize.height() + 4);
    const int legendLine = std::max(18, painter.fontMetrics().height() + 2);
    m_r = {kLeft, y0, kExamHeadingRight, y0 + pickerRow + legendLine};
    bool first = true;
    for (const EXAM_SECTION &section : ExamSections()) {
        if (!first) {
            separators.append(m_r.bottom);
            m_maxX = std::max(m_maxX, m_r.right);
            const int height = section.kind == TallSection ? pickerRow + legendLine : pickerRow;
            m_r = {kLeft, m_r.bottom + 5, kExamHeadingRight, m_r.bottom + 5 + height};
        }
        first = false;
        Heading(painter, QString::fromUtf8(section.heading), section.format);
        for (const EXAM_ROW &row : section.rows) {
            const QString label = row.label ? QString::fromUtf8(row.label)
                                            : (m_record.*row.column)() + QString::fromUtf8(row.suffix);
            const Getter positions = FindColumn(PickerColumns(), row.id)->get;
            labels[row.id] = DrawToothRow(painter, row.id, label, (m_record.*positions)(), row.minWidth);
        }
        if (section.legend)
            TextOut(painter, kLeft + 50 + 10, m_r.bottom - legendLine, QString::fromUtf8(section.legend));
        if (section.textEditor) {
            const int right = std::max(m_scroll->viewport()->width() - 5, 400);
            const QRect area(QPoint(70, m_r.top), QPoint(right - 1, m_r.bottom - 1));
            painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, (m_record.*section.text)());
            m_areas[section.textEditor] = area;
        }
    }
    m_maxX = std::max(m_maxX, m_r.right);
    m_maxY = std::max(m_maxY, m_r.bottom);
    PaintExamAreas(painter, labels);

    const QPen kept = painter.pen();
    painter.setPen(QPen(kSeparatorColour, 1));
    for (int y : separators)
        painter.drawLine(kLeft, y, m_maxX, y);
    painter.setPen(QPen(kColumnLineColour, 2));
    painter.drawLine(kExamHeadingRight, y0, kExamHeadingRight, m_maxY);
    painter.setPen(kept);
    KeepExtent(ExamPage);
}

// The editors of the examination page open over the labels of their rows.
void CFormCheck::PaintExamAreas(QPainter &painter, const QMap<int, QRect> &labels)
{
    auto upper = [](QRect rect, int cut) {
        rect.setHeight(22);
        rect.setWidth(rect.width() - cut);
        return rect;
    };
    for (int n = 0; n < 3; ++n)
        m_areas[2032 + n] = labels.value(6006 + n);

    QRect other = labels.value(6017);
    other.setTop(other.top() + 22);
    m_areas[2036] = other;
    TextOut(painter, other.left(), other.top(), m_record.GetDefectTxt3());

    const QRect kind2 = labels.value(6019);
    m_areas[2037] = upper(kind2, 0);
    painter.drawText(QRect(kind2.left(), kind2.top() + 24, kind2.width(), 22),
                     Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, QStringLiteral("铸造冠"));
    m_areas[2038] = labels.value(6021);

    const int repairWidth = TextWidth(painter, QStringLiteral("修复"));
    for (int n = 0; n < 3; ++n)
        m_areas[2039 + n] = upper(labels.value(6023 + n), repairWidth);
    m_areas[2042] = upper(labels.value(6028), TextWidth(painter, QStringLiteral("向错位")));
    m_areas[2043] = labels.value(6029);
}
