#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

// The platform log: plain lines. Every line goes to the sinks (standard error by default) and to every live
// LogCapture, so tests can read what the program said. Main thread only, like the rest of the runtime.
class Log {
public:
    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);
    static void Write(LogLevel level, std::string_view line);

    // Standard error echo; the test fixture turns it off, the program keeps it on.
    static void SetEcho(bool enabled);
    static bool EchoEnabled();
    // Info lines on standard error; off for tools that print their own results (--check-content, --events).
    static void SetEchoInfo(bool enabled);
};

// Collects every log line written while it lives, or only those of level `least` and above.
class LogCapture {
public:
    explicit LogCapture(LogLevel least = LogLevel::Info);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return _lines; }
    bool Contains(std::string_view fragment) const;
    int Count(std::string_view fragment) const;
    void Clear() { _lines.clear(); }
    // The lines kept so far, handed over and forgotten; safe while another thread logs.
    std::vector<std::string> TakeLines();

private:
    friend class Log;
    LogLevel _least;
    std::vector<std::string> _lines;
};

}  // namespace platform
