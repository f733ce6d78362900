// Fuzz target: the headless host's script parser. An accepted script gives commands with
// their line numbers in order and well-formed arguments; a refused one names its line.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hosts/headless/script.h"

using namespace ondefica;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto commands = parse_script(text, "fuzz", error);
    const long lines = std::count(text.begin(), text.end(), '\n') + 1;
    if (!commands) {
        if (error.rfind("fuzz:", 0) != 0) std::abort();
        return 0;
    }
    int last_line = 0;
    for (const ScriptCommand& c : *commands) {
        if (c.line <= last_line || c.line > lines) std::abort();
        last_line = c.line;
        switch (c.kind) {
            case ScriptCommand::Kind::wait:
                if (!(c.seconds >= 0 && c.seconds <= 1e6)) std::abort();
                break;
            case ScriptCommand::Kind::key:
                if (c.keys.empty()) std::abort();
                for (const KeyPress& k : c.keys)
                    if (k.ch < 32 && k.scan == 0) std::abort();  // control keys come by name
                break;
            case ScriptCommand::Kind::dump:
                if (c.path.empty()) std::abort();
                break;
            case ScriptCommand::Kind::printer_fail_after:
                if (c.bytes < 0) std::abort();
                break;
            default:
                break;
        }
    }
    return 0;
}
