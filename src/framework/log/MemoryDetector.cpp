/*
 * Renders a scene's pending objects, started objects and event registry as lines of text, then
 * saves them as one file. Lines() reads the scene's live containers through references and puts
 * each object listing before its per-class counts. Write() turns those lines into bytes and hands
 * them over in a single call. Nothing is cached, so a report shows the scene as it is at the time
 * of the call.
 */
#include "framework/log/MemoryDetector.h"

#include <utility>

#include "framework/util/Gb2312.h"
#include "framework/util/TypeName.h"
#include "framework/util/Utility.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"

namespace Vorelle {
namespace {

using Fmt = Utility::String;

// Per-class counts in order of first appearance.
template <class Range>
std::vector<std::pair<std::string, int>> Count(const Range& objects) {
    // A vector searched linearly keeps the order that a map would lose: classes A, B, A give (A,
    // 2), (B, 1).
    std::vector<std::pair<std::string, int>> out;
    for (const auto& obj : objects) {
        std::string name = ShortTypeName(typeid(*obj));
        bool found = false;
        for (auto& [n, c] : out)
            if (n == name) { ++c; found = true; break; }
        if (!found) out.emplace_back(std::move(name), 1);
    }
    return out;
}

}  // namespace

SceneObjectDetail SceneObjectDetail::Of(const SceneObject& obj) {
    SceneObjectDetail d;
    d.type = typeid(obj);
    d.desc = Fmt::Format("Type:{0}", ShortTypeName(d.type));
    return d;
}

std::vector<std::string> MemoryDetector::Lines() const {
    std::vector<std::string> lines;
    lines.push_back("PreContainer:");
    for (size_t i = 0; i < preContainer.size(); ++i)
        lines.push_back(Fmt::Format("[{0}]:{1}", i, SceneObjectDetail::Of(*preContainer[i]).desc));

    lines.push_back("");
    lines.push_back("UpdateContainer:");
    // The walk over the started set also copies its pointers, so the count section below can use
    // Count() on a plain vector.
    std::vector<std::shared_ptr<SceneObject>> started;
    for (const auto& obj : updateContainer) {
        started.push_back(obj);
        // The number is the object's own slot, not a running count: with slot 1 freed, the lines
        // read [0], [2].
        lines.push_back(Fmt::Format("[{0}]:{1}", obj->InnerUpdateIndex(), SceneObjectDetail::Of(*obj).desc));
    }

    lines.push_back("");
    lines.push_back("PreContainer统计信息：");
    for (auto& [name, n] : Count(preContainer)) lines.push_back(Fmt::Format("Type:{0} Count:{1}", name, n));

    lines.push_back("");
    lines.push_back("UpdateContainer统计信息：");
    for (auto& [name, n] : Count(started)) lines.push_back(Fmt::Format("Type:{0} Count:{1}", name, n));
    lines.push_back("");

    lines.push_back("EventLoop：");
    // The registry is read through the concrete EventLoop; with another loop type both event
    // headings still appear, with no entries under them.
    const auto* events = dynamic_cast<const EventLoop*>(&loop);
    if (events) {
        for (const EventLoop::Entry& e : events->Registry()) {
            lines.push_back("EventType : " + FullTypeName(e.type));
            for (size_t i = 0; i < e.handlers->size(); ++i) {
                const EventHandler& h = (*e.handlers)[i];
                lines.push_back(Fmt::Format("[{0}] ", i) + Fmt::Format("Type:{0} ", h.TargetTypeName()) +
                                Fmt::Format("Method:{0}", h.MethodName()));
            }
        }
    }
    lines.push_back("");

    lines.push_back("EventLoop统计信息：");
    if (events)
        for (const EventLoop::Entry& e : events->Registry())
            lines.push_back(Fmt::Format("EventType:{0} Count:{1}", FullTypeName(e.type), e.handlers->size()));
    lines.push_back("");
    return lines;
}

bool MemoryDetector::Write(const std::string& filePath) const {
    std::string bytes;
    for (const std::string& line : Lines()) {
        // The line end is added after each converted line, so the last line gets one too.
        bytes += Utf8ToGb2312(line);
        bytes += "\r\n";
    }
    if (!engine::WriteFile(filePath, bytes)) {
        engine::Log::Error("MemoryReport: cannot write " + filePath);
        return false;
    }
    return true;
}

std::string MemoryDetector::DefaultReportPath() {
    return engine::Application::persistentDataPath() + "/MemoryReport.txt";
}

}  // namespace Vorelle
