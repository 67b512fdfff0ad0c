#pragma once
// Layout pass over the enabled layout groups and size fitters, deepest first, so a group sees
// its children's final sizes.
namespace engine::detail {
void RunLayout();
}
