/*
 * Shows one picture maximized with zoom buttons, a drawing tool bar and a strip of thumbnails, and
 * saves what the user changes. LoadKey puts a picture into the window as unmodified; leaving it
 * through the strip, accept or reject first passes SaveIfModified, which replaces the stored
 * picture or adds a new one. Drawings go separately, from the image window's notice to
 * SaveAnnotation. m_key is the key under which the strip and the caller's box know the shown
 * picture, so replacing the picture renames it in both.
 */
#include "cdlg_fullimage.h"

#include "picturearchive.h"
#include "pictureencoding.h"
#include "picturestorage.h"

#include "amountvalidator.h"
#include "graphobject.h"
#include "graphtoolbar.h"
#include "graphwnd.h"
#include "hostnow.h"
#include "messagebox.h"
#include "savewait.h"
#include "qznimagebox.h"
#include "systemtexts.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace {

constexpr int kFullStripHeight = 200;
constexpr int kFullToolBarWidth = 148;
const char kFullSaveQuestion[] = "图像已修改，您可以选择以下操作：\r\n点击“是”，保存图像并覆盖原图；\r\n"
                                 "点击“否”，图像将被另存为一张新图；\r\n点击“取消”，不保存对图像的修改。";
const char kFullNoMeasuredLine[] = "请先用“测量”工具在图像上画一条线！";
const char kFullWrongLength[] = "请输入正确的长度！";
const char kFullDrawingStoreFailed[] = "图形保存失败,请确定您正确安装了文件服务器并且已经配置正确!";

} // namespace

// callerBox may be null; the strip then gets no thumbnails from it, and the save methods skip it.
CDlg_FullImage::CDlg_FullImage(PFN_BUS_SEND busSend, const QString &key, CQZNImageBox *callerBox, QWidget *parent)
    : QDialog(parent), m_busSend(busSend), m_key(key), m_strip(new CQZNImageBox(this)), m_image(new CGraphWnd(this)),
      m_toolBar(new CGraphToolBar(this)), m_callerBox(callerBox)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Without tracking, Qt reports moves only while a button is held, and the strip would not
    // appear on a plain move to the top.
    setMouseTracking(true);
    m_strip->setObjectName(QStringLiteral("strip"));
    m_image->setObjectName(QStringLiteral("imageWindow"));
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_image->SetToolBarWnd(m_toolBar);
    m_strip->hide();
    // The order matters: the connections below go by index, and resizeEvent takes the last button
    // for the exit button.
    for (const auto &[text, name] : {std::pair{"放大", "zoomIn"}, {"缩小", "zoomOut"}, {"还原", "zoomReset"}, {"校准", "calibrate"}, {"退出", "exit"}})
        m_buttons << AddButton(QString::fromUtf8(text), name);
    connect(m_buttons[0], &QPushButton::clicked, this, [this] { m_image->SetZoomRatio(m_image->GetZoomRatio() + 0.1); });
    connect(m_buttons[1], &QPushButton::clicked, this, [this] { m_image->SetZoomRatio(m_image->GetZoomRatio() - 0.1); });
    connect(m_buttons[2], &QPushButton::clicked, this, [this] { m_image->SetZoomRatio(1.0); });
    connect(m_buttons[3], &QPushButton::clicked, this, &CDlg_FullImage::AskCalibration);
    connect(m_buttons[4], &QPushButton::clicked, this, &CDlg_FullImage::reject);
    if (m_callerBox) {
        // The caller's drawn thumbnails come along: nothing is decoded again.
        m_strip->Clone(m_callerBox);
        m_strip->SetMode(1, 1);
    }
    connect(m_strip, &CQZNImageBox::notify, this, &CDlg_FullImage::OnStripNotice);
    connect(m_image, &CGraphWnd::notify, this, [this](const QZNIMAGE_NOTIFY &nm) {
        // Only code 1 of the image window leads to a save; its other codes are ignored here.
        if (nm.code == 1)
            SaveAnnotation(nm);
    });
    // Comes after the cloning because LoadKey looks the picture up in the strip, not in the
    // caller's box.
    LoadKey(m_key);
    setWindowState(windowState() | Qt::WindowMaximized);
}

QPushButton *CDlg_FullImage::AddButton(const QString &text, const char *name)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one of them.
    button->setAutoDefault(false);
    return button;
}

// The picture decodes once per showing, which for a camera file takes a moment.
void CDlg_FullImage::LoadKey(const QString &key)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_image->LoadPicture(m_strip->GetImageInfo(key));
    QGuiApplication::restoreOverrideCursor();
    m_key = key;
    // A picture just loaded counts as unmodified, so SaveIfModified asks nothing until it is
    // changed. This also drops the mark of an edit the user chose not to save.
    m_image->SetImageDirty(false);
}

void CDlg_FullImage::StartMeasuring()
{
    m_toolBar->SetTool(CGraphToolBar::Measure);
}

bool CDlg_FullImage::CalibrateMeasure(const QString &typed)
{
    const CGraphObject *line = m_image->MeasuredLine();
    if (!line) {
        ShowMessageBox(QString::fromUtf8(kFullNoMeasuredLine), QStringLiteral("提示"));
        return false;
    }
    const std::optional<double> length = ParseAmount(typed, {2, false, true});
    // The order guards each step: the value is read only when the text parsed, and Calibrate is
    // called only with a length above zero. Empty text, 0 and a refusal by Calibrate end in the
    // same warning.
    if (!length || *length <= 0 || !m_image->Calibrate(line, *length)) {
        ShowWarning(QString::fromUtf8(kFullWrongLength), QStringLiteral("提示"));
        return false;
    }
    return true;
}

void CDlg_FullImage::AskCalibration()
{
    if (!m_image->MeasuredLine()) {
        // Called only for its message: without a line it returns before it looks at the text.
        CalibrateMeasure(QString());
        return;
    }
    QInputDialog ask(this);
    ask.setWindowTitle(QStringLiteral("校准"));
    ask.setLabelText(QStringLiteral("所画直线的实际长度(毫米):"));
    ask.setInputMode(QInputDialog::TextInput);
    // QInputDialog does not hand out its line edit, so it is searched among the children. The rule
    // must match the one in CalibrateMeasure, which checks the text again in any case.
    if (auto *edit = ask.findChild<QLineEdit *>())
        CAmountValidator::Attach(edit, {2, false, true});
    if (ask.exec() == QDialog::Accepted)
        CalibrateMeasure(ask.textValue());
}

CQZNImageBox *CDlg_FullImage::OwningBox() const
{
    // The caller's box comes first, and the strip stands in when there is none. SaveAnnotation
    // reads the row id and the present drawing from the box chosen here.
    return m_callerBox ? m_callerBox : m_strip;
}

void CDlg_FullImage::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const QSize exitSize = m_buttons.last()->sizeHint();
    const int right = width() - 10, bottom = height() - 10 - exitSize.height();
    m_buttons.last()->setGeometry(right - exitSize.width(), bottom, exitSize.width(), exitSize.height());
    // The others take the exit button's size and run leftwards from it. With a width of 1920 and
    // buttons 80 wide, exit starts at 1830, zoomIn at 1750 and calibrate, the last, at 1510.
    for (int n = 0; n + 1 < m_buttons.size(); ++n)
        m_buttons[n]->setGeometry(width() - exitSize.width() * (n + 2) - 10, bottom, exitSize.width(), exitSize.height());
    PlaceWindows(m_stripShown);
}

void CDlg_FullImage::PlaceWindows(bool stripShown)
{
    const int cx = width(), cy = height();
    const int top = stripShown ? kFullStripHeight + 1 : 5;
    m_strip->setGeometry(0, 0, cx, kFullStripHeight);
    m_strip->setVisible(stripShown);
    // Both corners belong to the QRect. In a 1920 by 1080 window without the strip the picture
    // spans x 5 to 1770 and y 5 to 1030, and the tool bar starts at x 1772; with the strip both
    // start at y 201.
    m_image->setGeometry(QRect(QPoint(5, top), QPoint(cx - 150, cy - 50)));
    m_toolBar->setGeometry(QRect(QPoint(cx - kFullToolBarWidth, top), QPoint(cx, cy - 50)));
    m_stripShown = stripShown;
}

// The strip slides in while the mouse is on the top pixel row.
void CDlg_FullImage::mouseMoveEvent(QMouseEvent *event)
{
    const bool atTop = event->position().y() < 1;
    // Laid out again only when the state changes, not on each mouse move.
    if (atTop != m_stripShown)
        PlaceWindows(atTop);
    QDialog::mouseMoveEvent(event);
}

void CDlg_FullImage::OnStripNotice(const QZNIMAGE_NOTIFY &nm)
{
    // Saving comes first because LoadKey replaces both the image and m_key. When the save fails,
    // the present picture stays with its edit.
    if (nm.code == 1 && SaveIfModified())
        LoadKey(nm.key);
    else if (nm.code == 4)
        emit noteEdited(nm);
}

void CDlg_FullImage::accept()
{
    if (SaveIfModified())
        QDialog::accept();
}

// The exit button and Escape both end here, so an edit is not dropped without the question.
void CDlg_FullImage::reject()
{
    if (SaveIfModified())
        QDialog::reject();
}

// True means the picture may be left: nothing was changed, the save worked, or the user gave the
// edit up. False keeps the window on the present picture.
bool CDlg_FullImage::SaveIfModified()
{
    QImage *shown = m_image->GetImagePtr();
    if (!shown || !m_image->IsImageDirty())
        return true;
    const auto answer = ShowMessageBox(QString::fromUtf8(kFullSaveQuestion), QStringLiteral("提示"),
                                       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question);
    // Cancel, or closing the box, gives up the edit but not the leaving, so the caller goes on.
    if (answer != QMessageBox::Yes && answer != QMessageBox::No)
        return true;
    const QString ext = PictureEncoding::ExtensionOf(m_key);
    // Without an extension there is no format to encode in, so nothing is saved and the window
    // stays.
    if (ext.isEmpty())
        return false;
    const bool saved = answer == QMessageBox::Yes ? SaveOverStored(*shown, ext) : SaveAsNew(*shown, ext);
    if (saved)
        m_image->SetImageDirty(false);
    return saved;
}

// The picture another desk replaced or deleted meanwhile is left to it; the
// edit is kept as a new picture when the user wants, else the window stays.
bool CDlg_FullImage::SaveOverStored(const QImage &image, const QString &ext)
{
    QString newLocal;
    const QString id = m_strip->GetID(m_key), shownKey = m_key;
    // The window stays painted while the copy and the row wait for the server.
    CSaveWait wait(this, m_busSend);
    switch (wait.RunFor<PictureArchive::PictureWrite>(
        [&] { return PictureArchive::ReplacePicture(m_busSend, id, shownKey, image, ext, newLocal); },
        {PictureArchive::PictureWrite::Failed})) {
    case PictureArchive::PictureWrite::Saved:
        break;
    case PictureArchive::PictureWrite::ChangedElsewhere:
        // SaveAsNew runs only after a Yes. A No answers false, so the edit stays in the window.
        return ShowMessageBox(QString::fromUtf8(PictureArchive::kKeepEditQuestion), QStringLiteral("提示"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
                   == QMessageBox::Yes
               && SaveAsNew(image, ext);
    case PictureArchive::PictureWrite::StoreFailed:
        return false;
    case PictureArchive::PictureWrite::Failed:
        ShowMessageBox(wait.FailureText(), QStringLiteral("提示"));
        return false;
    }
    // From here on the picture goes by its new local path. Both boxes are told under the old key,
    // so m_key may change only after them.
    m_image->SetPath(newLocal);
    if (m_callerBox)
        m_callerBox->ReplaceImage(m_key, newLocal);
    m_strip->ReplaceImage(m_key, newLocal);
    m_key = newLocal;
    return true;
}

// Filed under the shown picture's owner, whoever is current meanwhile.
bool CDlg_FullImage::SaveAsNew(const QImage &image, const QString &ext)
{
    QString newLocal;
    // The row id of the shown picture goes along as the source from which the copy gets its owner.
    const QString sourceId = m_strip->GetID(m_key);
    QString id;
    CSaveWait wait(this, m_busSend);
    if (!wait.Run([&] {
            id = PictureArchive::AddEditedCopy(m_busSend, sourceId, image, ext, newLocal);
            // Both are needed: the id names the new row and newLocal the file that the caller's
            // box is to show.
            return !id.isEmpty() && !newLocal.isEmpty();
        })) {
        ShowMessageBox(wait.FailureText(), QStringLiteral("提示"));
        return false;
    }
    const QString today = HostNow(m_busSend).toString(QStringLiteral("yyyyMMdd"));
    // The copy is added to the caller's box only; the window stays on the picture it showed, under
    // the same m_key.
    if (m_callerBox)
        m_callerBox->AddImage(newLocal, today, id);
    return true;
}

void CDlg_FullImage::SaveAnnotation(const QZNIMAGE_NOTIFY &nm)
{
    if (!nm.objects)
        return;
    const QString id = OwningBox()->GetID(m_key);
    const QZNIMAGE *shown = OwningBox()->GetImageInfo(m_key);
    // The drawing shown until now goes along with the new one, and is empty when the box has no
    // entry for the picture. SaveDrawing can answer ChangedElsewhere, and then nothing in the
    // boxes is touched.
    const QString shownDrawing = shown ? shown->graphPath : QString();
    QString key;
    // Serialized before the wait starts, so the save works on finished bytes and not on the live
    // objects.
    const QByteArray drawing = nm.objects->Serialize();
    CSaveWait wait(this, m_busSend);
    const PictureArchive::DrawingSave saved = wait.RunFor<PictureArchive::DrawingSave>(
        [&] { return PictureArchive::SaveDrawing(m_busSend, id, shownDrawing, drawing, key); },
        {PictureArchive::DrawingSave::RowFailed});
    switch (saved) {
    case PictureArchive::DrawingSave::ChangedElsewhere:
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), QStringLiteral("提示"));
        return;
    case PictureArchive::DrawingSave::StoreFailed:
        ShowMessageBox(QString::fromUtf8(kFullDrawingStoreFailed), QStringLiteral("提示"));
        return;
    case PictureArchive::DrawingSave::RowFailed:
        ShowMessageBox(wait.FailureText(), QStringLiteral("提示"));
        return;
    case PictureArchive::DrawingSave::Saved:
        break;
    }
    // Both boxes take the saved drawing from its stored file, drawn anew.
    const QString graphPath = PictureStorage::FetchLocal(m_busSend, key);
    // m_callerBox may be null here, and a box that does not hold the picture is passed over.
    for (CQZNImageBox *box : {m_callerBox, m_strip}) {
        // The note and id are handed back as the box had them, so only the drawing's path is new.
        if (const QZNIMAGE *item = box ? box->GetImageInfo(m_key) : nullptr)
            box->AddImage(m_key, item->note, item->id, graphPath);
    }
}
