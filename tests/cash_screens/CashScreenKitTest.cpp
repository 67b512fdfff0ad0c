// What the cash screens print: money forms, condition progress (a target of 0 is met) and the
// masked mail address that log lines carry instead of the address.
#include <gtest/gtest.h>

#include <utility>

#include "cash_screens/CashScreenKit.h"

namespace {

TEST(CashScreenKit, MailAddressesAreMaskedForLogLines) {
    struct Case {
        const char* mail;
        const char* masked;
    };
    const Case cases[] = {
        {"ann.lee@example.com", "a***@e***.com"},
        {"b@mail.co.uk", "b***@m***.uk"},
        {"no-at-sign.example.com", "n***"},
        {"x@localhost", "x***@l***"},
        {"@example.com", "***@e***.com"},
        {"", "***"},
    };
    for (const Case& c : cases) {
        const std::string masked = cash_screens::MaskMail(c.mail);
        EXPECT_EQ(masked, c.masked) << c.mail;
        const std::string mail = c.mail;
        if (mail.size() > 3) {
            EXPECT_EQ(masked.find(mail.substr(1, 3)), std::string::npos) << "nothing of the middle shows";
        }
    }
}

TEST(CashScreenKit, ProgressOfACountTowardsATarget) {
    struct Case {
        int now, target;
        const char* text;
        float fill;
    };
    const Case cases[] = {{7, 10, "7/10", 0.7f}, {12, 10, "10/10", 1}, {10, 10, "10/10", 1}, {0, 0, "0/0", 1}, {3, 0, "0/0", 1}};
    for (const Case& c : cases) {
        const cash_screens::Progress p = cash_screens::ConditionProgress(c.now, c.target);
        EXPECT_EQ(p.Text(), c.text);
        EXPECT_FLOAT_EQ(p.fill, c.fill) << c.text;
    }
}

TEST(CashScreenKit, MoneyForms) {
    // A price as listed ("100", "0.5") and a reward in two decimals, in the whole cents its
    // booking adds: half away from zero on the digits the float is written with.
    EXPECT_EQ(engine::MoneyDisplay(engine::Cents(10000), "", engine::MoneyStyle::Short), "100");
    EXPECT_EQ(engine::MoneyDisplay(engine::Cents(50), "", engine::MoneyStyle::Short), "0.5");
    const std::pair<float, const char*> money[] = {{123.456f, "123.46"}, {0, "0.00"},       {0.005f, "0.01"},
                                                   {71.345f, "71.35"},   {71.344f, "71.34"}, {-1.005f, "-1.01"},
                                                   {24.999f, "25.00"}};
    for (const auto& [value, text] : money)
        EXPECT_EQ(engine::MoneyDisplay(cash_screens::RewardCents(value), ""), text) << value;
    EXPECT_EQ(cash_screens::CountdownText(3725, "Time left:{0:D2}h {1:D2}m {2:D2}s"), "Time left:01h 02m 05s");
    EXPECT_EQ(cash_screens::CountdownText(-5, "Redeem in:{0:D2}h {1:D2}m {2:D2}s"), "Redeem in:00h 00m 00s");
}

}  // namespace
