#pragma once
// A component that writes its call-ins to a shared journal, for order tests.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace coretest {

inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder : public engine::Component {
public:
    std::string label;  // defaults to the object's name
    std::function<void(Recorder&, const std::string&)> hook;  // runs inside each call-in

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const std::string& what) {
        Journal().push_back((label.empty() ? gameObject()->name() : label) + "." + what);
        if (hook) hook(*this, what);
    }
};

// Journal lines that contain `part` (to look at one call-in across objects).
inline std::vector<std::string> JournalWith(const std::string& part) {
    std::vector<std::string> out;
    for (auto& l : Journal())
        if (l.find(part) != std::string::npos) out.push_back(l);
    return out;
}

}  // namespace coretest
