#include "capture/HotKey.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr std::int16_t Up = 0;
constexpr std::int16_t Held = std::int16_t(0x8000);
constexpr std::int16_t WentDown = 0x0001;
constexpr std::int16_t HeldWentDown = std::int16_t(0x8001);

struct KeyCase {
    std::int16_t shift, leftWin, rightWin;
    bool fires;
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << "shift " << c.shift << " left " << c.leftWin << " right " << c.rightWin;
}

class HotKeyFires : public ::testing::TestWithParam<KeyCase> {};

TEST_P(HotKeyFires, CombinesShiftAndEitherWinKeyBitwise)
{
    const KeyCase c = GetParam();
    EXPECT_EQ(HotKey::fires(c.shift, c.leftWin, c.rightWin), c.fires);
}

INSTANTIATE_TEST_SUITE_P(Table, HotKeyFires, ::testing::Values(
    KeyCase{Held, Held, Up, true},
    KeyCase{Held, Up, Held, true},
    KeyCase{HeldWentDown, HeldWentDown, Up, true},  // both just went down
    KeyCase{Held, Up, Up, false},                   // Shift alone
    KeyCase{Up, Held, Held, false},                 // Win alone (Win+A without Shift)
    KeyCase{Held, WentDown, Up, false},             // the bits do not meet: 0x8000 & 0x0001
    KeyCase{WentDown, Up, WentDown, true},          // a quick tap of both between two ticks
    KeyCase{Up, Up, Up, false}));

}
