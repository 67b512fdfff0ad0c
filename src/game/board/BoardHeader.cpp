/*
 * Fills the board's title text and keeps it up to date. Start finds the board by tag and settles
 * the picture's name once from the name list; Update then reads the placed and total counts from
 * the board's model each time it runs. The text is rebuilt only when one of the two counts differs
 * from the pair shown last. Without a board or a Text on the object nothing is written.
 */
#include "game/board/BoardHeader.h"

#include "game/board/GameCtrl.h"
#include "game/data/DataManager.h"
#include "game/win/PanelBoard.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/ui/resources/Resources.h"
#include "platform/ui/widgets/Text.h"

std::string BoardHeader::PictureName(const std::string& names, int index) {
    size_t at = 0;
    // A negative index skips the loop and takes the numbered name, as does an index past the last
    // line or an empty line. With "A\r\n\nC", index 0 gives "A", 1 gives "Picture 2" and 2 gives
    // "C".
    for (int line = 0; index >= 0 && at <= names.size(); ++line) {
        size_t end = names.find('\n', at);
        if (end == std::string::npos) end = names.size();
        if (line == index) {
            std::string name = names.substr(at, end - at);
            if (!name.empty() && name.back() == '\r') name.pop_back();
            if (!name.empty()) return name;
            break;
        }
        at = end + 1;
    }
    return "Picture " + std::to_string(index + 1);
}

std::string BoardHeader::Title(const std::string& name, int placed, int total) {
    return name + "\n" + std::to_string(placed) + "/" + std::to_string(total);
}

void BoardHeader::Start() {
    if (engine::GameObject* go = engine::GameObject::FindWithTag(PanelBoard::kTag)) board_ = go->GetComponent<GameCtrl>();
    std::string names;
    // Content built without a name list keeps the numbered names.
    if (engine::Resources::FindResourceFile(kNamesPath).empty()) {
        static bool warned = false;
        if (!warned) engine::Log::Warning(std::string("BoardHeader: no ") + kNamesPath + "; pictures go by number");
        warned = true;
    } else {
        engine::Resources::LoadText(kNamesPath, names);
    }
    name_ = PictureName(names, DataManager::Instance().curImageIndex);
    // Both shown counts start at -1, so this first call always differs and writes the text at
    // once.
    Update();
}

void BoardHeader::Update() {
    auto* text = GetComponent<engine::Text>();
    if (!text || !board_) return;
    const int placed = board_->model().PlacedCount();
    const int total = board_->model().size();
    if (placed == shownPlaced_ && total == shownTotal_) return;
    shownPlaced_ = placed;
    shownTotal_ = total;
    // Before the board is built there is no count to show.
    text->text = total > 0 ? Title(name_, placed, total) : name_;
}

REGISTER_COMPONENT(BoardHeader)
