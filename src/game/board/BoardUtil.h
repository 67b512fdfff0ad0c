#pragma once
// Small helpers of the board: optional effect templates, coordinate conversions, piece lookups.
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace board {

// Templates and effects the board instantiates by path.
inline constexpr const char* kPPIconTemplate = "Prefabs/ppimage";
inline constexpr const char* kAMIconTemplate = "Prefabs/amimage";
inline constexpr const char* kMarkerTemplate = "Prefabs/PPKDI";
inline constexpr const char* kSparkTemplate = "Prefabs/PPSpark";
inline constexpr const char* kOutlineMaterial = "Materials/bian2";
inline constexpr const char* kSuccessFx = "FPX/OneTrue";
inline constexpr const char* kBoxFx = "FPX/valuefpx";
inline constexpr const char* kLastFx = "FPX/lastfpx";
inline constexpr const char* kLastFxName = "lastFpx";

// Instantiates a template that the board can do without (effects, sparkles): when the resource
// is missing it logs one warning per path and returns null.
engine::GameObject* InstantiateOptional(const std::string& path, engine::GameObject* parent);
bool HasTemplate(const std::string& path);

// World position -> screen (main camera) -> local point in the rect of `rect`.
engine::Vec2 WorldToLocalInRect(engine::Vec3 world, const engine::GameObject* rect);
// Screen point -> local point in the rect of `rect`.
engine::Vec2 ScreenToLocalInRect(engine::Vec2 screen, const engine::GameObject* rect);

// Plays a one-shot effect sound through the audio service, when there is one.
void PlayEffect(const std::string& clip);

}  // namespace board
