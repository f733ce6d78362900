#include "hosts/headless/sound_log.h"

namespace ondefica {

SoundLog::SoundLog(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {
    if (file_) std::fprintf(file_, "# start_s frequency_hz length_s kind\n");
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
    std::fflush(file_);
}

}  // namespace ondefica
