// The real window plug-in over a Qt Quick window on the offscreen platform.

#include "platform/system_plugins.hpp"
#include "platform/window_placement.hpp"
#include "quick_app.hpp"
#include "shell/bootstrap.hpp"

#include <QQuickWindow>

#include <gtest/gtest.h>

namespace tovra::app {
namespace {

// Answers come from plain fields, so a test places screens and pointer by assignment. Until it is
// set, at is (0, 0).
struct TwoScreens final : ScreenInfo {
    std::vector<Screen> list;
    QPoint at;
    std::vector<Screen> screens() const override { return list; }
    QPoint pointer() const override { return at; }
    bool reduceMotion() const override { return false; }
    void setReduceMotionListener(std::function<void()>) override {}
};

TEST(WindowPlacementTest, CentresInTheWorkAreaOfThePointersScreenElseThePrimary) {
    const std::vector<ScreenInfo::Screen> screens = {
        {QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), true},  // taskbar at the bottom
        {QRect(1920, 0, 1280, 1024), QRect(1920, 30, 1280, 994), false},
    };
    // The second screen holds the pointer at x 2000, so its work area decides: x is 1920 + 410 =
    // 2330 and y is 30 + 67 = 97.
    const QSize size(460, 860);
    EXPECT_EQ(centredOrigin(screens, QPoint(2000, 500), size),
              QPoint(1920 + (1280 - 460) / 2, 30 + (994 - 860) / 2));
    // The height is the work area's 1040, which gives y = 90; the full 1080 would give 110 and sit
    // lower.
    EXPECT_EQ(centredOrigin(screens, QPoint(10, 10), size), QPoint((1920 - 460) / 2, (1040 - 860) / 2));
    // The pointer on no screen: the primary one.
    EXPECT_EQ(centredOrigin(screens, QPoint(-500, -500), size), QPoint((1920 - 460) / 2, (1040 - 860) / 2));
    // No primary flagged and the pointer outside: the first.
    auto noPrimary = screens;
    noPrimary[0].primary = false;
    EXPECT_EQ(centredOrigin(noPrimary, QPoint(-1, -1), size), QPoint((1920 - 460) / 2, (1040 - 860) / 2));
    // With no screens there is no origin at all, so callers must check the optional before using
    // it.
    EXPECT_FALSE(centredOrigin({}, QPoint(), size).has_value());
}

TEST(WindowPluginTest, OptionsKeepTheWindowFixedAndCloseOnlyHides) {
    test::quickApp();
    QQuickWindow window;
    window.setGeometry(10, 10, 1280, 720);
    // Starting maximised, with another size and position, gives the options something to undo in
    // every check below.
    window.setWindowStates(Qt::WindowMaximized);
    auto screens = std::make_shared<TwoScreens>();
    screens->list = {{QRect(0, 0, 1600, 1000), QRect(0, 0, 1600, 960), true}};
    auto manager = makeQuickWindowManager(window, screens);

    applyWindowOptions(*manager);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.windowStates() & Qt::WindowMaximized);
    EXPECT_EQ(window.size(), QSize(460, 860));
    EXPECT_EQ(window.minimumSize(), QSize(460, 860));
    EXPECT_EQ(window.maximumSize(), QSize(460, 860));
    EXPECT_EQ(window.title().toStdString(), "TovraVPN");
    // The fake pointer stays at (0, 0), inside the only screen, so the origin is (570, 50),
    // measured in the 960-high work area.
    EXPECT_EQ(window.position(), QPoint((1600 - 460) / 2, (960 - 860) / 2));

    int closeRequests = 0;
    // The listener decides what a close does. The counter shows that one close asks once, even
    // though the listener hides the window itself.
    manager->setCloseListener([&] {
        ++closeRequests;
        manager->hide();
    });
    window.close();
    EXPECT_EQ(closeRequests, 1);
    EXPECT_FALSE(window.isVisible());

    manager->show();
    manager->focus();
    EXPECT_TRUE(window.isVisible());

    // Without a notification area a close minimises: the window stays, and show brings it back.
    manager->setCloseListener([&] { manager->minimize(); });
    window.close();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(manager->isMinimized());
    manager->show();
    EXPECT_FALSE(manager->isMinimized());
}

}  // namespace
}  // namespace tovra::app
