// See cdlgslida.h.
#include "cdlgslida.h"

#include "messagebox.h"
#include "trevassa.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSysInfo>
#include <QVBoxLayout>

namespace {

// Shows the patient and the image type for confirmation, then fills the caller's SLIDA_RECORD for
// a SIDEXIS request. The radio buttons and the two tooth pickers only write a code into an
// editable field; OnOK reads that field, so a code typed by hand counts just as much. Nothing
// reaches the record or the counter until the code has passed OnOK's check, so a cancelled dialog
// leaves both untouched.
struct SlidaKind {
    const char *caption;
    const char *code;
};
// The position here is also the radio button's index and the argument of ChooseKind. The last
// code, XI, is only an ending: OnToothPicked puts the tooth number before it.
const SlidaKind kSlidaKinds[] = {
    {"后方拍摄正位片(PA)", "01XP"}, {"前方拍摄正位片(AP)", "02XP"}, {"侧位片（头影测量片）", "03XC"},
    {"手腕骨片", "04XC"}, {"牙片", "XI"},
};
// Index of the XI entry above; it has to move along when kinds are inserted or reordered, or the
// tooth pickers appear for the wrong kind.
constexpr int kDentalFilm = 4;
constexpr int kPickerFontSize = 140;

// For display only: OnOK takes the name, record number and sex from m_row, not from these fields.
QLineEdit *ShownValue(const QString &text, const char *objectName, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setReadOnly(true);
    return edit;
}

// DD.MM.YYYY of YYYYMMDD; the fixed date SIDEXIS accepts when it is not that.
QString SlidaBirthDate(const QString &birth)
{
    if (birth.size() != 8)
        return QStringLiteral("01.01.2000");
    // 19991231 gives 31.12.1999, while 1999-12-31 has ten characters and got the fixed date above.
    return birth.mid(6, 2) + u'.' + birth.mid(4, 2) + u'.' + birth.left(4);
}

} // namespace

CDlgSLIDA::CDlgSLIDA(SLIDA_RECORD &record, const QHash<QString, QString> &row, PFN_BUS_SEND busSend, int &counter,
                     QWidget *parent)
    : QDialog(parent)
    , m_record(record)
    , m_row(row)
    , m_busSend(busSend)
    , m_counter(counter)
{
    setWindowTitle(QStringLiteral("SIDEXIS拍照请求信息确认"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(BuildPatientRow());
    layout->addWidget(BuildKinds());
    auto *fields = new QGridLayout;
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("imageType"));
    // The note starts as the patient's name but is free text; changing it does not alter the name
    // sent in the record.
    m_note = new QLineEdit(m_row.value(QStringLiteral("name")), this);
    m_note->setObjectName(QStringLiteral("note"));
    fields->addWidget(new QLabel(QStringLiteral("图像类型代码"), this), 0, 0);
    fields->addWidget(m_code, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("如有特殊必要，请根据设备使用手册，输入或修改图像类型。"), this), 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("拍照说明"), this), 2, 0);
    fields->addWidget(m_note, 2, 1);
    layout->addLayout(fields);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *send = buttons->addButton(QStringLiteral("发送拍照请求"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    send->setDefault(true);
    // Wired to OnOK and not straight to accept, so a refused code can keep the dialog open.
    connect(send, &QPushButton::clicked, this, &CDlgSLIDA::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_kinds.first()->setChecked(true);
    // setChecked emits no clicked signal, so the first kind's code is set by hand here. It must
    // follow the creation of m_code and the filling of m_toothParts, both of which ChooseKind
    // uses.
    ChooseKind(0);
}

QWidget *CDlgSLIDA::BuildPatientRow()
{
    auto *row = new QWidget(this);
    auto *grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("姓  名"), row), 0, 0);
    grid->addWidget(ShownValue(m_row.value(QStringLiteral("name")), "name", row), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("病历号"), row), 0, 2);
    grid->addWidget(ShownValue(m_row.value(QStringLiteral("str1")), "recordNo", row), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("性  别"), row), 0, 4);
    grid->addWidget(ShownValue(m_row.value(QStringLiteral("sex")), "sex", row), 0, 5);
    auto *question = new QLabel(QStringLiteral("是否怀孕"), row);
    m_pregnant = new QRadioButton(QStringLiteral("是"), row);
    // These two share the parent row, while the image kinds belong to a group box, so choosing in
    // one set does not uncheck the other.
    m_notPregnant = new QRadioButton(QStringLiteral("否"), row);
    m_pregnant->setObjectName(QStringLiteral("pregnant"));
    grid->addWidget(question, 1, 0);
    grid->addWidget(m_pregnant, 1, 1);
    grid->addWidget(m_notPregnant, 1, 2);
    const bool female = m_row.value(QStringLiteral("sex")) == QStringLiteral("女");
    // Hidden as a whole unless the row's sex is 女. The casts give the initializer list one common
    // element type.
    for (QWidget *part : {static_cast<QWidget *>(question), static_cast<QWidget *>(m_pregnant), static_cast<QWidget *>(m_notPregnant)})
        part->setVisible(female);
    m_notPregnant->setChecked(true);
    return row;
}

QWidget *CDlgSLIDA::BuildKinds()
{
    auto *group = new QGroupBox(QStringLiteral("请选择本次拍照的图像类型"), this);
    auto *layout = new QHBoxLayout(group);
    auto *radios = new QVBoxLayout;
    for (int i = 0; i < int(std::size(kSlidaKinds)); ++i) {
        auto *radio = new QRadioButton(QString::fromUtf8(kSlidaKinds[i].caption), group);
        radios->addWidget(radio);
        m_kinds << radio;
        // The index is captured by value; a reference to i would be dead by the time of a click.
        connect(radio, &QRadioButton::clicked, this, [this, i] { ChooseKind(i); });
    }
    layout->addLayout(radios);
    auto *teeth = new QGridLayout;
    m_permanent = new CTrevassa(group);
    m_permanent->Create(QRect(), group, 2000, kPickerFontSize, true, true);
    m_permanent->setFixedSize(m_permanent->GetAutoSize());
    m_primary = new CTrevassa(group);
    m_primary->Create(QRect(), group, 2001, kPickerFontSize, false, true);
    // Keeps its own width but takes the permanent picker's height, so the two stand level side by
    // side. The permanent one therefore has to be created first.
    m_primary->setFixedSize(m_primary->GetAutoSize().width(), m_permanent->GetAutoSize().height());
    auto *permanentCaption = new QLabel(QStringLiteral("恒牙"), group);
    auto *primaryCaption = new QLabel(QStringLiteral("乳牙"), group);
    auto *hint = new QLabel(QStringLiteral("多生牙应以临近的正常牙作为参考，例如：29牙参照\"28XI\"记录。"), group);
    teeth->addWidget(permanentCaption, 0, 0);
    teeth->addWidget(primaryCaption, 0, 1);
    teeth->addWidget(m_permanent, 1, 0);
    teeth->addWidget(m_primary, 1, 1);
    teeth->addWidget(hint, 2, 0, 1, 2);
    layout->addLayout(teeth);
    // Whatever belongs to tooth choice must be listed here, since ChooseKind shows and hides
    // exactly these widgets.
    m_toothParts = {m_permanent, m_primary, permanentCaption, primaryCaption, hint};
    // Each picker passes itself first and its counterpart second, which lets one handler serve
    // both.
    connect(m_permanent, &CTrevassa::trevassaNotify, this, [this](const TREVASSA_NOTIFY &notify) {
        if (notify.code == CTrevassa::SelectionChanged)
            OnToothPicked(m_permanent, m_primary);
    });
    connect(m_primary, &CTrevassa::trevassaNotify, this, [this](const TREVASSA_NOTIFY &notify) {
        if (notify.code == CTrevassa::SelectionChanged)
            OnToothPicked(m_primary, m_permanent);
    });
    return group;
}

// Replaces the code field, including anything typed there, with the code of the chosen kind.
void CDlgSLIDA::ChooseKind(int index)
{
    m_code->setText(QString::fromLatin1(kSlidaKinds[index].code));
    const bool film = index == kDentalFilm;
    for (QWidget *part : m_toothParts)
        part->setVisible(film);
    // Empties both pickers so that no tooth looks chosen while the field holds XI alone. Clicking
    // the film kind again thus starts the choice over.
    if (film) {
        m_permanent->SetPos(QString());
        m_primary->SetPos(QString());
    }
}

void CDlgSLIDA::OnToothPicked(CTrevassa *picker, CTrevassa *other)
{
    QString tooth = picker->GetPos();
    tooth.remove(u'*');
    // Tooth 28 gives 28XI, the four characters OnOK asks for. With no tooth left in the picker
    // only XI remains, and OnOK turns that down.
    m_code->setText(tooth + QStringLiteral("XI"));
    // A request names one tooth, so a choice among the permanent teeth clears the primary ones and
    // the reverse.
    other->SetPos(QString());
}

void CDlgSLIDA::OnOK()
{
    const QString code = m_code->text();
    // Stops a dental film without a tooth, whose code XI has two characters. The return comes
    // before the first write to the record, and the dialog stays open for a correction.
    if (code.size() != 4) {
        ShowMessageBox(QStringLiteral("图像类型输入不正确！应该是2位数字加两位字母！"), windowTitle());
        return;
    }
    m_record.imageType = code;
    m_record.note = m_note->text();
    const bool female = m_row.value(QStringLiteral("sex")) == QStringLiteral("女");
    m_record.sex = female ? QStringLiteral("F") : QStringLiteral("M");
    // The condition covers the whole && expression: P needs both the sex 女 and the checked button,
    // and everything else gives N.
    m_record.pregnancy = female && m_pregnant->isChecked() ? QStringLiteral("P") : QStringLiteral("N");
    m_record.name = m_row.value(QStringLiteral("name"));
    m_record.recordNo = m_row.value(QStringLiteral("str1"));
    m_record.birthDate = SlidaBirthDate(m_row.value(QStringLiteral("birthdaydate")));
    // Filled by the bus call below. When the name comes back empty, the record says 未分配 instead of
    // leaving the doctor blank.
    QString lastDoctor[2];   // id and name
    BusSend<PM_PATIENT_GET_LAST_DOCTOR>(m_busSend, 0, lastDoctor);
    m_record.doctor = lastDoctor[1].isEmpty() ? QStringLiteral("未分配") : lastDoctor[1];
    // Shortened once, before both uses, so the workstation and the sender's address carry the same
    // name. RECEPTION-DESK-02 becomes RECEPTION-DESK- in each.
    const QString host = QSysInfo::machineHostName().left(15);
    m_record.workstation = host;
    // With the escapes resolved this reads \\host\PM, and the receiver below \\*\SIDEXIS.
    m_record.fromStation = QStringLiteral("\\\\") + host + QStringLiteral("\\PM");
    m_record.toStation = QStringLiteral("\\\\*\\SIDEXIS");
    // The clock is read once, so the request id, date and time cannot fall on different sides of
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    // Eight date digits, then the counter padded to two: 7 adds 07, and 100 adds all three digits,
    // since rightJustified does not cut. The counter goes up only here, so a refused or cancelled
    // request uses no number.
    m_record.requestId = now.toString(QStringLiteral("yyyyMMdd")) + QString::number(m_counter++).rightJustified(2, u'0');
    m_record.date = now.toString(QStringLiteral("dd.MM.yyyy"));
    m_record.time = now.toString(QStringLiteral("HH:mm:ss"));
    accept();
}
