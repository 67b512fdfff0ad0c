#include <gtest/gtest.h>

#include <string>

#include "ReviewOperator.h"

// What the operator sees of a stored mail is printable ASCII in every form of the mask: with a
// dotted domain, a domain without a dot, an empty domain, no "@" at all.
TEST(OperatorMailMask, NoStoredControlByteReachesTheOperator) {
    const struct {
        std::string mail, shown;
    } cases[] = {
        {"\x1b[2J@localhost", "?***@l***"},
        {"bob@\x07host", "b***@?***"},
        {std::string("\0evil@x", 7), "?***@x***"},
        {"\x7f@", "?***@***"},
        {"@\x1b", "***@?***"},
        {"a@.\x1b", "a***@.***"},
        {"\xc3\xa9t\xc3\xa9@d\xc3\xa9.fr", "?***@d***.fr"},
        {"\x1b]0;x\x07", "?***"},
        {"ann@\x1b.io", "a***@?***.io"},
        {"ann@example.c\x1bm", "a***@e***.c?m"},
        {"ann@localhost", "a***@l***"},
    };
    for (const auto& c : cases) {
        const std::string shown = server::MaskMailForOperator(c.mail);
        EXPECT_EQ(shown, c.shown) << c.mail;
        for (char ch : shown) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << c.mail;
    }
}
