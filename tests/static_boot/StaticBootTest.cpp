// The whole game linked statically, as on a phone: nothing registers by being loaded, so every
// component, scene class and late step must come from the layers' register calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "game/board/GameCtrl.h"
#include "game/board/GirdItem.h"
#include "game/data/DataManager.h"
#include "game/screens/StartSceneCtrl.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "support/TestEngine.h"

namespace fs = std::filesystem;

namespace {

// Every "type" of a component entry in the scene and template files below `root`.
void CollectComponentTypes(const nlohmann::json& v, const std::string& file,
                           std::set<std::pair<std::string, std::string>>& out) {
    // Component entries are collected first, then every child is walked, the components array
    // included, so objects nested at any depth are found. An entry without a string type is passed
    // over silently.
    if (v.is_object()) {
        if (auto it = v.find("components"); it != v.end() && it->is_array())
            for (const auto& c : *it)
                if (c.is_object() && c.contains("type") && c["type"].is_string())
                    out.insert({c["type"].get<std::string>(), file});
        for (const auto& [key, child] : v.items()) CollectComponentTypes(child, file, out);
    } else if (v.is_array()) {
        for (const auto& child : v) CollectComponentTypes(child, file, out);
    }
}

// Pairs each type with the file that names it, so a type used in two files gives two entries and a
// failure can point at each.
std::set<std::pair<std::string, std::string>> ComponentTypesUnder(const fs::path& root) {
    std::set<std::pair<std::string, std::string>> out;
    for (const char* sub : {"Scenes", "Resources"}) {
        // Either folder may be absent under a given root, and iterating a missing directory would
        // throw.
        if (!fs::is_directory(root / sub)) continue;
        for (const auto& e : fs::recursive_directory_iterator(root / sub)) {
            if (!e.is_regular_file() || e.path().extension() != ".json") continue;
            std::ifstream in(e.path());
            // Passing false turns off parse exceptions, so a malformed file comes back as a
            // discarded value.
            nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
            if (j.is_discarded()) continue;  // a file the template loader would report itself
            CollectComponentTypes(j, fs::relative(e.path(), root).string(), out);
        }
    }
    return out;
}

bool LogHasLoadProblems(const testsupport::LogCapture& log) {
    return log.contains("unknown component") || log.contains("Load error") || log.contains("Exception");
}

TEST(StaticBoot, EveryComponentTypeTheContentNamesIsRegistered) {
    testsupport::TestEngine eng;
    std::set<std::pair<std::string, std::string>> named = ComponentTypesUnder(testsupport::SourceDir() + "/assets");
    const auto generated = ComponentTypesUnder(testsupport::GenDir());
    named.insert(generated.begin(), generated.end());
    // Guards against passing on nothing: with no files found, the loop below would have no names
    // to check. The count is of type and file pairs, not of distinct types.
    ASSERT_GT(named.size(), 20u) << "the content was not found";
    // Named by content already, built by a layer still to come. Each entry must really be
    // missing, so the list shrinks as those layers grow.
    const std::set<std::string> cashScreensToCome = {};
    // With the list empty, every name takes the second branch and must be found. Adding a type to
    // the list flips its check, so an entry that has since been registered fails.
    for (const auto& [type, file] : named) {
        if (cashScreensToCome.contains(type))
            EXPECT_EQ(engine::ComponentRegistry::Find(type), nullptr) << type << " is registered now: drop it from the list";
        else
            EXPECT_NE(engine::ComponentRegistry::Find(type), nullptr) << type << " (named in " << file << ")";
    }
}

// The name of every REGISTER_COMPONENT / REGISTER_COMPONENT_AS entry in the layers' sources.
std::set<std::pair<std::string, std::string>> ComponentEntriesUnder(const fs::path& root) {
    static const std::regex entry(R"re(^[ \t]*REGISTER_COMPONENT\(\s*(\w+))re"
                                  R"re(|^[ \t]*REGISTER_COMPONENT_AS\(\s*\w+\s*,\s*[\w:]+\s*,\s*"([^"]+)")re");
    std::set<std::pair<std::string, std::string>> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file() || e.path().extension() != ".cpp") continue;
        std::ifstream in(e.path());
        std::string line;
        while (std::getline(in, line)) {
            std::smatch m;
            if (std::regex_search(line, m, entry))
                out.insert({m[1].matched ? m[1].str() : m[2].str(), fs::relative(e.path(), root).string()});
        }
    }
    return out;
}

// The top layer's call alone registers every entry written in any layer: each layer's generated
// list runs, and every layer below is reached through the calls of the layers that link it.
TEST(StaticBoot, TheTopLayersCallRegistersEveryEntryOfEveryLayer) {
    testsupport::TestEngine eng;
    const auto entries = ComponentEntriesUnder(testsupport::SourceDir() + "/src");
    ASSERT_GT(entries.size(), 60u) << "the sources were not found";
    for (const auto& [name, file] : entries)
        EXPECT_NE(engine::ComponentRegistry::Find(name), nullptr) << name << " (entry in " << file << ")";
}

TEST(StaticBoot, EveryLateStepOfTheLayersIsFilled) {
    testsupport::TestEngine eng;
    using Step = engine::Engine::LateStep;
    // These calls ask only whether a step is present, not whether it works.
    EXPECT_TRUE(engine::Engine::HasLateStep(Step::Tweens));
    EXPECT_TRUE(engine::Engine::HasLateStep(Step::Layout));
    EXPECT_TRUE(engine::Engine::HasLateStep(Step::Http));
    EXPECT_FALSE(engine::Engine::HasLateStep(Step::Driver)) << "only the game binary's --autoplay drives";
}

TEST(StaticBoot, StartSceneAndBoardComeUpWithTheirObjects) {
    testsupport::TestEngine eng;
    engine::SceneManager::LoadScene("StartScene");
    eng.Step(30);
    for (const char* name : {"PlayBtn", "PowBar", "StartSceneCtrl", "TitleCard"})
        EXPECT_NE(engine::GameObject::Find(name), nullptr) << name << "\n" << eng.log().dump();
    engine::GameObject* ctrlObject = engine::GameObject::Find("StartSceneCtrl");
    // An assertion rather than an expectation, since the next line dereferences the pointer.
    ASSERT_NE(ctrlObject, nullptr);
    EXPECT_NE(ctrlObject->GetComponent<StartSceneCtrl>(), nullptr);
    EXPECT_FALSE(LogHasLoadProblems(eng.log())) << eng.log().dump();

    DataManager::Instance().HadHelp();
    DataManager::Instance().HadSecondHelp();
    engine::SceneManager::LoadScene("GameScene");
    eng.Step(30);
    engine::GameObject* board = engine::GameObject::FindWithTag("GameCtrl");
    ASSERT_NE(board, nullptr) << eng.log().dump();
    GameCtrl* ctrl = board->GetComponent<GameCtrl>();
    ASSERT_NE(ctrl, nullptr);
    // Waits on the board's own state, for at most 600 steps, so the count below does not depend on
    // how long dealing takes.
    ASSERT_TRUE(eng.StepUntil([&] { return ctrl->distributed(); }, 600)) << eng.log().dump();
    int pieces = 0;
    // A cell counts only when it has both its item and its piece, so one gap shows: a 6 by 7 board
    // with one empty cell would give 41, not 42.
    for (int x = 0; x < ctrl->Columns(); ++x)
        for (int y = 0; y < ctrl->Rows(); ++y)
            if (ctrl->Item(GirdCell{x, y}) && ctrl->Piece(GirdCell{x, y})) ++pieces;
    EXPECT_EQ(pieces, ctrl->Columns() * ctrl->Rows());
    // Checked again because the first look at the log came before GameScene was loaded.
    EXPECT_FALSE(LogHasLoadProblems(eng.log())) << eng.log().dump();
}

}  // namespace
