/*
 * Writes each log line to standard error and copies it into the live captures whose threshold it
 * reaches, one line at a time under a single mutex. A capture puts its own address into the shared
 * state when built and takes it out when destroyed, so writing finds it through a plain pointer.
 * Turning the echo off does not stop captures from collecting.
 */
#include "platform/base/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace platform {
namespace {

// Lines may come from any thread (a background job's failure, say): one at a time.
struct LogState {
    std::mutex lock;
    bool echo = true;
    bool echoInfo = true;
    std::vector<LogCapture*> captures;
};

LogState& State()
{
    // Built on first use, so a line logged while another file's statics are being initialised
    // still finds a working mutex.
    static LogState state;
    return state;
}

const char* Prefix(LogLevel level)
{
    switch (level) {
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
    default: return "";
    }
}

}  // namespace

void Log::Info(std::string_view line) { Write(LogLevel::Info, line); }
void Log::Warning(std::string_view line) { Write(LogLevel::Warning, line); }
void Log::Error(std::string_view line) { Write(LogLevel::Error, line); }

void Log::Write(LogLevel level, std::string_view line)
{
    LogState& s = State();
    std::lock_guard guard(s.lock);
    // Info needs both switches, the other levels only the first. The length goes into the format
    // because a string_view need not end in a null.
    if (s.echo && (level != LogLevel::Info || s.echoInfo))
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(line.size()), line.data());
    for (LogCapture* capture : s.captures)
        if (level >= capture->_least)
            capture->_lines.emplace_back(line);
}

void Log::SetEcho(bool enabled) { State().echo = enabled; }
bool Log::EchoEnabled() { return State().echo; }
void Log::SetEchoInfo(bool enabled) { State().echoInfo = enabled; }

LogCapture::LogCapture(LogLevel least) : _least(least)
{
    std::lock_guard guard(State().lock);
    State().captures.push_back(this);
}

LogCapture::~LogCapture()
{
    std::lock_guard guard(State().lock);
    auto& captures = State().captures;
    captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

std::vector<std::string> LogCapture::TakeLines()
{
    std::lock_guard guard(State().lock);
    std::vector<std::string> taken;
    // The swap leaves the capture empty under the same lock, so a line is handed over once.
    taken.swap(_lines);
    return taken;
}

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

int LogCapture::Count(std::string_view fragment) const
{
    // Counts lines, not occurrences: a line holding the fragment twice adds one.
    return static_cast<int>(std::count_if(_lines.begin(), _lines.end(),
        [&](const std::string& l) { return l.find(fragment) != std::string::npos; }));
}

}  // namespace platform
