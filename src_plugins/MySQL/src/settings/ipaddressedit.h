// A line edit for a dotted IPv4 address, as the settings dialogs use it.
#pragma once

#include <QLineEdit>

class CIpAddressEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CIpAddressEdit(QWidget *parent = nullptr);
};
