// A child frame that shows the basic-information form over the oral
// examination of the current patient, split in two rows. The module's own
// views open in the host's plain frame; this one is there for a view that
// asks for both forms at once.
#pragma once

#include <QMdiSubWindow>

class CFormCheck;
class CKvBasicInfoForm;
class QSplitter;

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT

public:
    static constexpr int kUpperHeight = 400;

    Q_INVOKABLE explicit CChildFrame(QWidget *parent = nullptr);

    QSplitter *Splitter() const { return m_splitter; }
    CKvBasicInfoForm *BasicInfo() const;
    CFormCheck *Check() const;

private:
    QSplitter *m_splitter;
};
