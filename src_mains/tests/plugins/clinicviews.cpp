/*
 * Builds the screens of the clinic test module from fixed sample data and draws its button
 * pictures. Each view puts itself together in its constructor, mostly from a shared table helper,
 * and the patient file adds a tooth chart that paints itself. Nothing is read, saved or kept in
 * step between the views, so a change to one sample has to be repeated by hand in the others.
 * Widgets inside a view are owned by it through their Qt parents, while the work list page and the
 * tiles are handed over without an owner.
 */
#include "clinicviews.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The headers set the number of columns. A row may be shorter, which leaves its last cells without
// an item. The table owns the items put into it.
QTableWidget *Table(const QStringList &headers, const QList<QStringList> &rows, QWidget *parent)
{
    auto *table = new QTableWidget(static_cast<int>(rows.size()), static_cast<int>(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            table->setItem(r, c, new QTableWidgetItem(rows[r][c]));
    // This must follow the filling, because the widths are measured from the cells present at that
    // moment.
    table->resizeColumnsToContents();
    return table;
}

// Upper and lower jaw by FDI number; treated teeth drawn in colour.
class ToothChart : public QWidget {
public:
    explicit ToothChart(QWidget *parent) : QWidget(parent) { setMinimumSize(420, 110); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The teeth are listed as seen from the front, so the patient's right side is on the left.
        // Numbers fall towards the middle and rise again after it: 18 to 11, then 21 to 28.
        const int rowsFdi[2][16] = {{18, 17, 16, 15, 14, 13, 12, 11, 21, 22, 23, 24, 25, 26, 27, 28},
                                    {48, 47, 46, 45, 44, 43, 42, 41, 31, 32, 33, 34, 35, 36, 37, 38}};
        const QList<int> treated = {16, 26, 36, 46, 11};
        const QList<int> planned = {37, 24};
        const int w = 24;
        for (int row = 0; row < 2; ++row) {
            for (int i = 0; i < 16; ++i) {
                const int tooth = rowsFdi[row][i];
                // Teeth are 26 pixels apart, with 8 more after the eighth. The eighth covers x 192
                // to 216 and the ninth starts at 226; the lower row starts at y 58.
                const QRectF r(10 + i * (w + 2) + (i >= 8 ? 8 : 0), 10 + row * 48, w, 40);
                QColor fill = Qt::white;
                // Treated is tested first, so a tooth in both lists would get the treated colour.
                if (treated.contains(tooth))
                    fill = QColor(120, 190, 255);
                else if (planned.contains(tooth))
                    fill = QColor(255, 200, 120);
                p.setPen(QColor(90, 120, 160));
                p.setBrush(fill);
                p.drawRoundedRect(r, 6, 6);
                p.setPen(Qt::black);
                p.drawText(r, Qt::AlignCenter, QString::number(tooth));
            }
        }
        p.setPen(QPen(QColor(200, 60, 60), 1.5));
        // The line is at x = 10 + 208 + 2 = 220, in the gap between 216 and 226, and runs a little
        // beyond both rows.
        p.drawLine(QPointF(10 + 8 * (w + 2) + 2, 6), QPointF(10 + 8 * (w + 2) + 2, 104));
    }
};

} // namespace

CPatientFileView::CPatientFileView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *basics = new QGroupBox(QStringLiteral("基本信息"), this);
    auto *form = new QFormLayout(basics);
    const QList<QPair<QString, QString>> fields = {
        {"病历号", "20240315-018"}, {"姓名", "张伟"}, {"性别", "男"}, {"出生日期", "1985-04-12"},
        {"手机", "138 1234 5678"}, {"地址", "杭州市西湖区文三路 88 号"}, {"过敏史", "青霉素"}};
    for (const auto &[label, value] : fields)
        form->addRow(label + QStringLiteral("："), new QLineEdit(value, basics));
    // Both boxes in the top row have a stretch of 1, so they share spare width equally.
    top->addWidget(basics, 1);
    auto *visits = new QGroupBox(QStringLiteral("就诊记录"), this);
    auto *visitLayout = new QVBoxLayout(visits);
    visitLayout->addWidget(Table({"日期", "医生", "处置"},
                                 {{"2024-03-15", "王医生", "16 根管治疗（二次）"},
                                  {"2024-03-01", "王医生", "16 根管治疗（一次）"},
                                  {"2023-11-20", "李医生", "全口洁治"}},
                                 visits));
    top->addWidget(visits, 1);
    layout->addLayout(top);
    auto *chart = new QGroupBox(QStringLiteral("牙位图"), this);
    auto *chartLayout = new QVBoxLayout(chart);
    chartLayout->addWidget(new ToothChart(chart));
    chartLayout->addWidget(new QLabel(QStringLiteral("蓝色：已治疗　橙色：治疗计划"), chart));
    layout->addWidget(chart);
}

CAppointmentView::CAppointmentView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("2024年3月15日 星期五 预约"), this));
    // The first column is the time and each other column is one doctor, so a row needs an empty
    // string wherever that doctor is free, or later entries would slide under the wrong name.
    layout->addWidget(Table({"时间", "王医生", "李医生", "陈医生"},
                            {{"08:30", "张伟 根管治疗", "", "刘洋 正畸复诊"},
                             {"09:00", "", "赵敏 拔牙", ""},
                             {"09:30", "孙丽 补牙", "", "周杰 初诊"},
                             {"10:00", "", "吴芳 洁牙", ""},
                             {"10:30", "郑强 种植复查", "", ""}},
                            this));
}

CChargeView::CChargeView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("患者：张伟　病历号：20240315-018"), this));
    layout->addWidget(Table({"项目", "牙位", "数量", "单价", "金额"},
                            {{"根管治疗", "16", "1", "800.00", "800.00"},
                             {"X光片", "16", "2", "30.00", "60.00"},
                             {"挂号费", "", "1", "10.00", "10.00"}},
                            this));
    // The total is plain text and is not added up from the table: 800 + 60 + 10 = 870. Change it
    // together with the rows.
    layout->addWidget(new QLabel(QStringLiteral("合计：870.00 元"), this));
}

// With no parent the table belongs to the caller; the clinic module deletes it on exit.
QWidget *NewWorkListPage()
{
    return Table({"时间", "姓名", "医生", "状态"},
                 {{"08:30", "张伟", "王医生", "治疗中"},
                  {"08:45", "刘洋", "陈医生", "已到"},
                  {"09:00", "赵敏", "李医生", "候诊"},
                  {"09:30", "孙丽", "王医生", "预约"},
                  {"09:30", "周杰", "陈医生", "预约"},
                  {"10:00", "吴芳", "李医生", "预约"}},
                 nullptr);
}

// Returns a pixmap on the heap that the caller receives as a bare pointer. The painter is
// destroyed on return, so drawing has ended before the caller can use the picture.
QPixmap *NewTile(const QString &glyph, const QColor &colour, int size)
{
    auto *tile = new QPixmap(size, size);
    // Needed before drawing, as a new pixmap has undefined content and the corners outside the
    // rounded shape must stay clear.
    tile->fill(Qt::transparent);
    QPainter p(tile);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, 0, size);
    shade.setColorAt(0, colour.lighter(130));
    shade.setColorAt(1, colour);
    p.setBrush(shade);
    p.setPen(colour.darker(130));
    // One pixel is left free all round so that the outline is not cut off. At size 32 the tile is
    // 30 by 30 with a corner radius of 6.4.
    p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 5.0, size / 5.0);
    QFont f = p.font();
    // Multiplying first keeps the integer division useful: 32 gives 18 and 16 gives 9, while 9 /
    // 16 alone would be 0.
    f.setPixelSize(size * 9 / 16);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
    return tile;
}
