#pragma once
// Every canvas update ends with the layout pass over the enabled layout groups and size fitters,
// deepest first, so a group sees its children's final sizes. The groups are widgets: they install
// the pass when the first of them is made, so the drawing side never names them.
namespace engine::detail {
using LayoutPass = void (*)();
void SetLayoutPass(LayoutPass pass);
void RunLayoutPass();  // nothing until a pass is installed
}  // namespace engine::detail
