/*
 * Brings up an offscreen drawing target ahead of need and uses it to save a picture of a run. With
 * threads, the constructor starts Make on a worker, which lets go of the context so that Take can
 * make it current on the calling thread. RenderOffscreen calls Take, runs the frames, frees the
 * target and then writes the PNG. Failures travel as a null target with a text beside it.
 */
#include "app/offscreen.h"

#include <cstdint>
#include <vector>

#include "platform/base/log.h"
#include "platform/base/threads.h"
#include "platform/graphics/offscreen_target.h"

namespace rolvand::app {

struct PendingOffscreen::Made {
    std::unique_ptr<platform::OffscreenTarget> target;
    std::string error;
};

namespace {

// With handedOn set, the context is released here because a context current on one thread cannot
// be made current on another. A failed release drops the target, so the caller sees one kind of
// failure.
std::shared_ptr<PendingOffscreen::Made> Make(int width, int height, bool handedOn)
{
    auto made = std::make_shared<PendingOffscreen::Made>();
    made->target = platform::OffscreenTarget::Create(width, height, made->error);
    if (made->target && handedOn && !made->target->Release()) {
        made->target.reset();
        made->error = "the context could not be handed to the main thread";
    }
    return made;
}

}  // namespace

PendingOffscreen::PendingOffscreen(int width, int height) : _width(width), _height(height)
{
    if constexpr (platform::THREADS_AVAILABLE)
        _made = std::async(std::launch::async, Make, width, height, true);
}

// A target never taken (the program stopped early) is waited for and dropped with the future.
PendingOffscreen::~PendingOffscreen() = default;

std::unique_ptr<platform::OffscreenTarget> PendingOffscreen::Take(std::string& error)
{
    // get() leaves the future invalid, so a second Take would build a new target on the calling
    // thread, as the build without threads does.
    const std::shared_ptr<Made> made = _made.valid() ? _made.get() : Make(_width, _height, false);
    if (made->target && !made->target->MakeCurrent()) {
        made->target.reset();
        made->error = "the context could not be made current";
    }
    error = made->error;
    return std::move(made->target);
}

bool RenderOffscreen(platform::Runtime& runtime, PendingOffscreen& pending, int frames, const std::string& pngPath)
{
    std::string error;
    std::unique_ptr<platform::OffscreenTarget> target = pending.Take(error);
    if (!target) {
        platform::Log::Error("Offscreen rendering is not available: " + error);
        return false;
    }
    const std::vector<std::uint8_t> pixels = platform::RenderFrames(runtime, *target, frames);
    // The size is read now because the target is gone by the time the PNG is written.
    const int width = target->Width(), height = target->Height();
    // The context's buffers go before the picture is compressed, so that both are not held at once.
    target.reset();
    if (!platform::WritePng(pngPath, width, height, pixels)) {
        platform::Log::Error("Could not write the screenshot " + pngPath);
        return false;
    }
    return true;
}

}  // namespace rolvand::app
