/*
 * Shows pictures as thumbnails and hands the picked one back through the caller's pointers. The
 * constructor fills the box once, either by cloning the box it is given or by listing the current
 * patient's rows and fetching each file to a local path. After that the dialog acts only on the
 * box's notices: a pick copies the item to the caller and accepts. The caller's two objects are
 * written nowhere else, so they must outlive the dialog.
 */
#include "cselectimagedlg.h"

#include "picturestorage.h"
#include "pictureviewdata.h"

#include "listdate.h"
#include "messagebox.h"
#include "qznimagebox.h"
#include "selectedpatient.h"

#include <QGuiApplication>
#include <QVBoxLayout>

namespace {

const char kSelectStoreFailed[] = "图像没有操作成功,请确定您正确安装了文件服务器并且已经配置正确!";

} // namespace

CSelectImageDlg::CSelectImageDlg(PFN_BUS_SEND busSend, QString *id, PICTURE_FILES *files, const CQZNImageBox *viewBox, QWidget *parent)
    : QDialog(parent), m_busSend(busSend), m_id(id), m_files(files), m_box(new CQZNImageBox(this))
{
    setWindowTitle(QStringLiteral("请选择图片"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    resize(900, 600);
    const QSize thumbnail(200, 200), gap(10, 30);
    m_box->SetImage(&thumbnail, nullptr, &gap);
    m_box->SetMode(2, 0);
    m_box->SetNoteShown(&ListDate);   // a picture's note starts as its day
    m_box->setObjectName(QStringLiteral("imageBox"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(m_box);
    connect(m_box, &CQZNImageBox::notify, this, &CSelectImageDlg::OnBoxNotice);
    if (viewBox) {
        m_box->Clone(viewBox);
        m_box->SetMode(1, 1);
    } else {
        LoadPatientPictures();
    }
}

void CSelectImageDlg::LoadPatientPictures()
{
    PATIENT_ID_NAME patient;
    std::vector<PictureViewData::ListedPicture> rows;
    // Without a patient the box stays empty; this return comes before the wait cursor is set, so
    // nothing has to be restored.
    if (!GetSelectedPatient(m_busSend, &patient, true))
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    PictureViewData::ListForOwner(m_busSend, patient.id, true, rows);
    bool told = false;
    for (const PictureViewData::ListedPicture &row : rows) {
        const QString path = PictureStorage::FetchLocal(m_busSend, row.path);
        if (path.isEmpty()) {
            // One message covers the whole load: if three of ten files fail, the user sees one box
            // and seven thumbnails.
            if (!told)
                ShowMessageBox(QString::fromUtf8(kSelectStoreFailed), QStringLiteral("提示"));
            told = true;
            continue;
        }
        // A drawing key of nine characters or fewer counts as no drawing and is not fetched.
        m_box->AddImage(path, row.note, row.id, row.graph.size() > 9 ? PictureStorage::FetchLocal(m_busSend, row.graph) : QString());
    }
    QGuiApplication::restoreOverrideCursor();
}

void CSelectImageDlg::OnBoxNotice(const QZNIMAGE_NOTIFY &nm)
{
    if (nm.code != 1 && nm.code != 2)
        return;
    const QZNIMAGE *item = m_box->GetImageInfo(nm.key);
    if (!item)
        return;
    // The item belongs to the box, so its values are copied out before accept() ends the dialog.
    m_files->note = item->note;
    m_files->imagePath = item->path;
    m_files->graphPath = item->graphPath;
    *m_id = item->id;
    accept();
}
