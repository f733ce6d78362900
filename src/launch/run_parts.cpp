#include "launch/run.h"

#include <ctime>
#include <filesystem>

#ifndef ONDEFICA_INSTALLED_DATA_DIR
#define ONDEFICA_INSTALLED_DATA_DIR "/usr/local/share/ondefica"
#endif

namespace ondefica {

std::string find_data_folder(const HostOptions& options) {
    if (!options.data.empty()) return options.data;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto beside = exe.parent_path() / "data";
        if (std::filesystem::is_directory(beside, ec)) return beside.string();
    }
    return ONDEFICA_INSTALLED_DATA_DIR;
}

long long clock_start(const HostOptions& options) {
    if (options.clock) return *options.clock;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<long long>(timegm(&local));
}

std::optional<RunParts> prepare_run(const HostOptions& options, PrinterHost kind,
                                    std::string& error) {
    RunParts parts;
    parts.data_folder = find_data_folder(options);
    std::error_code ec;
    if (!std::filesystem::is_directory(parts.data_folder, ec)) {
        error = "the data folder " + parts.data_folder + " does not exist";
        return std::nullopt;
    }
    std::string printer_error;
    parts.printer = printer_destination(options.printer, kind, printer_error);
    if (!parts.printer) {
        error = "--printer '" + options.printer + "': " + printer_error;
        return std::nullopt;
    }
    if (!options.sound_log.empty()) {
        parts.sound_log = std::make_unique<SoundLog>(options.sound_log);
        if (!parts.sound_log->ok()) {
            error = "cannot write the sound log " + options.sound_log;
            return std::nullopt;
        }
    }
    parts.clock = clock_start(options);
    return parts;
}

}  // namespace ondefica
