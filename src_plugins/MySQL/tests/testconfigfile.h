// A Config.xml of the test's own in a temporary folder, with Q8_CONFIG_XML
// pointing at it while the object lives.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TestConfigFile {
public:
    explicit TestConfigFile(const QByteArray &content = QByteArray());
    ~TestConfigFile();
    TestConfigFile(const TestConfigFile &) = delete;
    TestConfigFile &operator=(const TestConfigFile &) = delete;

    QString Path() const { return m_path; }
    QByteArray Content() const;

private:
    QTemporaryDir m_dir;
    QString m_path;
};
