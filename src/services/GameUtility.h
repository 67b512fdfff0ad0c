#pragma once
// Static helpers: text splitting, number lists, random picks, the address list's stored form,
// UI element sizes and template loading.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace engine {
class GameObject;
class Template;
class Transform;
}  // namespace engine

// Thrown by ReadFileAllText for a path with no file.
class FileNotFoundError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class GameUtility {
public:
    // A list of string maps, e.g. the address form's {"title", "content"} records.
    using StringMapList = std::vector<std::map<std::string, std::string>>;

    // Whole file as UTF-8 text; throws FileNotFoundError when there is no file at `path`.
    static std::string ReadFileAllText(const std::string& path);

    // "[3|15]"; no values gives "[]".
    static std::string BuildVector(const std::vector<int>& values);
    // Reads BuildVector's form back. Throws std::invalid_argument("ParseVector Error") for text
    // shorter than 4 characters or without the brackets, and for a part that is not an integer.
    static std::vector<int> ParseVector(const std::string& text);

    // Trimmed non-empty parts; nullopt when none remain.
    static std::optional<std::vector<std::string>> Split_Trim(const std::string& text, char separator);

    // Draws 1..99; passes when probability >= the draw (0 never, 99 and above always).
    static bool IsPassProbability(int probability);
    // Distinct values of [min, max) in the order drawn, at most `count`.
    static std::vector<int> GetRandomNum(int min, int max, int count);
    // As above, leaving out `excluded`; when count covers every candidate they come back sorted.
    static std::vector<int> GetRandomNum(int min, int max, int count, const std::vector<int>& excluded);

    // Texts between `left` and the next `right`; the whole content when there is no such span.
    static std::vector<std::string> SplitSubStringsAround(char left, char right, const std::string& content);
    // Quote-aware split of one line: a comma inside an odd number of quotes belongs to the field;
    // quotes around a field are stripped, except for the last field, which is kept as it is.
    static std::vector<std::string> SplitOfCsv(const std::string& line);
    // " 12.5% " -> 0.125; empty -> 0. Text without "%" or without a number logs and gives 0.
    static float ConvertPercent(const std::string& text);

    // True when the event system has no selected UI element.
    static bool TouchNotInUI();

    // Plain JSON: an array of objects of strings.
    static std::string SerializeObject(const StringMapList& list);
    // Reads SerializeObject's form only; anything else logs "unreadable" and returns false
    // leaving `out` untouched.
    static bool DeserializeObject(const std::string& text, StringMapList& out);

    // Template at a resource path, or null with the error line naming the path.
    static std::shared_ptr<const engine::Template> LoadPrefab(const std::string& path);
    // Store rating hand-off; there is no store on this platform.
    static void GoToCommnet(const std::string& appId);

    // Sizes of a UI element's rect relative to its anchors (its size delta).
    struct UI {
        static float GetWidth(const engine::Transform* element);
        static float GetHeight(const engine::Transform* element);
        static engine::Vec2 GetSize(const engine::Transform* element);
        static void SetWidth(engine::Transform* element, float width);
        static void SetHeight(engine::Transform* element, float height);
        static void SetSize(engine::Transform* element, engine::Vec2 size);
        static float GetWidth(const engine::GameObject* element);
        static float GetHeight(const engine::GameObject* element);
        static engine::Vec2 GetSize(const engine::GameObject* element);
        static void SetWidth(engine::GameObject* element, float width);
        static void SetHeight(engine::GameObject* element, float height);
        static void SetSize(engine::GameObject* element, engine::Vec2 size);
    };

    // Random integers in [min, maxExclusive); replaceable so tests can pin the draws.
    using RandomSource = std::function<int(int min, int maxExclusive)>;
    static int RandomRange(int min, int maxExclusive);
    static void SetRandomSource(RandomSource source);  // empty = the default generator; cleared by Engine::Shutdown
};
