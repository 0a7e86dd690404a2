#include "settings/About.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(AboutBox, ShowsPictureAndMakerLineAndHidesOnOk)
{
    About box;
    EXPECT_EQ(box.windowTitle(), "关于");
    EXPECT_EQ(box.minimumSize(), box.maximumSize()); // fixed border
    ASSERT_FALSE(box.Image1->pixmap().isNull());
    EXPECT_TRUE(box.Label1->text().contains(QRegularExpression("\\b20\\d\\d\\b")));
    EXPECT_EQ(box.Command1->text(), "确定");

    box.show();
    QTest::mouseClick(box.Command1, Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
    box.show(); // only hidden, so it comes back as it was
    EXPECT_TRUE(box.isVisible());
}

}
