// gtest entry point for tests that use Qt: one QApplication per test process.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Test discovery runs at build time, where there may be no display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (std::getenv("QARN_TEST_NEEDS_DISPLAY") && !std::getenv("DISPLAY")) {
        std::fprintf(stderr, "This test needs an X display: run it through scripts/with-desktop.sh\n");
        return 1;
    }
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
