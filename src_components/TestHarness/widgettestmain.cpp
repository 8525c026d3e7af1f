// main() of widget tests: GoogleTest inside a QApplication (offscreen under
// CTest), with a font that has the Chinese captions.
#include "pasteguard.h"

#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    CPasteGuard::Install(app);       // as the host does
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
