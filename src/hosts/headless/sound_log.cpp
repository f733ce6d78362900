#include "hosts/headless/sound_log.h"

#include "machine/message.h"

namespace ondefica {

SoundLog::SoundLog(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {
    if (!file_) return;
    // The header goes out at once: a log that cannot be written is known at the start.
    if (std::fprintf(file_, "# start_s frequency_hz length_s kind\n") < 0 ||
        std::fflush(file_) != 0) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

SoundLog::~SoundLog() {
    if (file_) std::fclose(file_);
}

void SoundLog::sound(const Sound& s) {
    if (!file_) return;
    const char* kind = s.kind == Sound::Kind::note   ? "note"
                       : s.kind == Sound::Kind::rest ? "rest"
                                                     : "tone";
    std::fprintf(file_, "%.5f %.2f %.5f %s\n", static_cast<double>(s.start) / 1e6, s.frequency_hz,
                 static_cast<double>(s.length) / 1e6, kind);
    if (std::fflush(file_) != 0 && !write_failed_) {
        write_failed_ = true;
        tell(Message(N_("the sound log could not be written to the end")));
    }
}

}  // namespace ondefica
