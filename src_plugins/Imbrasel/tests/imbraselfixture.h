// The built database, log, file store and picture archive modules on the test
// bus against a database of the test's own; fakes for the patient module,
// rights and the workstation messaging. Config.xml, the store folder and the
// pictures live in one temporary folder.
#pragma once

#include "bus.h"
#include "eventwait.h"
#include "testbus.h"
#include "testdatabase.h"
#include "testfakes.h"

#include <QList>
#include <QMessageBox>
#include <QMutex>
#include <QPair>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

class ImbraselFixture : public ::testing::Test {
protected:
    static constexpr const char *kPatient = "0123456789abcdef0123456789abcdef";
    static constexpr const char *kOtherPatient = "fedcba9876543210fedcba9876543210";

    ImbraselFixture();

    void SetUp() override;
    void TearDown() override;

    // Loads the modules with these Picture keys (and OFS/Folder) in Config.xml.
    void Start(const QList<QPair<QString, QString>> &pictureKeys = {});
    void SetCurrentPatient(const QString &id);

    QString WritePicture(const QString &name, const char *format, QSize size = QSize(60, 40));
    QString WriteBytes(const QString &name, const QByteArray &bytes);
    // Files in the store folder, relative to it.
    QStringList StoredFiles() const;
    QString StoreFolder() const;
    QString FetchPath(const QString &key);
    QString Import(const QString &path, const QString &owner = QString::fromLatin1(kPatient), const QString &note = QString());
    static void HandleHeld();

    QTemporaryDir dir;
    CTestDatabase db;
    CTestBus &bus = CTestBus::Instance();
    CTestFakes fakes;
    QStringList boxes;
    QMessageBox::StandardButton answer = QMessageBox::Ok;   // to every box

private:
    QMutex m_patientLock;
    QString m_currentPatient;
    std::vector<TABLE_DESC *> m_descriptors;
};
