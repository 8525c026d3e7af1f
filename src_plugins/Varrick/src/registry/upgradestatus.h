// What the upgrade at start is doing, for a start that takes long after a
// new release: a small window that appears with the first step to run and
// names the table and step being run. Nothing without a desktop.
#pragma once

#include <QString>

#include <memory>

class QLabel;

class CUpgradeStatus {
public:
    CUpgradeStatus();
    ~CUpgradeStatus();
    CUpgradeStatus(const CUpgradeStatus &) = delete;
    CUpgradeStatus &operator=(const CUpgradeStatus &) = delete;

    void Show(const QString &text);

private:
    std::unique_ptr<QLabel> m_window;
};
