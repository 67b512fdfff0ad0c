// Wire requests the server tests send as a device would.
#pragma once

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "RedeemServer.h"
#include "platform/net/JsonText.h"
#include "platform/net/NetConfig.h"
#include "platform/net/WireCodec.h"

namespace servertest {

// The shipped wire key, as the server reads it by default.
inline std::string WireKey() {
    std::string key, why;
    EXPECT_TRUE(engine::NetConfig::ReadKeyFile(server::ServerOptions::DefaultKeyFile(), key, why)) << why;
    return key;
}

// Submission `name`: its own id and device, so each is a new review.
inline std::string SubmissionBody(const std::string& name, const std::string& key) {
    using OJson = nlohmann::ordered_json;
    OJson cash{{"amount", 150.25}, {"paypalAccount", "player@example.com"}, {"email", "player@example.com"},
               {"itemName", "AllAmount"}, {"itemValue", 150.25}, {"itemCurrency", "coin"}};
    // The counts the first item asks for: the whole balance is under its conditions.
    OJson ach{{"KOV_open_times", "2"}, {"KOV_cash_amount_coin", "150.25"}, {"KOV_active_day", "3"}, {"KOV_cp_level", "20"}};
    OJson doc{{"gameId", "puzzle"}, {"packageName", "com.vorelle.picturepuzzle"}, {"system", "android"},
              {"deviceId", "dev-" + name}, {"idfa", "ad"}, {"cashInfo", cash}, {"achievement", ach},
              {"submissionId", name}};
    return engine::WireCodec::Encrypt(engine::JsonText::Write(doc), key).value();
}

}  // namespace servertest
