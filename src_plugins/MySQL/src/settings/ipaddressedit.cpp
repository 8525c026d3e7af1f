// Four decimal parts of 0-255; partial input is allowed while typing.
#include "ipaddressedit.h"

#include <QRegularExpressionValidator>

CIpAddressEdit::CIpAddressEdit(QWidget *parent)
    : QLineEdit(parent)
{
    static const QRegularExpression address(
        QStringLiteral(R"(((25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)\.){3}(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d))"));
    setValidator(new QRegularExpressionValidator(address, this));
}
