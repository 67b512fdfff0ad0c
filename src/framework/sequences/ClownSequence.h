#pragma once
// Actions placed on a time line. A sequence starts each placed action when its own clock reaches
// the action's start time and completes when its clock passes the end of the time line
// (latestInsertTime) - on its own clock only: actions that started late may still be running, and
// a callback inserted beyond the end never runs. Killing kills the running actions (the rest never
// start); destroying destroys every placed action.
#include <functional>
#include <memory>
#include <vector>

#include "framework/sequences/Clown.h"

namespace Vorelle {

class IClownSequence : public IClown {
public:
    virtual IClownSequence& Append(const SceneRef<IClown>& action) = 0;
    virtual IClownSequence& Insert(float time, const SceneRef<IClown>& action) = 0;
    virtual IClownSequence& AppendInterval(float interval) = 0;
    virtual IClownSequence& AppendCallback(std::function<void()> callback) = 0;
    virtual IClownSequence& InsertCallback(float time, std::function<void()> callback) = 0;
};

class ClownSequence : public SceneObject, public IClownSequence, public IInnerClown {
public:
    // The owner owns the sequence and every callback placed on it.
    explicit ClownSequence(engine::Owner owner) : m_owner(std::move(owner)) {}
    void Update() override;
    void Destroy() override;

    IClownSequence& Append(const SceneRef<IClown>& action) override { return Insert(latestInsertTime, action); }
    IClownSequence& Insert(float time, const SceneRef<IClown>& action) override;
    IClownSequence& AppendInterval(float interval) override;
    IClownSequence& AppendCallback(std::function<void()> callback) override {
        return InsertCallback(latestInsertTime, std::move(callback));
    }
    IClownSequence& InsertCallback(float time, std::function<void()> callback) override;

    bool Started() const override { return m_started; }
    float SequenceStartTime() const override { return m_sequenceStartTime; }
    void SetSequenceStartTime(float t) override { m_sequenceStartTime = t; }
    float SequenceEndTime() const override { return m_sequenceEndTime; }
    void SetSequenceEndTime(float t) override { m_sequenceEndTime = t; }
    float BlockTime() const override { return latestInsertTime; }
    bool IsCompleted() const override { return m_isCompleted; }
    void Run() override;
    void OnComplete(std::function<void()> callback) override { onComplete = std::move(callback); }
    void Kill() override;
    void InnerRun() override;

    const std::vector<SceneRef<IClown>>& Placed() const { return sequencedClowns; }

private:
    void Step();

    engine::Owner m_owner;
    std::vector<SceneRef<IClown>> sequencedClowns;
    float latestInsertTime = 0;
    float m_sequenceStartTime = 0;
    float m_sequenceEndTime = 0;
    bool m_started = false;
    bool m_isCompleted = false;
    std::function<void()> onComplete;
    double m_time = 0;
};

class IClownSequenceBuilder {
public:
    virtual ~IClownSequenceBuilder() = default;
    virtual IClownSequenceBuilder& Append(const SceneRef<IClown>& action) = 0;
    virtual IClownSequenceBuilder& Insert(float time, const SceneRef<IClown>& action) = 0;
    virtual IClownSequenceBuilder& AppendInterval(float interval) = 0;
    virtual IClownSequenceBuilder& AppendCallback(std::function<void()> callback) = 0;
    virtual IClownSequenceBuilder& InsertCallback(float time, std::function<void()> callback) = 0;
    virtual IClownSequenceBuilder& OnComplete(std::function<void()> callback) = 0;
    virtual SceneRef<ClownSequence> Build() = 0;
};

// Its sequence is created with the builder, in the scene current at that moment.
class ClownSequenceBuilder : public IClownSequenceBuilder {
public:
    explicit ClownSequenceBuilder(engine::Owner owner);
    IClownSequenceBuilder& Append(const SceneRef<IClown>& action) override;
    IClownSequenceBuilder& Insert(float time, const SceneRef<IClown>& action) override;
    IClownSequenceBuilder& AppendInterval(float interval) override;
    IClownSequenceBuilder& AppendCallback(std::function<void()> callback) override;
    IClownSequenceBuilder& InsertCallback(float time, std::function<void()> callback) override;
    IClownSequenceBuilder& OnComplete(std::function<void()> callback) override;
    SceneRef<ClownSequence> Build() override { return sequence; }

private:
    SceneRef<ClownSequence> sequence;
};

}  // namespace Vorelle
