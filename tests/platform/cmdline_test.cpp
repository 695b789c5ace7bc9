// The switch-or-file rule for arguments beginning with '-' or '/'.
#include "cmdline.h"

#include <gtest/gtest.h>

TEST(PlatformCmdline, SwitchOrFileTable)
{
    struct Case {
        const char *argument;
        bool is_switch;
    };
    const Case cases[] = {
        {"/L900", true},
        {"/Pout.ps", true},
        {"/I06/16/03,10:00", true},
        {"/P/dev/lp0", true},
        {"/x", true},
        {"-x", true},
        {"-tmp", true},        // '-' is always a switch
        {"-", true},
        {"/home/x/ev.sud", false},
        {"/tmp/TEMP$.VXG", false},
        {"/tmp", false},       // the whole argument names a root entry
        {"/dev/lp0", false},
        {"/", false},          // the root itself
        {"ev.sud", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform_is_switch(c.argument), c.is_switch) << c.argument;
    EXPECT_FALSE(platform_is_switch(nullptr));
}

TEST(PlatformCmdline, OverlongFirstComponentIsASwitch)
{
    std::string argument = "/" + std::string(300, 'A');
    EXPECT_TRUE(platform_is_switch(argument.c_str()));
}
