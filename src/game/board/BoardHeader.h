#pragma once
// The board header's title (a Text on the same object): the picture's name from the content's
// name list and how many of its pieces are home, "Meadows 3" over "12/42".
#include <string>

#include "platform/core/Object.h"

class GameCtrl;

class BoardHeader : public engine::Component {
public:
    // One name per line, line i for picture i.
    static constexpr const char* kNamesPath = "Tu/names.txt";

    void Start() override;
    void Update() override;

    // The name of picture `index` in `names` (the list's text), else "Picture " + (index + 1).
    static std::string PictureName(const std::string& names, int index);
    static std::string Title(const std::string& name, int placed, int total);

private:
    engine::Ref<GameCtrl> board_;
    std::string name_;
    int shownPlaced_ = -1;
    int shownTotal_ = -1;
};
