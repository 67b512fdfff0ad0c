#pragma once
// The developer memory report of a scene: its pending and started objects with per-class counts,
// and its event registry. Written in the GB2312 code page, every line ending in CR LF.
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "framework/scenes/EventLoop.h"
#include "framework/containers/IndexContainer.h"
#include "framework/scenes/SceneObject.h"

namespace Vorelle {

struct SceneObjectDetail {
    std::type_index type = typeid(void);
    std::string desc;  // "Type:" + the class's short name
    static SceneObjectDetail Of(const SceneObject& obj);
};

class MemoryDetector {
public:
    MemoryDetector(const std::vector<std::shared_ptr<SceneObject>>& preContainer_,
                   const IIndexContainer<SceneObject>& updateContainer_, const IEventLoop& loop_)
        : preContainer(preContainer_), updateContainer(updateContainer_), loop(loop_) {}

    // The report's lines as UTF-8, without line ends.
    std::vector<std::string> Lines() const;
    // Creates or replaces the file; logs and returns false when it cannot be written.
    bool Write(const std::string& filePath) const;

    // "<persistent data folder>/MemoryReport.txt", the demo's report file.
    static std::string DefaultReportPath();

private:
    const std::vector<std::shared_ptr<SceneObject>>& preContainer;
    const IIndexContainer<SceneObject>& updateContainer;
    const IEventLoop& loop;
};

}  // namespace Vorelle
