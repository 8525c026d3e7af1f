// The smallest world of the main window: the bus, Config.xml in a folder of
// the test's own, and a frame built after the modules registered, as at
// start-up.
#pragma once

#include "bus.h"
#include "hosthandlers.h"
#include "mainframe.h"
#include "messagebus.h"
#include "serverclock.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

class HostWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("Q8_CONFIG_XML", configPath().toUtf8());
        MessageBus::instance().reset();
        CServerClock::instance().reset();
    }

    void TearDown() override
    {
        frame.reset();
        MessageBus::instance().reset();
        CServerClock::instance().reset();
        qunsetenv("Q8_CONFIG_XML");
    }

    QString configPath() const { return dir.filePath(QStringLiteral("Config.xml")); }

    void writeConfig(const QByteArray &xml)
    {
        QFile file(configPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml);
    }

    // The host registers after every module, then builds its frame.
    void startHost(QSize size = QSize(1200, 760))
    {
        RegisterHostHandlers(0);
        frame = std::make_unique<CMainFrame>(QStringLiteral("1.0"));
        frame->resize(size);
        frame->show();
        QApplication::processEvents();
    }

    // Bus arguments as a module passes them: numbers or pointers.
    template <typename T>
    static intptr_t Arg(T value)
    {
        if constexpr (std::is_null_pointer_v<T>)
            return 0;
        else if constexpr (std::is_pointer_v<T>)
            return reinterpret_cast<intptr_t>(value);
        else
            return static_cast<intptr_t>(value);
    }
    template <typename A = intptr_t, typename B = intptr_t>
    static void send(int id, A a = 0, B b = 0)
    {
        MessageBus::BusSend(id, Arg(a), Arg(b));
    }

    static void mouse(QWidget *w, QEvent::Type type, QPoint pos)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }
    static void click(QWidget *w, QPoint pos)
    {
        mouse(w, QEvent::MouseMove, pos);
        mouse(w, QEvent::MouseButtonPress, pos);
        mouse(w, QEvent::MouseButtonRelease, pos);
    }

    QTemporaryDir dir;
    std::unique_ptr<CMainFrame> frame;
};
