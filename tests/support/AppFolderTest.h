#pragma once

#include "platform/AppPath.h"
#include "settings/AppKey.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// A test whose program folder, where the settings file lives, is a fresh
// temporary one.
class AppFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppPath::setForTesting(dir.path());
        AppKey = QStringLiteral("QARN");
    }
    void TearDown() override { AppPath::setForTesting({}); }

    QTemporaryDir dir;
};
