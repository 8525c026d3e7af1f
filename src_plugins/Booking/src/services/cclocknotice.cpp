// See cclocknotice.h.
#include "cclocknotice.h"

#include "bookingclock.h"
#include "bookingtimes.h"

#include "configxml.h"
#include "messagebox.h"
#include "xmldomopt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include <cstdlib>

namespace {

// Runs the quick-reminder pane: a typed delay becomes a list entry that counts down in minutes and
// is announced over the bus when it runs out. OnAdd and OnTimer change m_items and, through
// KeepInConfig, the stored copy, then resize and repaint the pane, whose paintEvent draws the
// list. ReadPending rebuilds the list from the stored texts; its result is what the constructor
// takes as pending. The text of an entry is also its key in the configuration, so it must not
// change between adding and removing.
const char kList[] = "Booking/NotiferList";
const char kSound[] = "LoopyMusic.wav";
constexpr int kLineHeight = 12;
constexpr int kFirstLine = 33;

// The sound plays through aplay when both are there; otherwise silence.
void PlaySoundFile(const QString &path)
{
    const QString player = QStandardPaths::findExecutable(QStringLiteral("aplay"));
    if (player.isEmpty() || !QFileInfo::exists(path))
        return;
    // Started detached, so the timer slot returns without waiting for the sound to end.
    QProcess::startDetached(player, {QStringLiteral("-q"), path});
}

// A time the reminder list wrote itself ("09:20提醒:…").
int Number(const QString &text)
{
    return std::atoi(text.toLatin1().constData());
}

// A typed count of hours or minutes: empty is 0, anything but a whole number -1.
int TypedCount(const QString &text)
{
    // The -1 lets OnAdd tell a typing mistake from a field left blank, which counts as 0.
    return text.trimmed().isEmpty() ? 0 : BookingTimes::Minutes(text).value_or(-1);
}

} // namespace

CClockNotice::CClockNotice(PFN_BUS_SEND busSend, QList<NOTICE_ITEM> pending, QWidget *parent)
    : QWidget(parent)
    , m_busSend(busSend)
    , m_items(std::move(pending))
{
    setObjectName(QStringLiteral("clockNotice"));
    setFont(QFont(QStringLiteral("宋体"), 9));
    m_hour = new QLineEdit(QStringLiteral("0"), this);
    m_hour->setObjectName(QStringLiteral("hour"));
    m_hour->setGeometry(3, 16, 17, 16);
    m_minute = new QLineEdit(QStringLiteral("20"), this);
    m_minute->setObjectName(QStringLiteral("minute"));
    m_minute->setGeometry(27, 16, 17, 16);
    BookingTimes::AcceptMinutes(m_hour);
    BookingTimes::AcceptMinutes(m_minute);
    m_note = new QLineEdit(this);
    m_note->setObjectName(QStringLiteral("note"));
    m_note->setGeometry(81, 16, 59, 16);
    auto *add = new QPushButton(QStringLiteral("添加"), this);
    add->setObjectName(QStringLiteral("add"));
    add->setGeometry(141, 15, 32, 18);
    connect(add, &QPushButton::clicked, this, &CClockNotice::OnAdd);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CClockNotice::OnTimer);
    // One tick is one minute, the unit of NOTICE_ITEM::minutes; changing the interval would change
    // the length of each delay.
    m_timer->start(60000);
    UpdateHeight();
}

void CClockNotice::UpdateHeight()
{
    // Must run after each change of m_items, as the height follows the number of entries: two
    // reminders give 33 + 2 * 12 + 2 = 59 pixels.
    setFixedSize(175, kFirstLine + kLineHeight * int(m_items.size()) + 2);
}

void CClockNotice::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    const int ascent = painter.fontMetrics().ascent();
    painter.drawText(2, 3 + ascent, QStringLiteral("【快捷提醒】"));
    painter.drawText(19, 20 + ascent - 4, QStringLiteral("："));
    painter.drawText(44, 20 + ascent - 4, QStringLiteral("后提醒"));
    int y = kFirstLine;
    for (const NOTICE_ITEM &item : std::as_const(m_items)) {
        // drawText expects the baseline, while y is the top of the line, hence the added ascent.
        painter.drawText(3, y + ascent, item.text);
        y += kLineHeight;
    }
}

void CClockNotice::OnAdd()
{
    const int hours = TypedCount(m_hour->text());
    const int minutes = TypedCount(m_minute->text());
    const int total = hours * 60 + minutes;
    // Each field is checked on its own, because a bad hour could hide in the sum: -1 hours and 90
    // minutes would still total 30. Two blank fields total 0 and are refused as well.
    if (hours < 0 || minutes < 0 || total <= 0) {
        ShowMessageBox(QStringLiteral("请输入一个有效的时间间隔！"), QStringLiteral("快捷提醒"));
        return;
    }
    // Widened before the multiplication, so the seconds are computed in 64 bits.
    const QDateTime due = BookingClock::Now().addSecs(qint64(total) * 60);
    // The zero padding matters, since ReadPending cuts the hour and minute out by position. With
    // the default 20 minutes at 08:50 the text starts with "09:10". The note goes in last, so a
    // "%1" typed in it is not taken for a placeholder.
    const QString text = QStringLiteral("%1:%2提醒:%3")
                             .arg(due.time().hour(), 2, 10, QLatin1Char('0'))
                             .arg(due.time().minute(), 2, 10, QLatin1Char('0'))
                             .arg(m_note->text());
    m_hour->setText(QStringLiteral("0"));
    m_minute->setText(QStringLiteral("20"));
    m_note->clear();
    m_items.append({total, text});
    KeepInConfig(text, true);
    UpdateHeight();
    update();
}

// At most one reminder fires a minute; those after it wait that minute.
void CClockNotice::OnTimer()
{
    for (int i = 0; i < m_items.size(); ++i) {
        NOTICE_ITEM &item = m_items[i];
        --item.minutes;
        // An entry read back with 0 or fewer minutes left also passes this test and is due at
        // once.
        if (item.minutes >= 1)
            continue;
        const QString text = item.text;
        const QByteArray bytes = text.toUtf8();
        BusSend<PM_UI_NOTIFY_STICKY>(m_busSend, "工作提醒", bytes.constData());
        KeepInConfig(text, false);
        m_items.removeAt(i);
        UpdateHeight();
        update();
        PlaySoundFile(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(kSound)));
        // Leaving here keeps the loop from going on with indexes that removeAt has shifted. Of two
        // entries with 1 minute left, the first fires now; the second is not counted down and
        // fires on the next tick.
        return;
    }
}

QList<NOTICE_ITEM> CClockNotice::ReadPending()
{
    QList<NOTICE_ITEM> items;
    CXmlDomOpt xml;
    // Without a readable configuration the pane simply starts with no reminders.
    if (!CXmlDomOpt::IsInitialComSuccess() || !xml.LoadFile(ConfigXmlPath()))
        return items;
    const XmlNode list = xml.SelectNode(QString::fromLatin1(kList));
    const QTime now = BookingClock::Now().time();
    // Children are numbered from 1 here, as in KeepInConfig.
    for (int i = 1; i <= xml.CountChildren(list, QStringLiteral("Notifer")); ++i) {
        QString text;
        xml.GetText(xml.FindChild(list, QStringLiteral("Notifer"), i), text);
        const int hour = Number(text.left(2));
        const int minute = Number(text.mid(3, 2));
        // Read at 08:50, "09:10" gives (9 - 8) * 60 + 10 - 50 = 20 minutes. A time of day behind
        // the clock gives a negative count: at 10:00 the same text gives -50.
        items.append({(hour - now.hour()) * 60 + minute - now.minute(), text});
    }
    xml.Close();
    return items;
}

// Texts are kept exactly, blanks too, so a fired reminder is found again.
void CClockNotice::KeepInConfig(const QString &text, bool add)
{
    CXmlDomOpt xml;
    if (!OpenConfigForWrite(xml))
        return;
    // The parents are created from the outside in, so that the list node exists before it is
    // selected below.
    if (!xml.NodeExists(QStringLiteral("Booking")))
        xml.AddRootChild(QStringLiteral("Booking"));
    if (!xml.NodeExists(QString::fromLatin1(kList)))
        xml.AddElement(QStringLiteral("Booking"), QStringLiteral("NotiferList"));
    const XmlNode list = xml.SelectNode(QString::fromLatin1(kList));
    if (add) {
        xml.SetTextKeepBlanks(xml.AddChild(list, QStringLiteral("Notifer")), text);
    } else {
        for (int i = 1; i <= xml.CountChildren(list, QStringLiteral("Notifer")); ++i) {
            const XmlNode node = xml.FindChild(list, QStringLiteral("Notifer"), i);
            QString stored;
            xml.GetText(node, stored);
            if (stored == text) {
                xml.RemoveNode(node);
                // Only one copy goes: two reminders with the same text have two entries, and each
                // takes away one when it fires.
                break;
            }
        }
    }
    SaveConfig(xml);
    xml.Close();
}
