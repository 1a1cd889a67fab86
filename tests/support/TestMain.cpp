#include <QApplication>
#include <gtest/gtest.h>

// One application object for the whole run; windows need a Gui application, SQL only a core one.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
