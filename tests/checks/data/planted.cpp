// A planted fault for the awaited-temporary check: it must report both awaits below.
engine::Routine Planted(bool* busy, bool* ready) {
    co_await engine::WaitWhile([busy] { return *busy; });
    co_await WaitUntil(
        [=] { return *ready; });
    engine::WaitUntil named([ready] { return *ready; });
    co_await named;                             // fine: a named awaiter
    co_await engine::WaitWhile([] { return false; });  // fine: captures nothing
}
