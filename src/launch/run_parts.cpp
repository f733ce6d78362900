#include "launch/run.h"

#include <ctime>
#include <filesystem>

#include "launch/language.h"

#ifndef ONDEFICA_INSTALLED_DATA_DIR
#define ONDEFICA_INSTALLED_DATA_DIR "/usr/local/share/ondefica"
#define ONDEFICA_RELATIVE_DATA_DIR "../share/ondefica"
#define ONDEFICA_INSTALLED_LOCALE_DIR "/usr/local/share/locale"
#define ONDEFICA_RELATIVE_LOCALE_DIR "../share/locale"
#endif

namespace ondefica {

std::vector<std::filesystem::path> installed_places(const std::string& beside,
                                                    const std::string& relative,
                                                    const std::string& configured) {
    std::vector<std::filesystem::path> places;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto folder = exe.parent_path();
        places.push_back(folder / beside);
        places.push_back((folder / relative).lexically_normal());
    }
    places.emplace_back(configured);
    return places;
}

std::string installed_folder(const std::string& beside, const std::string& relative,
                             const std::string& configured) {
    const auto places = installed_places(beside, relative, configured);
    std::error_code ec;
    for (std::size_t i = 0; i + 1 < places.size(); ++i)
        if (std::filesystem::is_directory(places[i], ec)) return places[i].string();
    return configured;
}

std::string find_data_folder(const HostOptions& options) {
    if (!options.data.empty()) return options.data;
    return installed_folder("data", ONDEFICA_RELATIVE_DATA_DIR, ONDEFICA_INSTALLED_DATA_DIR);
}

std::string find_locale_folder() {
    return installed_folder("locale", ONDEFICA_RELATIVE_LOCALE_DIR, ONDEFICA_INSTALLED_LOCALE_DIR);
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
    const auto folder_kind = std::filesystem::status(parts.data_folder, ec).type();
    if (folder_kind == std::filesystem::file_type::not_found) {
        error = format(tr("the data folder %s does not exist"), parts.data_folder);
        return std::nullopt;
    }
    if (ec) {
        error =
            format(tr("the data folder %s cannot be used: %s"), parts.data_folder, ec.message());
        return std::nullopt;
    }
    if (folder_kind != std::filesystem::file_type::directory) {
        error = format(tr("the data folder %s is not a folder"), parts.data_folder);
        return std::nullopt;
    }
    std::string printer_error;
    const auto printer = expand_printer(options.printer, printer_error);
    if (printer && options.printer_off && printer->empty())
        parts.printer = std::make_unique<NoPrinter>();
    else if (printer)
        parts.printer = printer_destination(*printer, kind, printer_error);
    if (!parts.printer) {
        error =
            format(tr("bad value for %s: %s (%s)"), "--printer", options.printer, printer_error);
        return std::nullopt;
    }
    if (!options.sound_log.empty()) {
        parts.sound_log = std::make_unique<SoundLog>(options.sound_log);
        if (!parts.sound_log->ok()) {
            error = format(tr("cannot write the sound log %s"), options.sound_log);
            return std::nullopt;
        }
    }
    parts.clock = clock_start(options);
    return parts;
}

}  // namespace ondefica
