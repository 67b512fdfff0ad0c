#pragma once
// A process-wide place where a layer installs something: a port, a source of numbers, a hook.
// Two levels: the fallback, which a layer's register call sets once and which stays for the
// process, and the run's value, which a test installs and Engine::Shutdown clears. Every slot
// lists itself when it is built, and the shutdown clears every listed slot, so what one engine run
// installs is gone in the next without anyone keeping a list of slots (a test walks the same list).
// Declare a slot at namespace scope, so that it is listed from the start of the process.
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class GlobalSlotBase {
public:
    explicit GlobalSlotBase(std::string name);
    GlobalSlotBase(const GlobalSlotBase&) = delete;
    GlobalSlotBase& operator=(const GlobalSlotBase&) = delete;
    virtual ~GlobalSlotBase();

    const std::string& name() const { return name_; }
    // A run's value is in (the fallback does not count).
    virtual bool Installed() const = 0;
    // Takes the run's value out; the fallback stays.
    virtual void Clear() = 0;
    // Installs a harmless value of the slot's kind for this run (tests of the shutdown's reset).
    virtual void InstallPlaceholder() = 0;

    // Every slot built so far, in the order they were built.
    static std::vector<GlobalSlotBase*> All();
    // Clears every slot (Engine::Shutdown does this).
    static void ClearAll();

private:
    std::string name_;
};

namespace detail {
template <class T>
struct SlotPlaceholder {
    static constexpr bool kKnown = false;
};
// A function slot's placeholder does nothing and answers a value-initialised result.
template <class R, class... A>
struct SlotPlaceholder<std::function<R(A...)>> {
    static constexpr bool kKnown = true;
    static std::function<R(A...)> Make() {
        return [](A...) -> R {
            if constexpr (!std::is_void_v<R>) return R{};
        };
    }
};
}  // namespace detail

// An empty T (a null pointer or std::function) counts as nothing installed.
template <class T>
class GlobalSlot final : public GlobalSlotBase {
public:
    // For a std::function slot; other kinds name their placeholder.
    explicit GlobalSlot(std::string name)
        requires(detail::SlotPlaceholder<T>::kKnown)
        : GlobalSlotBase(std::move(name)), placeholder_(detail::SlotPlaceholder<T>::Make()) {}
    GlobalSlot(std::string name, T placeholder) : GlobalSlotBase(std::move(name)), placeholder_(std::move(placeholder)) {}

    // Kept across engine runs; an empty value removes it.
    void SetFallback(T value) { Put(fallback_, std::move(value)); }
    // For this engine run; an empty value puts back the fallback.
    void Install(T value) { Put(value_, std::move(value)); }

    bool Installed() const override { return value_.has_value(); }
    void Clear() override { value_.reset(); }
    void InstallPlaceholder() override { value_ = placeholder_; }

    // The run's value, else the fallback; null when there is neither.
    T* get() { return value_ ? &*value_ : fallback_ ? &*fallback_ : nullptr; }
    const T* get() const { return value_ ? &*value_ : fallback_ ? &*fallback_ : nullptr; }

private:
    static void Put(std::optional<T>& where, T value) {
        bool empty = false;
        if constexpr (requires { static_cast<bool>(value); }) empty = !static_cast<bool>(value);
        if (empty) {
            where.reset();
        } else {
            where = std::move(value);
        }
    }
    T placeholder_;
    std::optional<T> value_;
    std::optional<T> fallback_;
};

}  // namespace engine
