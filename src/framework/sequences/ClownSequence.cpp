/*
 * Plays placed actions along a time line. Insert and its relatives stamp each action with a start
 * and end time, and Step, called by InnerRun and then by each Update, starts those whose time has
 * come. The controller has to start the sequence first, since Update does nothing before that. The
 * builder passes its calls on to one sequence.
 */
#include "framework/sequences/ClownSequence.h"

#include "framework/sequences/ClownController.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace Vorelle {

IClownSequence& ClownSequence::Insert(float time, const SceneRef<IClown>& action) {
    if (!action.get() || !dynamic_cast<IInnerClown*>(action.get())) {
        engine::Log::Error("ClownSequence.Insert: not a framework action");
        return *this;
    }
    action->SetSequenceStartTime(time);
    // The block time is read once, here. A nested sequence therefore has to be filled before it is
    // placed, or its later growth does not move this end.
    action->SetSequenceEndTime(time + action->BlockTime());
    // The end only moves forward. Appending a 2 s action to an empty line gives 2, an interval of
    // 0.5 gives 2.5, and inserting a 0.5 s action at 1 ends at 1.5 and leaves 2.5.
    if (action->SequenceEndTime() > latestInsertTime) latestInsertTime = action->SequenceEndTime();
    sequencedClowns.push_back(action);
    return *this;
}

IClownSequence& ClownSequence::AppendInterval(float interval) {
    latestInsertTime += interval;
    return *this;
}

IClownSequence& ClownSequence::InsertCallback(float time, std::function<void()> callback) {
    SceneRef<CallbackClown> c = Create<CallbackClown>(m_owner, std::move(callback));
    c->SetSequenceStartTime(time);
    c->SetSequenceEndTime(time);
    // latestInsertTime is left alone, so a callback never lengthens the sequence.
    sequencedClowns.push_back(c);
    return *this;
}

void ClownSequence::Run() {
    if (!ClownController::Instance) {
        engine::Log::Error("ClownSequence.Run: the current scene has no ClownController");
        return;
    }
    ClownController::Instance->PostClown(
        SceneRef<IClown>(std::dynamic_pointer_cast<IClown>(shared_from_this())));
}

void ClownSequence::InnerRun() {
    m_started = true;
    // The clock is still 0 here, so actions placed at 0 start at once rather than a frame later.
    Step();
}

void ClownSequence::Update() {
    // A completed (or killed) sequence starts nothing more and completes only once.
    if (!m_started || m_isCompleted) return;
    m_time += engine::Time::deltaTime();
    Step();
}

void ClownSequence::Step() {
    if (!m_owner.alive()) {
        Kill();
        onComplete = nullptr;
        return;
    }
    // Index loop: a started action may place more actions on this sequence.
    for (size_t i = 0; i < sequencedClowns.size(); ++i) {
        // A placed action may destroy the owner: nothing more starts then.
        if (!m_owner.alive()) break;
        // Held by value, because an action that places more actions can reallocate the vector
        // during InnerRun.
        SceneRef<IClown> c = sequencedClowns[i];
        if (c->Started() || c->IsCompleted()) continue;
        if (m_time + engine::Time::kEpsilon >= c->SequenceStartTime()) dynamic_cast<IInnerClown*>(c.get())->InnerRun();
    }
    if (!m_owner.alive()) {
        Kill();
        onComplete = nullptr;
        return;
    }
    // Strictly past the end, and tested after the loop, so a callback appended at the end runs
    // before onComplete.
    if (!m_isCompleted && m_time > latestInsertTime + engine::Time::kEpsilon) {
        m_isCompleted = true;
        if (onComplete) onComplete();
    }
}

void ClownSequence::Kill() {
    for (const SceneRef<IClown>& c : sequencedClowns)
        if (c->Started() && !c->IsCompleted()) c->Kill();
    m_isCompleted = true;
}

void ClownSequence::Destroy() {
    // The copy keeps the loop valid if the list changes while actions are destroyed.
    const std::vector<SceneRef<IClown>> placed = sequencedClowns;
    for (const SceneRef<IClown>& c : placed) dynamic_cast<IInnerClown*>(c.get())->Destroy();
    if (ClownController::Instance) ClownController::Instance->RemoveClown(this);
    SceneObject::Destroy(this);
}

ClownSequenceBuilder::ClownSequenceBuilder(engine::Owner owner) : sequence(Create<ClownSequence>(std::move(owner))) {}

// Returns the builder rather than the sequence, so a chain of calls can still end in Build.
IClownSequenceBuilder& ClownSequenceBuilder::Append(const SceneRef<IClown>& action) {
    sequence->Append(action);
    return *this;
}
IClownSequenceBuilder& ClownSequenceBuilder::Insert(float time, const SceneRef<IClown>& action) {
    sequence->Insert(time, action);
    return *this;
}
IClownSequenceBuilder& ClownSequenceBuilder::AppendInterval(float interval) {
    sequence->AppendInterval(interval);
    return *this;
}
IClownSequenceBuilder& ClownSequenceBuilder::AppendCallback(std::function<void()> callback) {
    sequence->AppendCallback(std::move(callback));
    return *this;
}
IClownSequenceBuilder& ClownSequenceBuilder::InsertCallback(float time, std::function<void()> callback) {
    sequence->InsertCallback(time, std::move(callback));
    return *this;
}
IClownSequenceBuilder& ClownSequenceBuilder::OnComplete(std::function<void()> callback) {
    sequence->OnComplete(std::move(callback));
    return *this;
}

}  // namespace Vorelle
