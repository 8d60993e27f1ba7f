/*
 * Collects immediate-mode vertices into batches for drawing later. Begin marks where a batch
 * starts, Vertex appends with the current colour, and End trims the batch and records it; Batches
 * and Vertices show the result until Clear. One state is shared by all callers, so a Begin/End
 * pair must finish before the next starts.
 */
#include "platform/graphics/gl.h"

#include "platform/graphics/material.h"

namespace platform {
namespace {

struct ImmediateState {
    bool recording = false;
    bool inBatch = false;
    bool depthTest = true;
    GL::Mode mode = GL::LINES;
    platform::Color color = Color::Black();
    std::uint32_t batchStart = 0;
    std::vector<GL::Batch> batches;
    std::vector<GL::ColoredVertex> vertices;
};

ImmediateState& State()
{
    static ImmediateState state;
    return state;
}

}  // namespace

void GL::Begin(Mode mode)
{
    ImmediateState& s = State();
    // Without recording the batch never opens, so Vertex and End return without storing anything.
    s.inBatch = s.recording;
    s.mode = mode;
    s.batchStart = static_cast<std::uint32_t>(s.vertices.size());
}

void GL::Color(platform::Color color) { State().color = color; }

void GL::Vertex(glm::vec3 position)
{
    ImmediateState& s = State();
    if (s.inBatch)
        s.vertices.push_back({position, s.color});
}

void GL::End()
{
    ImmediateState& s = State();
    if (!s.inBatch)
        return;
    s.inBatch = false;
    const std::uint32_t group = s.mode == LINES ? 2 : 4;
    // Integer division drops an incomplete group: five LINES vertices give 5 / 2 * 2 = 4. The
    // resize then removes the leftover, so the next batch starts right behind this one.
    const std::uint32_t count = (static_cast<std::uint32_t>(s.vertices.size()) - s.batchStart) / group * group;
    s.vertices.resize(s.batchStart + count);
    if (count == 0)
        return;
    // Consecutive batches of the same kind become one draw.
    if (!s.batches.empty()) {
        Batch& last = s.batches.back();
        // Merging needs adjacent ranges as well: a batch at 0 with 4 vertices takes in one
        // starting at 4.
        if (last.mode == s.mode && last.depthTest == s.depthTest && last.first + last.count == s.batchStart) {
            last.count += count;
            return;
        }
    }
    s.batches.push_back({s.mode, s.depthTest, s.batchStart, count});
}

const std::vector<GL::Batch>& GL::Batches() { return State().batches; }
const std::vector<GL::ColoredVertex>& GL::Vertices() { return State().vertices; }

void GL::Clear()
{
    ImmediateState& s = State();
    s.batches.clear();
    s.vertices.clear();
    // An open batch is abandoned, because its batchStart refers to vertices that are gone. Colour
    // and depth setting carry over.
    s.inBatch = false;
}

void GL::SetRecording(bool recording)
{
    State().recording = recording;
    if (!recording)
        Clear();
}

void GL::SetMaterialPass(const Material& material, int pass)
{
    // Only the line shader's second pass ignores depth; every other material draws depth-tested.
    State().depthTest = !(material.GetShader().GetKind() == Shader::Kind::Line && pass == 1);
}

}  // namespace platform
