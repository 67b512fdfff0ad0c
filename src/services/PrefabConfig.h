/*
 * Spells each template path once as a compile-time constant, so callers share one string; nothing
 * is loaded or checked here.
 */
#pragma once
// Resource paths of the game's panel templates.
struct PrefabConfig {
    // The one constant whose name differs from the last part of its path; the others repeat it, so
    // search for "TweenCanvas" as well when renaming.
    static constexpr const char* loadTweenPrefab = "Prefabs/TweenCanvas";
    static constexpr const char* PowImage = "Prefabs/PowImage";
    static constexpr const char* AddTipPanel = "Prefabs/AddTipPanel";
    static constexpr const char* WinPanel = "Prefabs/WinPanel";
    static constexpr const char* WinPanel_PP = "Prefabs/WinPanel_PP";
    static constexpr const char* ShowFirstHelp = "Prefabs/ShowFirstHelp";
    static constexpr const char* MenuPanel = "Prefabs/MenuPanel";
    static constexpr const char* ShowImagePanel = "Prefabs/ShowImagePanel";
    static constexpr const char* AddPowPanel = "Prefabs/AddPowPanel";
    static constexpr const char* SetPanel = "Prefabs/SetPanel";
    static constexpr const char* GetSecondTip = "Prefabs/GetSecondTip";
};
